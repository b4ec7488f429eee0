/*
 * Gives the math tests comparisons of vectors and rotations that return an AssertionResult, so
 * that a failed EXPECT_TRUE prints both values.
 */
#pragma once
// Tolerant comparisons for the math tests.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/rotation.h"
#include "engine/math/types.h"

namespace engine::test {

inline ::testing::AssertionResult VecNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    const Vec3 d = actual - expected;
    // Each component has its own inclusive limit, so accepted points may lie up to about 1.73
    // tolerances apart. A NaN component makes its comparison false and so counts as a failure.
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// q and -q are the same rotation, so this compares rotations, not components.
inline ::testing::AssertionResult SameRotation(Quat actual, Quat expected, float toleranceDegrees = 1e-2f) {
    // A NaN angle is not within the tolerance either, so it ends in the failure below.
    const float angle = QuatAngle(actual, expected);
    if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees: (w " << actual.w << ", "
                                         << actual.x << ", " << actual.y << ", " << actual.z << ") vs (w "
                                         << expected.w << ", " << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

}  // namespace engine::test
