/*
 * Checks what a finishing place pays, how the player's balance is kept, and how amounts are
 * written. The reward tests call CalculateRaceRewards directly, or reach it through EndRace, and
 * follow the result into the preference store, the HUD texts and the log. The PlayerData tests
 * work on two copies of the balance, the one in memory and the one stored under "Currency", and
 * pin down which of them counts. Every scene opens a fresh in-memory store, so preferences are set
 * after the scene is built.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/race/number_format.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

// Row 1 pays money alone, row 2 money, a vehicle and a track, row 3 a track alone. The returned
// temporary is built straight in the caller's variable, so the scene's pointers into its own world
// stay good.
RaceManagerScene RewardScene() {
    return RaceManagerScene([](RaceManager& race) {
        race.raceRewards = {{2000, "", ""}, {1000, "Bike BUnlocked", "Track 2Unlocked"}, {0, "", "Track 3Unlocked"}};
    });
}

TEST(RaceManagerRewards, FirstPlacePaysItsRow) {
    engine::LogCapture log;
    RaceManagerScene scene = RewardScene();
    engine::Prefs().SetInt("Currency", 300);
    scene.race->CalculateRaceRewards(1);
    EXPECT_EQ(engine::Prefs().GetInt("Currency"), 2300);
    EXPECT_EQ(PlayerData::currency, 2300);
    EXPECT_EQ(scene.ui->rewardCurrency, "You won : 2,000 Cr");
    EXPECT_TRUE(log.Contains("Reward Currency : 2000"));
}

TEST(RaceManagerRewards, PlaceWithoutARowPaysNothing) {
    // 4 is one past the last of the three rows; 0 and -1 lie before the first.
    for (int pos : {4, 0, -1}) {
        RaceManagerScene scene = RewardScene();
        engine::Prefs().SetInt("Currency", 300);
        scene.race->CalculateRaceRewards(pos);
        EXPECT_EQ(engine::Prefs().GetInt("Currency"), 300) << "position " << pos;
        EXPECT_TRUE(scene.ui->rewardCurrency.empty()) << "position " << pos;
    }
}

TEST(RaceManagerRewards, UnlocksAreStoredAndAnnouncedOnce) {
    engine::LogCapture log;
    RaceManagerScene scene = RewardScene();
    // A stored 1 marks the track as unlocked already, so of row 2's two unlocks just the vehicle
    // is news.
    engine::Prefs().SetInt("Track 2Unlocked", 1);
    scene.race->CalculateRaceRewards(2);
    EXPECT_EQ(engine::Prefs().GetInt("Bike BUnlocked"), 1);
    EXPECT_EQ(scene.ui->rewardVehicle, "You Unlocked : Bike BUnlocked");
    EXPECT_TRUE(log.Contains("Reward Vehicle : Bike BUnlocked"));
    EXPECT_TRUE(scene.ui->rewardTrack.empty()) << "already unlocked";
    EXPECT_FALSE(log.Contains("Reward Track"));

    // Emptying the log and the HUD text lets the second finish show that the vehicle, stored by
    // the first, is not announced again.
    log.Clear();
    scene.ui->rewardVehicle.clear();
    scene.race->CalculateRaceRewards(2);
    EXPECT_TRUE(scene.ui->rewardVehicle.empty());
    EXPECT_FALSE(log.Contains("Reward Vehicle"));
    EXPECT_TRUE(log.Contains("Reward Currency : 1000")) << "currency is paid on every finish";
}

TEST(RaceManagerRewards, RowWithoutCurrencyPaysOnlyItsUnlock) {
    RaceManagerScene scene = RewardScene();
    engine::Prefs().SetInt("Currency", 10);
    scene.race->CalculateRaceRewards(3);
    EXPECT_EQ(engine::Prefs().GetInt("Currency"), 10);
    EXPECT_TRUE(scene.ui->rewardCurrency.empty());
    EXPECT_EQ(engine::Prefs().GetInt("Track 3Unlocked"), 1);
    EXPECT_EQ(scene.ui->rewardTrack, "You Unlocked : Track 3Unlocked");
}

TEST(RaceManagerRewards, PlayersFinishPaysThroughEndRace) {
    RaceManagerScene scene = RewardScene();
    engine::Prefs().SetInt("Currency", 0);
    ASSERT_TRUE(scene.RunUntilStarted());
    scene.race->EndRace(1);
    EXPECT_EQ(engine::Prefs().GetInt("Currency"), 2000);
}

TEST(PlayerData, FirstRunWipesTheStoreAndStartsWithTheStartingBalance) {
    engine::LogCapture log;
    RaceManagerScene scene;
    // The store has no "Currency" key at this point, which is what makes LoadCurrency treat this
    // as a first run and drop the other keys too.
    engine::Prefs().SetInt("unlockedlevel", 4);
    engine::Prefs().SetString("PlayerName", "Rider");
    PlayerData::LoadCurrency();
    EXPECT_FALSE(engine::Prefs().HasKey("unlockedlevel"));
    EXPECT_FALSE(engine::Prefs().HasKey("PlayerName"));
    EXPECT_EQ(PlayerData::currency, 5000);
    EXPECT_EQ(engine::Prefs().GetInt("Currency"), 5000);
    EXPECT_TRUE(log.Contains("Player data has been reset."));
}

TEST(PlayerData, LaterRunsReadTheStoredBalance) {
    RaceManagerScene scene;
    engine::Prefs().SetInt("Currency", 1234);
    engine::Prefs().SetInt("unlockedlevel", 4);
    PlayerData::LoadCurrency();
    EXPECT_EQ(PlayerData::currency, 1234);
    EXPECT_EQ(engine::Prefs().GetInt("unlockedlevel"), 4);
}

TEST(PlayerData, DeductingCanGoBelowZeroButNotFromZero) {
    struct Case {
        int balance, amount, expected;
    };
    // A balance above zero is reduced in full, even past zero: 100 - 300 gives -200. At zero or
    // below it stays as it is, so -50 - 10 remains -50.
    for (const Case c : {Case{100, 300, -200}, Case{0, 300, 0}, Case{-50, 10, -50}, Case{500, 200, 300}}) {
        RaceManagerScene scene;
        PlayerData::currency = c.balance;
        PlayerData::DeductCurrency(c.amount);
        EXPECT_EQ(PlayerData::currency, c.expected) << c.balance << " - " << c.amount;
        // The default 12345 matches no expected balance, so a value that was never saved can't
        // pass for a saved one.
        EXPECT_EQ(engine::Prefs().GetInt("Currency", 12345), c.expected) << "saved in any case";
    }
}

TEST(PlayerData, AddingStartsFromTheStoredBalance) {
    RaceManagerScene scene;
    PlayerData::currency = 50;
    PlayerData::AddCurrency(100);
    EXPECT_EQ(PlayerData::currency, 150) << "nothing stored: from the balance in memory";
    // Memory holds 150 now. The result 1100 rather than 250 shows that a stored balance takes
    // precedence.
    engine::Prefs().SetInt("Currency", 1000);
    PlayerData::AddCurrency(100);
    EXPECT_EQ(PlayerData::currency, 1100);
    EXPECT_EQ(engine::Prefs().GetInt("Currency"), 1100);
}

TEST(PlayerData, UnlockStoresOne) {
    RaceManagerScene scene;
    PlayerData::Unlock("Bike CUnlocked");
    EXPECT_EQ(engine::Prefs().GetInt("Bike CUnlocked"), 1);
}

TEST(FormatN0, GroupsThousandsAndRoundsHalvesAway) {
    struct Case {
        double value;
        const char* text;
    };
    // Halves go away from zero on both sides (2.5 to 3, -2.5 to -3), and -0.4 becomes "0" without
    // a minus sign.
    const Case cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {12345.6, "12,346"}, {2000, "2,000"},
                          {-1234, "-1,234"}, {2.5, "3"}, {-2.5, "-3"}, {1234567, "1,234,567"}, {-0.4, "0"}};
    for (const Case& c : cases) EXPECT_EQ(FormatN0(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace Velrun::test
