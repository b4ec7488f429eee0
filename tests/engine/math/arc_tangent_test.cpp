#include "engine/math/arc_tangent.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/engine/math/same_bits.h"

namespace engine {
namespace {

using engine::test::SameBits;

float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ArcTangent, AtanMatchesTheLibraryAcrossEveryRangeOfItsReduction) {
    // A stride through all bit patterns (both signs, subnormals, huge values, NaNs) plus
    // the edges where the reduction switches from one expansion point to the next.
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 65521) {
        const float x = FromBits(static_cast<std::uint32_t>(bits));
        ASSERT_TRUE(SameBits(Mathf::Atan(x), std::atan(x))) << "x = " << std::hexfloat << x;
    }
    for (std::uint32_t edge : {0x31000000u, 0x3ee00000u, 0x3f300000u, 0x3f980000u, 0x401c0000u, 0x4c000000u}) {
        for (std::uint32_t sign : {0u, 0x80000000u})
            for (std::uint32_t bits = edge - 2; bits <= edge + 2; ++bits) {
                const float x = FromBits(bits | sign);
                EXPECT_TRUE(SameBits(Mathf::Atan(x), std::atan(x))) << "x = " << std::hexfloat << x;
            }
    }
}

TEST(ArcTangent, Atan2MatchesTheLibraryInEveryQuadrantAndAtTheSpecialValues) {
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, kInf, -kInf, kNaN, 1e-40f, -1e-40f, 3e38f, -3e38f, 0.5f, -2.5f};
    for (float y : specials)
        for (float x : specials)
            EXPECT_TRUE(SameBits(Mathf::Atan2(y, x), std::atan2(y, x))) << "atan2(" << y << ", " << x << ")";
    // Pairs from two strides through the bit patterns: every sign combination and ratios
    // from far below 2^-60 to far above 2^60.
    for (std::uint64_t a = 7; a <= 0xffffffffu; a += 16777259)
        for (std::uint64_t b = 3; b <= 0xffffffffu; b += 16785407) {
            const float y = FromBits(static_cast<std::uint32_t>(a));
            const float x = FromBits(static_cast<std::uint32_t>(b));
            ASSERT_TRUE(SameBits(Mathf::Atan2(y, x), std::atan2(y, x))) << "atan2(" << y << ", " << x << ")";
        }
}

TEST(ArcTangent, Atan2MatchesTheLibraryForTyreSlipArguments) {
    // The wheel solver's use: a sideways speed over a rolling speed of at least 1 m/s.
    for (float vS = -40.0f; vS <= 40.0f; vS += 0.0137f)
        for (float vL : {1.0f, 1.0000001f, 2.5f, 13.7f, 61.0f}) {
            ASSERT_TRUE(SameBits(Mathf::Atan2(vS, vL), std::atan2(vS, vL))) << "atan2(" << vS << ", " << vL << ")";
        }
}

// Four pairs to a call, each lane its own pair: the lane version must give the scalar
// function's bits whichever lanes take the vector arithmetic and which the scalar path.
void ExpectLaneAtan2Matches(const float (&y)[4], const float (&x)[4]) {
    const Float4 r = Mathf::Atan2(Float4{y[0], y[1], y[2], y[3]}, Float4{x[0], x[1], x[2], x[3]});
    for (int lane = 0; lane < 4; ++lane)
        ASSERT_TRUE(SameBits(r[lane], Mathf::Atan2(y[lane], x[lane]))) << "atan2(" << y[lane] << ", " << x[lane] << ")";
}

TEST(ArcTangent, LaneAtan2GivesTheScalarBitsInEveryLane) {
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, kInf, -kInf, kNaN, 1e-40f, -1e-40f, 3e38f, -3e38f, 0.5f, -2.5f};
    for (float y : specials)
        for (float x : specials) ExpectLaneAtan2Matches({y, 0.3f, -y, 2e-30f}, {x, 1.0f, 7.0f, x});
    for (std::uint64_t a = 7; a <= 0xffffffffu; a += 16777259)
        for (std::uint64_t b = 3; b <= 0xffffffffu; b += 16785407) {
            const float y = FromBits(static_cast<std::uint32_t>(a));
            const float x = FromBits(static_cast<std::uint32_t>(b));
            ExpectLaneAtan2Matches({y, -y, x, -x}, {x, std::fabs(x), y, std::fabs(y)});
        }
    // The tyres' use: x = max(|rolling speed|, 1 m/s), so exactly 1 below walking pace.
    for (float vS = -40.0f; vS <= 40.0f; vS += 0.0137f)
        ExpectLaneAtan2Matches({vS, -vS, vS * 0.01f, vS * 1e-6f}, {1.0f, 1.0000001f, 2.5f, 61.0f});
    // Every range of the reduction, about each of its edges.
    for (std::uint32_t edge : {0x31000000u, 0x3ee00000u, 0x3f300000u, 0x3f980000u, 0x401c0000u, 0x4c000000u})
        for (std::uint32_t bits = edge - 2; bits <= edge + 2; ++bits) {
            const float t = FromBits(bits);
            ExpectLaneAtan2Matches({t, -t, 3 * t, t}, {1.0f, 1.0f, 3.0f, 1.5f});
        }
}

}  // namespace
}  // namespace engine
