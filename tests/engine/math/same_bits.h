#pragma once
// The exact comparison for values that feed the simulation, where "close" is not
// enough: the bits must match. NaNs compare as NaN, whatever their payload.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace engine::test {

inline ::testing::AssertionResult SameBits(float actual, float expected) {
    if (std::isnan(actual) && std::isnan(expected)) return ::testing::AssertionSuccess();
    if (std::bit_cast<std::uint32_t>(actual) == std::bit_cast<std::uint32_t>(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << actual << " is not " << expected;
}

}  // namespace engine::test
