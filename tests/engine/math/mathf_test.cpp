/*
 * Pins down the results of the scalar Mathf functions, from interpolation, wrapping and angles to
 * damping, rounding and Perlin noise. Many tests run a table of arguments and expected results,
 * with SCOPED_TRACE naming the row that failed; others sweep a range and check bounds, continuity
 * or agreement with the standard library. The tests share no state, and only the SmoothDamp ones
 * carry values from one call to the next.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

// Up to three arguments and the result they must give. Tests of two-argument functions put 0 in c
// and do not pass it on.
struct Case3 {
    float a, b, c, expected;
};

TEST(Mathf, LerpClampsItsFactorAndLerpUnclampedDoesNot) {
    // The bounds may be in descending order: from 10 to 0 at 0.25 is 10 - 2.5 = 7.5. Factors of -1
    // and 2 are cut to 0 and 1, giving the end points.
    const Case3 cases[] = {
        {0, 10, 0.25f, 2.5f}, {0, 10, -1, 0}, {0, 10, 2, 10}, {10, 0, 0.25f, 7.5f}, {-4, 4, 0.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Lerp(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.c), c.expected);
    }
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, -1), -10);
}

TEST(Mathf, HypotGivesTheLibrarysBitsAndNeverOverflows) {
    // Any NaN matches any other, whatever its payload; otherwise the bits must be equal, so 0 and
    // -0 count as different.
    const auto same = [](float a, float b) {
        return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] = {0.0f, -0.0f, 1.0f, -3.0f, inf, -inf, nan, 1e-45f, 3e38f, -3e38f, 1e-20f};
    for (float x : specials)
        for (float y : specials) EXPECT_TRUE(same(Mathf::Hypot(x, y), std::hypot(x, y))) << x << ", " << y;
    EXPECT_EQ(Mathf::Hypot(3e38f, 3e38f), std::hypot(3e38f, 3e38f));  // finite, though the squares are not
    // Infinity wins over NaN, as it does in std::hypot.
    EXPECT_EQ(Mathf::Hypot(inf, nan), inf);
    // The counters are 64 bits wide because a 32-bit one would wrap and never exceed 0xffffffff.
    // Each step is slightly more than 2^24, so it raises the top byte, which holds the sign and
    // upper exponent bits, by one and also shifts the low bits. That gives 256 values for each
    // argument.
    for (std::uint64_t a = 11; a <= 0xffffffffu; a += 16777259)
        for (std::uint64_t b = 5; b <= 0xffffffffu; b += 16785407) {
            const float x = std::bit_cast<float>(static_cast<std::uint32_t>(a));
            const float y = std::bit_cast<float>(static_cast<std::uint32_t>(b));
            ASSERT_TRUE(same(Mathf::Hypot(x, y), std::hypot(x, y))) << std::hexfloat << x << ", " << y;
        }
}

TEST(Mathf, InverseLerpClampsAndGivesZeroForAnEmptyRange) {
    // A descending range works too: (7.5 - 10) / (0 - 10) = 0.25. When both ends are 3 the
    // division would be by zero, and the answer must be 0 whether the value is 3 or 9.
    const Case3 cases[] = {
        {0, 10, 2.5f, 0.25f}, {0, 10, -5, 0}, {0, 10, 15, 1}, {10, 0, 7.5f, 0.25f}, {3, 3, 3, 0}, {3, 3, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "InverseLerp(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.c), c.expected);
    }
}

TEST(Mathf, ClampKeepsValuesInsideTheBounds) {
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp(2, 0, 3), 2);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0);
}

TEST(Mathf, RepeatAndPingPongWrapNegativeAndLargeTimes) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // PingPong has a period of twice the length. For t = 4 and length 3, Repeat leaves 4 - 3 = 1,
    // while PingPong is one unit past its peak and gives 2. For t = -4, Repeat adds 3 twice to
    // reach 2, and PingPong adds its period of 6 to reach 2 as well.
    const Case cases[] = {
        {0, 3, 0, 0},     {1, 3, 1, 1},     {3.5f, 3, 0.5f, 2.5f}, {4, 3, 1, 2},
        {6, 3, 0, 0},     {-1, 3, 2, 1},    {-4, 3, 2, 2},         {7.5f, 2, 1.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "t " << c.t << " length " << c.length);
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f);
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f);
    }
    // A length of zero leaves no range to wrap into and must give 0, not NaN.
    EXPECT_EQ(Mathf::Repeat(5, 0), 0);
}

TEST(Mathf, DeltaAngleIsTheShortestSignedTurnInMinus180To180) {
    // A half turn comes out as +180 in either direction, so 0 to -180 is 180. One degree further
    // flips the sign: 0 to 181 is -179. Whole turns drop out, as in 720 to 0.
    const Case3 cases[] = {
        {0, 90, 0, 90},     {90, 0, 0, -90},    {350, 10, 0, 20},  {10, 350, 0, -20},  {0, 180, 0, 180},
        {0, -180, 0, 180},  {180, 0, 0, 180},   {0, 540, 0, 180},  {720, 0, 0, 0},     {-90, 270, 0, 0},
        {0, 181, 0, -179},  {-170, 170, 0, -20}, {45, 44, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "DeltaAngle(" << c.a << ", " << c.b << ")");
        EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.expected, 1e-4f);
    }
}

// The factor applies to the shortest turn: 340 to 20 is +40, a quarter of that is 10, and the
// result points at 350. From 0 to 270 the turn is -90, so halfway is -45. Factors outside 0 to 1
// are clamped, so 2 stops at the target.
TEST(Mathf, LerpAngleGoesTheShortWayAcrossZero) {
    // The result need not be wrapped, so compare directions with DeltaAngle.
    const Case3 cases[] = {
        {350, 10, 0.5f, 0}, {10, 350, 0.5f, 0}, {0, 270, 0.5f, -45}, {0, 90, 2, 90},
        {0, 90, -1, 0},     {170, -170, 0.5f, 180}, {340, 20, 0.25f, 350},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "LerpAngle(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_NEAR(Mathf::DeltaAngle(c.expected, Mathf::LerpAngle(c.a, c.b, c.c)), 0, 1e-4f);
    }
}

TEST(Mathf, MoveTowardsStepsByAtMostMaxDeltaAndStopsOnTarget) {
    const Case3 cases[] = {
        {0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}, {-2, -8, 4, -6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "MoveTowards(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.a, c.b, c.c), c.expected);
    }
}

TEST(Mathf, MoveTowardsAngleTurnsTheShortWay) {
    // These results are compared as plain numbers, so the form of the angle matters as well: 350
    // to 10 with a limit of 30 covers the 20-degree turn and must return the target 10, not 370.
    const Case3 cases[] = {
        {350, 10, 5, 355}, {350, 10, 30, 10}, {10, 350, 5, 5}, {0, 180, 10, 10}, {90, 90, 5, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "MoveTowardsAngle(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_NEAR(Mathf::MoveTowardsAngle(c.a, c.b, c.c), c.expected, 1e-4f);
    }
}

TEST(Mathf, SmoothDampApproachesWithoutOvershoot) {
    float position = 0, velocity = 0, previous = 0;
    const float dt = 1.0f / 60.0f;
    for (int frame = 1; frame <= 120; ++frame) {
        // SmoothDamp reads velocity and writes it back, so the same variable has to be handed in
        // on every frame. The infinite maximum speed leaves the motion uncapped.
        position = Mathf::SmoothDamp(position, 100, velocity, 0.3f, std::numeric_limits<float>::infinity(), dt);
        ASSERT_GE(position, previous) << "frame " << frame;
        ASSERT_LE(position, 100) << "frame " << frame;
        previous = position;
        // A critically damped spring with omega = 2 / smoothTime covers
        // 1 - 3 e^-2 ≈ 59% of the way in one smoothTime.
        if (frame == 18) {
            // 18 frames of 1/60 s make 0.3 s, exactly one smoothTime.
            EXPECT_NEAR(position, 59.4f, 1.0f);
        }
    }
    EXPECT_NEAR(position, 100, 0.5f);
    EXPECT_LT(velocity, 5);
}

TEST(Mathf, SmoothDampHoldsToMaxSpeed) {
    float position = 0, velocity = 0;
    for (int frame = 0; frame < 600; ++frame) position = Mathf::SmoothDamp(position, 100, velocity, 0.3f, 2, 1.0f / 60);
    // Ten seconds at no more than 2 units/s.
    EXPECT_LE(position, 20);
    // The lower bound shows that the motion really runs close to its cap; a value that barely
    // moved would satisfy the upper bound alone.
    EXPECT_GE(position, 18);
    EXPECT_LE(velocity, 2);
}

TEST(Mathf, SmoothDampWithNoTimeChangesNothing) {
    float velocity = 3;
    // With a time step of 0, a velocity worked out as distance over time would be 0 / 0. Both the
    // position and the velocity passed by reference must come back unchanged.
    EXPECT_EQ(Mathf::SmoothDamp(4, 10, velocity, 0.5f, 100, 0), 4);
    EXPECT_EQ(velocity, 3);
}

TEST(Mathf, RoundingSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float v;
        int expected;
    };
    // The last entries catch rounding done as floor(v + 0.5) in float. 0.49999997 + 0.5 rounds up
    // to 1, which would give 1 instead of 0. 8388609 is 2^23 + 1, where floats are whole numbers,
    // so adding 0.5 would land on 8388610.
    const Case cases[] = {
        {2.5f, 2},  {3.5f, 4},  {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0},  {1.5f, 2},   {-0.5f, 0}, {-1.5f, -2},
        {2.4f, 2},  {2.6f, 3},  {-2.6f, -3}, {-2.4f, -2}, {0, 0},     {7, 7},      {-7, -7},   {1e7f + 1, 10000001},
        {0.49999997f, 0}, {8388609.0f, 8388609},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "value " << c.v);
        EXPECT_EQ(Mathf::RoundHalfEven(c.v), static_cast<float>(c.expected));
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.expected);
    }
}

TEST(Mathf, RoundToIntSaturatesInsteadOfOverflowing) {
    // Converting an out-of-range float or NaN to int is undefined in C++, so RoundToInt has to
    // settle these inputs itself: the nearest int limit, and 0 for NaN.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Mathf, SignOfZeroIsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1);
    // -0.0f compares equal to zero but has its sign bit set, so a test of that bit would give -1
    // here.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1);
    EXPECT_EQ(Mathf::Sign(3), 1);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1);
}

TEST(Mathf, ApproximatelyToleratesOnlyRounding) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
    // The tolerance grows with the values: 0.5 at a million is a relative difference of 5e-7 and
    // passes, while 0.0001 at 1 is a hundred parts in a million and does not.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0, 0));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    EXPECT_FALSE(Mathf::Approximately(0, 1e-30f));
    EXPECT_FALSE(Mathf::Approximately(-1, 1));
}

TEST(Mathf, AngleConstantsConvertDegreesAndRadians) {
    EXPECT_FLOAT_EQ(180 * Mathf::Deg2Rad, Mathf::Pi);
    EXPECT_FLOAT_EQ(Mathf::Pi * Mathf::Rad2Deg, 180);
}

TEST(PerlinNoise, StaysWithinZeroToOneAndUsesMostOfIt) {
    // The extremes start the wrong way round, so the first sample replaces both.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 600; ++i) {
        for (int j = 0; j < 600; ++j) {
            // The offsets start both coordinates below zero, so the 360,000 samples cover negative
            // and positive cells: x runs from -11.3 to about 10.9 and y from -7.9 to about 23.8.
            const float n = Mathf::PerlinNoise(i * 0.0371f - 11.3f, j * 0.0529f - 7.9f);
            lowest = std::fmin(lowest, n);
            highest = std::fmax(highest, n);
        }
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, 1);
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.8f);
}

// At whole coordinates the offset to the lattice point is zero, so its gradient contributes
// nothing and the noise sits at the middle of its 0 to 1 range.
TEST(PerlinNoise, IsOneHalfOnEveryLatticePoint) {
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y) EXPECT_FLOAT_EQ(Mathf::PerlinNoise(x * 7.0f, y * 13.0f), 0.5f) << x << ", " << y;
}

TEST(PerlinNoise, ChangesContinuouslyIncludingAcrossZeroAndCellBorders) {
    // The steepest slope of the remapped noise is about 1.4 per unit.
    const float h = 1e-3f;
    for (int i = 0; i < 4000; ++i) {
        // The path runs x from -2 to about 2 and y from 0.37 to about -2.43, crossing zero and
        // several cell borders on both axes. A jump at a border would exceed the limit of 2h =
        // 0.002, which lies above the 0.0014 that the steepest slope allows.
        const float x = -2.0f + i * 0.001f;
        const float y = 0.37f - i * 0.0007f;
        ASSERT_LE(std::fabs(Mathf::PerlinNoise(x + h, y) - Mathf::PerlinNoise(x, y)), 2 * h) << x << ", " << y;
        ASSERT_LE(std::fabs(Mathf::PerlinNoise(x, y + h) - Mathf::PerlinNoise(x, y)), 2 * h) << x << ", " << y;
    }
}

TEST(PerlinNoise, RepeatsEvery256Units) {
    // y moves by two periods. The tolerance is loose because floats just above 256 are about 3e-5
    // apart, so adding 256 already rounds the fraction.
    for (float x : {0.3f, 5.7f, -20.1f})
        for (float y : {0.9f, -3.25f}) EXPECT_NEAR(Mathf::PerlinNoise(x + 256, y - 512), Mathf::PerlinNoise(x, y), 1e-4f);
}

TEST(PerlinNoise, MatchesRecordedValues) {
    // Generated content (terrain, surfaces) depends on these; a change of table,
    // gradients or fade curve shows up here.
    EXPECT_NEAR(Mathf::PerlinNoise(0.3f, 0.7f), 0.344680965f, 1e-6f);
    EXPECT_NEAR(Mathf::PerlinNoise(12.25f, -3.5f), 0.637939453f, 1e-6f);
    EXPECT_NEAR(Mathf::PerlinNoise(-100.1f, 42.42f), 0.246621341f, 1e-6f);
    EXPECT_NEAR(Mathf::PerlinNoise(1000.5f, 0.25f), 0.532348633f, 1e-6f);
}

TEST(PerlinNoise, GivesNaNForNonFiniteCoordinates) {
    EXPECT_TRUE(std::isnan(Mathf::PerlinNoise(std::numeric_limits<float>::infinity(), 0)));
    EXPECT_TRUE(std::isnan(Mathf::PerlinNoise(0, std::numeric_limits<float>::quiet_NaN())));
    // A finite coordinate must give a number even when it lies far outside the range of int.
    EXPECT_FALSE(std::isnan(Mathf::PerlinNoise(1e30f, -1e30f)));
}

}  // namespace
}  // namespace engine
