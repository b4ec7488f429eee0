/*
 * Checks how racers are sorted and when their ranks are written, with racers parked on a route and
 * time stepped by hand. A test builds a Field, adds racers, calls RefreshRanking to take them in
 * and then runs frames of 0.02 s. It compares two results that move at different speeds: the
 * sorted entries, which follow within two frames, and the rank stored on the racer, which is
 * written at 0.1 s and next at 0.6 s. Frame counts are picked around those writes, so changing one
 * can move a check to the other side of a write.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/time.h"
#include "game/race/drift_point_controller.h"
#include "tests/game/race/statistics_race_scene.h"

namespace Velrun::test {
namespace {

// The racer must carry a ProgressTracker, since the result of the lookup is dereferenced at once.
ProgressTracker& TrackerOf(Statistics& racer) { return *racer.GetComponent<ProgressTracker>(); }

// An entry without a racer comes out as "-", so an unfilled slot shows up in a failed comparison
// and still takes its place in the order.
std::vector<std::string> Order(const RankManager& ranking) {
    std::vector<std::string> out;
    for (const Ranker& r : ranking.racerRanks) out.push_back(r.racer ? r.racer->name : "-");
    return out;
}

// Racers parked on the route at the given distances; their completion follows.
struct Field {
    // The callback goes on to the scene, which lets a test choose the race type or lap count
    // before it adds racers.
    explicit Field(const std::function<void(RaceManager&)>& configure = {}) : scene(configure) {}
    Statistics& Add(std::string name, float dist) {
        Statistics& s = scene.AddRacer(std::move(name), dist);
        // The pointer is borrowed and is good only as long as the scene keeps the racer.
        racers.push_back(&s);
        return s;
    }
    RaceScene scene;
    std::vector<Statistics*> racers;
};

TEST(RankManager, RanksLeaderFirstAfterATenthOfASecondAndThenTwiceASecond) {
    Field f;
    Statistics& a = f.Add("A", 100);
    Statistics& b = f.Add("B", 300);
    Statistics& c = f.Add("C", 200);
    f.scene.RefreshRanking();
    // The ranking may run before the trackers in a frame: it sorts last frame's completion.
    f.scene.Frames(2);
    EXPECT_EQ(Order(*f.scene.ranking), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(b.rank, 0) << "ranks are first written after 0.1 s";
    // Two frames and four more make 0.12 s, just past the first write.
    f.scene.Frames(4);
    EXPECT_EQ(b.rank, 1);
    EXPECT_EQ(c.rank, 2);
    EXPECT_EQ(a.rank, 3);

    // A overtakes everybody: the order follows within a frame, the ranks at the next write (0.6 s).
    f.scene.Place(a, 350);
    // Progress is set to the same 350 as the position, so the tracker has no 250 m jump to catch
    // up with.
    TrackerOf(a).progressDistance = 350;
    f.scene.Frames(2);
    EXPECT_EQ(Order(*f.scene.ranking), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(a.rank, 3);
    // Eight frames have run (0.16 s); 23 more make 31, or 0.62 s, which passes the second write.
    f.scene.Frames(23);
    EXPECT_EQ(a.rank, 1);
    EXPECT_EQ(b.rank, 2);
    EXPECT_EQ(c.rank, 3);
}

TEST(RankManager, EqualCompletionKeepsThePreviousOrder) {
    // Both starting orders are tried, because a sort that fell back on the order of adding would
    // pass with A first and fail with B first.
    for (const int firstRank : {1, 2}) {
        Field f;
        Statistics& a = f.Add("A", 150);
        Statistics& b = f.Add("B", 150);
        a.rank = firstRank;
        // Gives the other of the two ranks: 1 leads to 2, and 2 leads to 1.
        b.rank = 3 - firstRank;
        f.scene.RefreshRanking();
        f.scene.Frames(2);
        // The tie has to be real, or the order checked below would prove nothing about ties.
        ASSERT_FLOAT_EQ(TrackerOf(a).raceCompletion, TrackerOf(b).raceCompletion);
        const std::vector<std::string> expected = firstRank == 1 ? std::vector<std::string>{"A", "B"}
                                                                 : std::vector<std::string>{"B", "A"};
        EXPECT_EQ(Order(*f.scene.ranking), expected);
        // The total of 32 frames (0.64 s) spans both writes, so writing the ranks must not upset
        // the tie either.
        f.scene.Frames(30);
        EXPECT_EQ(a.rank, firstRank);
        EXPECT_EQ(b.rank, 3 - firstRank);
    }
}

TEST(RankManager, FinishedRacersStayInFinishingOrder) {
    Field f;
    Statistics& first = f.Add("First", 100);
    Statistics& second = f.Add("Second", 300);
    f.scene.RefreshRanking();
    // Second is 200 m further along, so a sort by distance would turn the pair round; the ranks
    // set here stand for the finishing order.
    first.rank = 1;
    second.rank = 2;
    first.finishedRace = true;
    second.finishedRace = true;
    f.scene.Frames(30);
    EXPECT_EQ(Order(*f.scene.ranking), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(first.rank, 1);
}

TEST(RankManager, RacersFinishingBetweenTwoRankWritesKeepTheirFinishingOrder) {
    Field f;
    Statistics& early = f.Add("Early", 300);
    Statistics& late = f.Add("Late", 310);
    f.scene.RefreshRanking();
    f.scene.Frames(6);
    // Asserted because the rest of the test only means something if Late starts out ranked ahead.
    ASSERT_EQ(late.rank, 1);
    ASSERT_EQ(early.rank, 2);
    // Early crosses the line first, Late a few frames later, both before the next write:
    // their ranks still say Late first.
    early.finishedRace = true;
    f.scene.Frames(3);
    late.finishedRace = true;
    // This makes 11 frames, or 0.22 s: no write has come since 0.1 s, so the sort alone must get
    // the order right.
    f.scene.Frames(2);
    EXPECT_EQ(Order(*f.scene.ranking), (std::vector<std::string>{"Early", "Late"}));
    f.scene.Frames(30);
    EXPECT_EQ(early.rank, 1);
    EXPECT_EQ(late.rank, 2);
}

TEST(RankManager, RacerWhoseLapDidNotCountStaysBehindTheFinishedOnes) {
    Field f([](RaceManager& race) { race.totalLaps = 1; });
    Statistics& finished = f.Add("Finished", 100);
    Statistics& lapDown = f.Add("LapDown", 150);
    f.scene.RefreshRanking();
    finished.finishedRace = true;
    // More than the whole race behind it, but a missed node cost it the lap.
    TrackerOf(lapDown).progressDistance = 1.5f * f.scene.route->distances.back();
    f.scene.Place(lapDown, TrackerOf(lapDown).progressDistance - 2);
    f.scene.Frames(30);
    // By completion alone LapDown would lead, so having finished must outweigh it.
    EXPECT_EQ(Order(*f.scene.ranking), (std::vector<std::string>{"Finished", "LapDown"}));
    EXPECT_EQ(finished.rank, 1);
}

TEST(RankManager, SpeedTrapRaceRanksBySpeedRecordWhereverTheRacersAre) {
    Field f([](RaceManager& race) { race._raceType = RaceManager::RaceType::SpeedTrap; });
    // Distance and speed record point opposite ways, so only a ranking by speed puts Fast first.
    Statistics& ahead = f.Add("Ahead", 390);
    Statistics& fast = f.Add("Fast", 10);
    ahead.speedRecord = 180;
    fast.speedRecord = 250;
    f.scene.RefreshRanking();
    f.scene.Frames(6);
    EXPECT_EQ(fast.rank, 1);
    EXPECT_EQ(ahead.rank, 2);
}

TEST(RankManager, DriftRaceGivesMedalRanksByPoints) {
    struct Case {
        float points;
        int rank;
    };
    // Each limit is paired with the value one point below it, which fixes the limits as inclusive:
    // 10000 still gives rank 1, 9999 gives 2.
    const Case cases[] = {{12000, 1}, {10000, 1}, {9999, 2}, {5000, 2}, {4999, 3}, {1000, 3}, {999, 4}, {0, 4}};
    for (const Case& c : cases) {
        Field f([](RaceManager& race) { race._raceType = RaceManager::RaceType::Drift; });
        // The driver is alone in the race, so a rank of 4 can't be a position; it means no medal.
        Statistics& driver = f.Add("Driver", 50);
        driver.gameObject().AddComponent<DriftPointController>().totalDriftPoints = c.points;
        f.scene.RefreshRanking();
        f.scene.Frames(6);
        EXPECT_EQ(driver.rank, c.rank) << c.points << " points";
    }
}

TEST(RankManager, DriftRacerWithoutScoringRanksFourth) {
    Field f([](RaceManager& race) { race._raceType = RaceManager::RaceType::Drift; });
    // No DriftPointController is attached, and the result must equal that of a driver with 0
    // points.
    Statistics& driver = f.Add("Driver", 50);
    f.scene.RefreshRanking();
    f.scene.Frames(6);
    EXPECT_EQ(driver.rank, 4);
}

TEST(RankManager, RefreshTrimsTheEntriesToTheRacersAndDropsKnockedOutOnes) {
    Field f;
    for (const char* name : {"A", "B", "C", "D"}) f.Add(name, 10);
    // Before the first refresh the list holds 100 entries, whatever the number of racers.
    EXPECT_EQ(f.scene.ranking->racerRanks.size(), 100u);
    f.scene.RefreshRanking();
    EXPECT_EQ(f.scene.ranking->racerRanks.size(), 4u);
    EXPECT_EQ(f.scene.ranking->totalRacers, 4);
    EXPECT_EQ(f.scene.ranking->currentRacers, 4);

    f.racers[1]->knockedOut = true;
    f.scene.RefreshRanking();
    // The total still counts the racer who is out; only the current count drops.
    EXPECT_EQ(f.scene.ranking->totalRacers, 4);
    EXPECT_EQ(f.scene.ranking->currentRacers, 3);
    std::vector<std::string> inRace;
    for (const auto& t : f.scene.ranking->racerStats) inRace.push_back(t->gameObject().name);
    EXPECT_EQ(inRace, (std::vector<std::string>{"A", "C", "D"}));
}

// A count-down race can time out its leader: the frozen completion of a racer who is out
// must not push a racer still driving out of the ranked places.
TEST(RankManager, KnockedOutLeaderSortsBehindTheRacersStillIn) {
    Field f;
    Statistics& a = f.Add("A", 100);
    Statistics& b = f.Add("B", 200);
    Statistics& leader = f.Add("Leader", 390);
    Statistics& d = f.Add("D", 300);
    f.scene.RefreshRanking();
    f.scene.Frames(6);
    EXPECT_EQ(Order(*f.scene.ranking), (std::vector<std::string>{"Leader", "D", "B", "A"}));

    leader.knockedOut = true;
    f.scene.RefreshRanking();
    f.scene.Frames(25);
    // Leader keeps its entry, but at the end, although its 390 m is the greatest distance.
    EXPECT_EQ(Order(*f.scene.ranking), (std::vector<std::string>{"D", "B", "A", "Leader"}));
    EXPECT_EQ(d.rank, 1);
    EXPECT_EQ(b.rank, 2);
    EXPECT_EQ(a.rank, 3);
    // Last place is the last racer still in, not the last entry in the list.
    EXPECT_EQ(f.scene.race->GetLastPlace(), &a);
}

TEST(RankManager, RankingStopsWhilePaused) {
    Field f;
    Statistics& a = f.Add("A", 100);
    f.scene.RefreshRanking();
    engine::Time::SetTimeScale(0);
    // At normal speed 30 frames would be long enough for the first write.
    f.scene.Frames(30);
    EXPECT_EQ(a.rank, 0);
    // The time scale is static state, so it is set back to 1 here for the rest of the test and
    // whatever runs after it.
    engine::Time::SetTimeScale(1);
    f.scene.Frames(6);
    EXPECT_EQ(a.rank, 1);
}

TEST(RankManager, ClosingTheTutorialRestoresTimeAndHidesTheOverlay) {
    Field f;
    engine::GameObject& panel = f.scene.world.activeScene().CreateGameObject("Tutorial Panel");
    engine::GameObject& arrow = f.scene.world.activeScene().CreateGameObject("Tutorial Arrow");
    f.scene.ranking->tutorialObjects = {&panel, &arrow};
    // Starts from a value other than 1, so the check below sees a real change.
    engine::Time::SetTimeScale(0.2f);
    f.scene.ranking->ButtonPressedTut();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_FALSE(arrow.activeSelf());
}

}  // namespace
}  // namespace Velrun::test
