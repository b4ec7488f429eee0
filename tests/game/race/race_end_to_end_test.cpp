#include <gtest/gtest.h>

#include "engine/math/rotation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "tests/game/race/race_manager_scene.h"

namespace Velrun::test {
namespace {

using RaceType = RaceManager::RaceType;
using RaceState = RaceManager::RaceState;

constexpr float kSlotSpacing = 15;  // m along the route; the first slot is this far before the line

// Whole races from the grid to the results: the race manager spawns and releases the
// racers, the test drives them round the square as kinematic bodies, and the finish
// line is a physics trigger across node 0.
class DrivenRace {
public:
    explicit DrivenRace(const std::function<void(RaceManager&)>& configure)
        : scene([&](RaceManager& race) {
              race.raceRewards = {{2000, "", ""}, {500, "", ""}};
              configure(race);
          }) {
        std::vector<engine::GameObject*> templates = scene.opponentTemplates;
        templates.push_back(scene.playerTemplate);
        for (engine::GameObject* t : templates) {
            auto& body = t->AddComponent<engine::Rigidbody>();
            body.isKinematic = true;
            body.useGravity = false;
            t->AddComponent<engine::BoxCollider>().size = {2, 1.5f, 4};
        }
        // The grid on the last side of the square, facing the line at node 0.
        for (int k = 0; k < scene.grid->transform().childCount(); ++k) {
            const RoutePoint p = scene.route->GetRoutePoint(-kSlotSpacing * static_cast<float>(k + 1));
            scene.grid->transform().GetChild(k)->SetPositionAndRotation(p.position, engine::LookRotation(p.direction));
        }
        engine::GameObject& line = scene.world.activeScene().CreateGameObject("Finish Line");
        line.tag = "FinishLine";
        line.transform().SetRotation(engine::LookRotation({-1, 0, 0}));
        auto& box = line.AddComponent<engine::BoxCollider>();
        box.size = {30, 10, 1};
        box.isTrigger = true;
    }

    // Once the racers are released, drives each along the route at the speed of the
    // grid slot it started from (m/s, slot 1 first), for seconds.
    void Drive(const std::vector<float>& speedBySlot, float seconds) {
        if (runners_.empty()) {
            scene.Frames(1);  // spawn
            for (Statistics* r : scene.Racers()) {
                const int slot = scene.SlotOf(*r);
                runners_.push_back({r, slot, -kSlotSpacing * static_cast<float>(slot), speedBySlot.at(static_cast<std::size_t>(slot - 1))});
            }
        }
        for (int frame = 0; frame < static_cast<int>(seconds / kTick + 0.5f); ++frame) {
            for (Runner& r : runners_) {
                if (scene.race->raceStarted) r.at += r.speed * kTick;
                const RoutePoint p = scene.route->GetRoutePoint(r.at);
                r.racer->transform().SetPositionAndRotation(p.position, engine::LookRotation(p.direction));
            }
            scene.Frames(1);
        }
    }

    // The racer that started from grid slot (1-based).
    Statistics& FromSlot(int slot) {
        for (Runner& r : runners_)
            if (r.slot == slot) return *r.racer;
        ADD_FAILURE() << "no racer started from slot " << slot;
        return *runners_.front().racer;
    }

    RaceManagerScene scene;

private:
    struct Runner {
        Statistics* racer;
        int slot;
        float at;     // m along the route
        float speed;  // m/s
    };
    std::vector<Runner> runners_;
};

TEST(RaceManagerEndToEnd, CircuitWinnerIsPaidAndSeesTheResults) {
    DrivenRace race([](RaceManager& r) {
        r.totalRacers = 2;
        r.totalLaps = 2;
        r.continueAfterFinish = false;
    });
    engine::Prefs().SetInt("Currency", 100);
    LevelSelection::levelNo = 4;
    engine::Prefs().SetInt("unlockedlevel", 4);
    // 815 m to the finish at 30 m/s: 27.2 s after "GO!", which comes 4 s after the start.
    race.Drive({30, 20}, 32);
    Statistics& player = race.FromSlot(1);
    Statistics& opponent = race.FromSlot(2);
    ASSERT_TRUE(player.finishedRace);
    EXPECT_FALSE(opponent.finishedRace);
    EXPECT_EQ(player.rank, 1);
    EXPECT_TRUE(race.scene.race->raceCompleted);
    EXPECT_EQ(engine::Prefs().GetInt("Currency"), 2100);
    EXPECT_EQ(race.scene.ui->rewardCurrency, "You won : 2,000 Cr");
    EXPECT_EQ(engine::Prefs().GetInt("unlockedlevel"), 5);
    EXPECT_EQ(race.scene.ui->finishedText, "RACE COMPLETED");
    EXPECT_FALSE(player.GetComponent<PlayerControl>()->enabled()) << "the race does not continue after the finish";
    EXPECT_EQ(race.scene.replay->replayState, ReplayManager::ReplayState::NONE);
    EXPECT_EQ(race.scene.race->_raceState, RaceState::Racing);
    race.Drive({30, 20}, 3);
    EXPECT_EQ(race.scene.race->_raceState, RaceState::Complete);
}

TEST(RaceManagerEndToEnd, SecondPlaceIsPaidItsOwnRow) {
    DrivenRace race([](RaceManager& r) {
        r.totalRacers = 2;
        r.totalLaps = 1;
        r.playerStartRank = 2;
    });
    engine::Prefs().SetInt("Currency", 0);
    race.Drive({30, 25}, 22);
    ASSERT_TRUE(race.FromSlot(2).finishedRace);
    EXPECT_EQ(race.FromSlot(2).rank, 2);
    EXPECT_EQ(engine::Prefs().GetInt("Currency"), 500);
}

TEST(RaceManagerEndToEnd, LapKnockoutLeavesTheFastestAlone) {
    DrivenRace race([](RaceManager& r) {
        r._raceType = RaceType::LapKnockout;
        r.totalRacers = 3;
    });
    race.Drive({30, 25, 20}, 40);
    EXPECT_EQ(race.scene.race->totalLaps, 2);
    EXPECT_TRUE(race.FromSlot(3).knockedOut) << "out after the first lap";
    EXPECT_TRUE(race.FromSlot(2).knockedOut) << "out after the second lap";
    Statistics& player = race.FromSlot(1);
    EXPECT_FALSE(player.knockedOut);
    EXPECT_TRUE(player.finishedRace);
    EXPECT_TRUE(race.scene.race->raceCompleted);
    std::vector<std::string> knockouts;
    for (const auto& m : race.scene.ui->raceMessages)
        if (m.info.ends_with(" knocked out.")) knockouts.push_back(m.info);
    EXPECT_EQ(knockouts, (std::vector<std::string>{race.FromSlot(3).racerDetails.racerName + " knocked out.",
                                                   race.FromSlot(2).racerDetails.racerName + " knocked out."}));
}

}  // namespace
}  // namespace Velrun::test
