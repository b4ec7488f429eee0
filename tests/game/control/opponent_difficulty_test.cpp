/*
 * Checks how an AI driver's difficulty turns into driving parameters. A preset sets fixed gains
 * and draws the wander and nitro values at random, while Custom changes nothing. The scene's
 * difficulty is applied on the first frame, not when the component is created, so tests that
 * depend on it run a frame before reading the values. Random results are checked against ranges,
 * and starting values outside those ranges show whether a draw took place.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/control/opponent_scene.h"

namespace Velrun::opponent_test {
namespace {

using AiDifficulty = OpponentControl::AiDifficulty;

// Both ends are included, so {0, 0} means exactly zero.
struct Range {
    float lo, hi;
};

TEST(OpponentDifficulty, PresetsSetTheirGainsAndDrawTheirRandomParts) {
    struct Case {
        AiDifficulty preset;
        float gain;  // brake and acceleration sensitivity
        Range wander, nitro;
    };
    const Case cases[] = {
        {AiDifficulty::Easy, 0.5f, {0.5f, 0.75f}, {0, 0.25f}},
        {AiDifficulty::Meduim, 0.8f, {0.1f, 0.25f}, {0.25f, 0.75f}},
        {AiDifficulty::Hard, 1, {0, 0}, {0.5f, 1}},
    };
    OpponentScene scene;
    Driver d = scene.AddDriver();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        // Starts inverted so that the first draw sets both ends: a draw of 0.6 gives min(1, 0.6)
        // and max(0, 0.6), both 0.6. This works because all the ranges lie within 0 to 1.
        Range seenWander{1, 0}, seenNitro{1, 0};
        // Many draws are needed for the spread check below. For a range 0.5 wide the tolerance of
        // 0.02 is 4% of the width, so 300 even draws would all miss one end with a chance of about
        // 0.96^300, some five in a million.
        for (int call = 0; call < 300; ++call) {
            d.ai->SetDifficulty(c.preset);
            ASSERT_EQ(d.ai->difficulty, c.preset);
            ASSERT_EQ(d.ai->brakeSensitivity, c.gain);
            ASSERT_EQ(d.ai->accelerationSensitivity, c.gain);
            ASSERT_GE(d.ai->accelerationWander, c.wander.lo);
            ASSERT_LE(d.ai->accelerationWander, c.wander.hi);
            ASSERT_GE(d.ai->nitroProbability, c.nitro.lo);
            ASSERT_LE(d.ai->nitroProbability, c.nitro.hi);
            seenWander = {std::min(seenWander.lo, d.ai->accelerationWander), std::max(seenWander.hi, d.ai->accelerationWander)};
            seenNitro = {std::min(seenNitro.lo, d.ai->nitroProbability), std::max(seenNitro.hi, d.ai->nitroProbability)};
        }
        // A fresh draw on every call, spread over the range.
        EXPECT_NEAR(seenWander.lo, c.wander.lo, 0.02f);
        EXPECT_NEAR(seenWander.hi, c.wander.hi, 0.02f);
        EXPECT_NEAR(seenNitro.lo, c.nitro.lo, 0.02f);
        EXPECT_NEAR(seenNitro.hi, c.nitro.hi, 0.02f);
    }
}

TEST(OpponentDifficulty, CustomKeepsEveryValueAndThePreviousDifficulty) {
    OpponentScene scene;
    Driver d = scene.AddDriver();
    d.ai->SetDifficulty(AiDifficulty::Hard);
    // Neither gain matches any preset (0.5, 0.8 or 1), so a preset applied by mistake would show.
    // Custom is not stored either: `difficulty` still reads Hard afterwards.
    d.ai->brakeSensitivity = 0.3f;
    d.ai->accelerationSensitivity = 0.4f;
    d.ai->accelerationWander = 0.6f;
    d.ai->nitroProbability = 0.7f;
    d.ai->SetDifficulty(AiDifficulty::Custom);
    EXPECT_EQ(d.ai->difficulty, AiDifficulty::Hard);
    EXPECT_EQ(d.ai->brakeSensitivity, 0.3f);
    EXPECT_EQ(d.ai->accelerationSensitivity, 0.4f);
    EXPECT_EQ(d.ai->accelerationWander, 0.6f);
    EXPECT_EQ(d.ai->nitroProbability, 0.7f);
}

TEST(OpponentDifficulty, TheFirstFrameAppliesTheSceneDifficultyThenRandomisesTheRates) {
    OpponentScene scene;
    Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [](OpponentControl& ai) {
        ai.difficulty = AiDifficulty::Easy;
        ai.randomBehaviour = true;
        // Both rates start at -1, outside the ranges checked below, so the test passes only if the
        // first frame really replaces them.
        ai.wanderRate = -1;
        ai.accelerationFluctationRate = -1;
    });
    EXPECT_EQ(d.ai->brakeSensitivity, 1) << "nothing applied before the first frame";
    scene.Frames(1);
    EXPECT_EQ(d.ai->brakeSensitivity, 0.5f);
    EXPECT_GE(d.ai->wanderRate, 0.01f);
    EXPECT_LE(d.ai->wanderRate, 0.25f);
    EXPECT_GE(d.ai->accelerationFluctationRate, 0.1f);
    EXPECT_LE(d.ai->accelerationFluctationRate, 1);
}

TEST(OpponentDifficulty, RatesStayAsSetWithoutRandomBehaviour) {
    OpponentScene scene;
    Driver d = scene.AddDriver({0, kRideHeight, 0}, 0, Vehicle::Motorbike, [](OpponentControl& ai) {
        // The values 3 and 4 lie above the random ranges, whose upper ends are 0.25 and 1. Neither
        // the first frame nor the direct call below may redraw them.
        ai.wanderRate = 3;
        ai.accelerationFluctationRate = 4;
    });
    scene.Frames(1);
    d.ai->RandomizeAIBehaviour();
    EXPECT_EQ(d.ai->wanderRate, 3);
    EXPECT_EQ(d.ai->accelerationFluctationRate, 4);
}

TEST(OpponentDifficulty, ADriverAddedDuringTheRaceStartsFromTheDefaults) {
    OpponentScene scene;
    engine::GameObject& racer = scene.AddRacer("Player", {0, kRideHeight, 0});
    auto& bike = racer.AddComponent<Motorbike_Controller>();
    bike.SetEnabled(false);
    scene.Frames(10);
    // Added to a racer that has already been running for ten frames. Links and noise seed must be
    // ready as soon as AddComponent returns, while the difficulty waits for the next frame.
    OpponentControl& ai = racer.AddComponent<OpponentControl>();
    EXPECT_EQ(ai.stats.Get(), racer.GetComponent<Statistics>()) << "links found at once";
    EXPECT_EQ(ai.bike_controller.Get(), &bike);
    EXPECT_GE(ai.randomValue, 0);
    EXPECT_LE(ai.randomValue, 100);
    EXPECT_EQ(ai.sensorHeight, 0);
    scene.Frames(1);
    EXPECT_EQ(ai.difficulty, AiDifficulty::Meduim);
    EXPECT_EQ(ai.brakeSensitivity, 0.8f);
    // The test never asks for random behaviour, so a rate inside the random range shows that the
    // component has it on by default.
    EXPECT_GE(ai.wanderRate, 0.01f);
    EXPECT_LE(ai.wanderRate, 0.25f);
}

TEST(OpponentDifficulty, EachDriverHasItsOwnNoiseSeed) {
    OpponentScene scene;
    Driver a = scene.AddDriver({0, kRideHeight, 0});
    Driver b = scene.AddDriver({10, kRideHeight, 0});
    // With equal seeds and rates, drivers would sample the same noise and wander in step.
    EXPECT_NE(a.ai->randomValue, b.ai->randomValue);
}

}  // namespace
}  // namespace Velrun::opponent_test
