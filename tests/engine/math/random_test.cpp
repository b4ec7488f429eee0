/*
 * Checks the seeded generator: the exact draws it must repeat, the edges of its ranges, and how
 * evenly it spreads its values. The tests before the last use only their own Random objects with
 * fixed seeds, so even the statistical checks give the same result on every run of the same
 * generator. Each draw advances the object's state, so the order of calls inside a test is part of
 * what it checks. The last test reseeds the one generator shared by the process.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/math/vector_math.h"

namespace engine {
namespace {

TEST(Random, MatchesRecordedSequences) {
    // Replays and seeded races depend on these exact draws: a change of generator,
    // seeding or range mapping must show up here.
    Random values{42};
    const float expectedValues[] = {0.761558294f, 0.418087274f, 0.448115498f, 0.266133517f, 0.959707201f};
    for (float expected : expectedValues) EXPECT_EQ(values.Value(), expected);

    Random ints{7};
    const int expectedInts[] = {47, 492, 922, 712, 892, 979, 356, 812};
    for (int expected : expectedInts) EXPECT_EQ(ints.Range(0, 1000), expected);

    Random floats{123456789};
    const float expectedFloats[] = {-3.78375483f, 6.68436432f, 8.74241257f, 8.00172043f};
    for (float expected : expectedFloats) EXPECT_EQ(floats.Range(-10.0f, 10.0f), expected);
}

// Takes the generator by reference, so each call leaves it 50 rounds further on. A round adds 1 +
// 1 + 1 + 3 floats, 300 in all, so one vector comparison covers the four kinds of draw together.
std::vector<float> MixedDraws(Random& random) {
    std::vector<float> draws;
    for (int i = 0; i < 50; ++i) {
        draws.push_back(random.Value());
        draws.push_back(static_cast<float>(random.Range(-3, 17)));
        draws.push_back(random.Range(-1.5f, 2.5f));
        const Vec3 p = random.InsideUnitSphere();
        draws.insert(draws.end(), {p.x, p.y, p.z});
    }
    return draws;
}

TEST(Random, SameSeedGivesTheSameSequence) {
    Random a{99}, b{99}, other{100};
    const auto drawsA = MixedDraws(a);
    EXPECT_EQ(drawsA, MixedDraws(b));
    EXPECT_NE(drawsA, MixedDraws(other));

    // Reseeding restarts the sequence from the top.
    a.Seed(99);
    EXPECT_EQ(MixedDraws(a), drawsA);
}

TEST(Random, NeighbouringSeedsStartFarApart) {
    Random a{1}, b{2};
    int equal = 0;
    for (int i = 0; i < 100; ++i) equal += a.Range(0, 1000) == b.Range(0, 1000);
    // Unrelated draws from 1000 values match about 0.1 times in 100 tries, so five matches point
    // to related sequences.
    EXPECT_LT(equal, 5);
}

TEST(Random, IntegerRangeExcludesItsMaximumAndHitsEveryValueEvenly) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 3}, {-5, -2}, {10, 11}, {-2, 6}};
    Random random{5};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        const int span = c.max - c.min;
        const int draws = 3000 * span;
        std::vector<int> counts(static_cast<std::size_t>(span), 0);
        for (int i = 0; i < draws; ++i) {
            const int v = random.Range(c.min, c.max);
            // Both bounds are asserted before counting because v - c.min is the index: for {-5,
            // -2} the span is 3 and -5 goes to slot 0.
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++counts[static_cast<std::size_t>(v - c.min)];
        }
        // 3000 expected per value; 300 is more than five standard deviations.
        for (int count : counts) EXPECT_NEAR(count, 3000, 300);
    }
}

TEST(Random, EmptyIntegerRangeReturnsItsMinimum) {
    Random random{3};
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Range(-7, -8), -7);
}

TEST(Random, IntegerRangeCoversTheWholeIntSpanSafely) {
    Random random{11};
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // The span here is 2^32 - 1, too wide for an int, so max - min in signed arithmetic would
        // overflow.
        const int v = random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(v, std::numeric_limits<int>::max());
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

TEST(Random, FloatRangeIncludesBothEndsAndAcceptsEitherOrder) {
    Random random{8};
    float lowest = 10, highest = -10;
    for (int i = 0; i < 100000; ++i) {
        const float v = random.Range(1.0f, 3.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 3.0f);
        lowest = std::fmin(lowest, v);
        highest = std::fmax(highest, v);
        const float reversed = random.Range(3.0f, 1.0f);
        ASSERT_GE(reversed, 1.0f);
        ASSERT_LE(reversed, 3.0f);
    }
    // About 50 of the 100000 draws should land within 0.001 of each end of a range 2 wide.
    EXPECT_LT(lowest, 1.001f);
    EXPECT_GT(highest, 2.999f);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, ValueIsUniformOverTheClosedUnitInterval) {
    Random random{12};
    double sum = 0;
    std::array<int, 10> buckets{};
    for (int i = 0; i < 100000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        // A draw of exactly 1 would give index 10; the cap puts it in the last bucket.
        ++buckets[static_cast<std::size_t>(std::fmin(v * 10, 9.0f))];
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.005);
    for (int count : buckets) EXPECT_NEAR(count, 10000, 500);
}

TEST(Random, InsideUnitSphereFillsTheBallUniformly) {
    Random random{13};
    int innerHalf = 0;
    Vec3 sum{0};
    const int draws = 40000;
    for (int i = 0; i < draws; ++i) {
        const Vec3 p = random.InsideUnitSphere();
        ASSERT_LE(SqrMagnitude(p), 1.0f);
        // A radius drawn evenly from 0 to 1 would put half the points in here instead of an
        // eighth.
        innerHalf += Magnitude(p) < 0.5f;
        sum += p;
    }
    // The inner ball of radius 0.5 holds 1/8 of the volume.
    EXPECT_NEAR(innerHalf / static_cast<double>(draws), 0.125, 0.01);
    EXPECT_LT(Magnitude(sum / static_cast<float>(draws)), 0.02f);
}

TEST(Random, GlobalGeneratorIsOneSeedableInstance) {
    EXPECT_EQ(&GlobalRandom(), &GlobalRandom());
    // Reseeds the shared generator, which stays changed for whatever runs later in the same
    // process.
    SeedGlobalRandom(77);
    Random local{77};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(GlobalRandom().Range(0, 3), local.Range(0, 3));
}

}  // namespace
}  // namespace engine
