/*
 * Checks that the four-lane Float4 functions give, in each lane, the same result as their scalar
 * counterparts. ExpectLanesMatch feeds pairs of special and ordinary values to a lane function and
 * a scalar function and compares the results with SameBits; the Hypot test adds a sweep through
 * the float bit patterns.
 */
#include "engine/math/float4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math/mathf.h"
#include "tests/engine/math/same_bits.h"

namespace engine {
namespace {

using engine::test::SameBits;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Signed zeros, NaN, infinities, subnormals, the largest float and ordinary values.
const std::vector<float> kValues = {0.0f, -0.0f, kNaN, kInf, -kInf, 1e-40f, -1e-40f, 3.4e38f, -3.4e38f,
                                    1.0f, -1.0f, 0.1f,  -2.5f, 7.25f, -1e-3f, 12345.6f};

// Every pair of kValues, four pairs to a call, each lane a different pair.
template <class LaneFn, class ScalarFn>
void ExpectLanesMatch(LaneFn lanes, ScalarFn scalar, const char* what) {
    // 16 values make 256 pairs, which 64 calls of four use up exactly. The loop below takes only
    // full groups, so an odd number of values would leave the last pair untested.
    std::vector<std::pair<float, float>> pairs;
    // The second value changes fastest, so the lanes of a call share their first value: the first
    // call pairs 0 with 0, -0, NaN and infinity.
    for (float a : kValues)
        for (float b : kValues) pairs.emplace_back(a, b);
    for (std::size_t first = 0; first + 4 <= pairs.size(); first += 4) {
        Float4 a, b;
        for (int lane = 0; lane < 4; ++lane) a[lane] = pairs[first + lane].first, b[lane] = pairs[first + lane].second;
        const Float4 r = lanes(a, b);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_TRUE(SameBits(r[lane], scalar(a[lane], b[lane]))) << what << "(" << a[lane] << ", " << b[lane] << ")";
    }
}

TEST(Float4, HelpersGiveTheBitsOfTheirScalarNamesakes) {
    // Abs needs one argument, so both lambdas ignore the second.
    ExpectLanesMatch([](Float4 a, Float4) { return Abs(a); }, [](float a, float) { return std::fabs(a); }, "Abs");
    ExpectLanesMatch([](Float4 a, Float4 b) { return CopySign(a, b); }, [](float a, float b) { return std::copysign(a, b); },
                     "CopySign");
    // Argument order matters for ties and NaN, since std::max returns its first argument unless
    // that is less than the second: max(0, -0) is 0, max(NaN, 1) is NaN and max(1, NaN) is 1. Min
    // follows std::min in the same way.
    ExpectLanesMatch([](Float4 a, Float4 b) { return Max(a, b); }, [](float a, float b) { return std::max(a, b); }, "Max");
    ExpectLanesMatch([](Float4 a, Float4 b) { return Min(a, b); }, [](float a, float b) { return std::min(a, b); }, "Min");
    // Clamp between -|b| and |b|, as the tyre caps are used (lo never above hi).
    ExpectLanesMatch([](Float4 a, Float4 b) { return Clamp(a, -Abs(b), Abs(b)); },
                     [](float a, float b) { return std::clamp(a, -std::fabs(b), std::fabs(b)); },
                     "Clamp");
}

TEST(Float4, HypotGivesTheScalarBitsInEveryLane) {
    ExpectLanesMatch([](Float4 a, Float4 b) { return Mathf::Hypot(a, b); },
                     [](float a, float b) { return Mathf::Hypot(a, b); }, "Hypot");
    // Strides through the bit patterns, lanes from different places of the stride.
    for (std::uint64_t bits = 0; bits + 3 * 40009 <= 0xffffffffu; bits += 4 * 40009) {
        Float4 x, y;
        for (int lane = 0; lane < 4; ++lane) {
            // The first call takes patterns 0, 40009, 80018 and 120027, and the next goes on from
            // 160036. The loop bound keeps the last lane within 32 bits, so the cast drops
            // nothing.
            x[lane] = std::bit_cast<float>(static_cast<std::uint32_t>(bits + lane * 40009));
            // Counts down from the top pattern while x counts up, so the two arguments come from
            // different parts of the float range. The loop bound also keeps this from going below
            // zero.
            y[lane] = std::bit_cast<float>(static_cast<std::uint32_t>(0xffffffffu - bits - lane * 7919));
        }
        const Float4 r = Mathf::Hypot(x, y);
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_TRUE(SameBits(r[lane], Mathf::Hypot(x[lane], y[lane]))) << "hypot(" << x[lane] << ", " << y[lane] << ")";
    }
}

}  // namespace
}  // namespace engine
