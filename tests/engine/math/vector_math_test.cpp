/*
 * Pins down the vector helpers with small hand-worked cases: the axis directions, the sign of
 * angles, and what comes back for zero vectors and out-of-range factors. Rounded results go
 * through VecNear or a tolerance, while EXPECT_EQ marks results that must be exact, such as an
 * endpoint reached or an input returned unchanged. X is right, Y up and Z forward, with angles in
 * degrees.
 */
#include "engine/math/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/math/math_expect.h"

namespace engine {
namespace {

using test::VecNear;

constexpr Vec3 kLeft{-1, 0, 0};
constexpr Vec3 kDown{0, -1, 0};
constexpr Vec3 kBack{0, 0, -1};

TEST(VectorMath, CrossFollowsTheWorldAxes) {
    EXPECT_TRUE(VecNear(Cross(kVecRight, kVecUp), kVecForward));
    EXPECT_TRUE(VecNear(Cross(kVecUp, kVecForward), kVecRight));
    EXPECT_TRUE(VecNear(Cross(kVecForward, kVecRight), kVecUp));
    EXPECT_TRUE(VecNear(Cross(kVecUp, kVecRight), kBack));
}

TEST(VectorMath, NormalizedKeepsZeroAtZero) {
    EXPECT_TRUE(VecNear(Normalized(Vec3{3, 0, 4}), Vec3{0.6f, 0, 0.8f}));
    EXPECT_EQ(Normalized(Vec3{0}), Vec3{0});
    // A length of 1e-7 counts as zero, so rounding noise is not blown up to a unit vector.
    EXPECT_EQ(Normalized(Vec3{1e-7f, 0, 0}), Vec3{0});
    EXPECT_FLOAT_EQ(Magnitude(Normalized(Vec3{-2, 7, 1e3f})), 1);
}

TEST(VectorMath, MagnitudeAndDistanceMeasureInMetres) {
    EXPECT_FLOAT_EQ(Magnitude(Vec3{3, 4, 12}), 13);
    EXPECT_FLOAT_EQ(SqrMagnitude(Vec3{3, 4, 12}), 169);
    EXPECT_FLOAT_EQ(Distance(Vec3{1, 1, 1}, Vec3{4, 5, 1}), 5);
    EXPECT_FLOAT_EQ(Dot(Vec3{1, 2, 3}, Vec3{4, -5, 6}), 12);
}

TEST(VectorMath, AngleIsUnsignedAndExactForSmallAngles) {
    struct Case {
        Vec3 a, b;
        float expected;
    };
    const Case cases[] = {
        {kVecRight, kVecForward, 90},
        {kVecRight, kLeft, 180},
        {kVecRight, Vec3{5, 0, 0}, 0},
        {kVecRight, Vec3{1, 1, 0}, 45},
        {Vec3{2, 0, 0}, Vec3{-1, 0, -1}, 135},
        {Vec3{0}, kVecUp, 0},
        // acos of a dot product would round this to 0.
        {kVecRight, Vec3{1, 1e-4f, 0}, 0.005729578f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "expected " << c.expected);
        // The tolerance grows with the angle but keeps a floor of 1e-5, as a purely relative one
        // would be zero for the 0 rows. For the smallest angle it is about 0.00001, so a result of
        // 0 fails.
        EXPECT_NEAR(Angle(c.a, c.b), c.expected, c.expected * 1e-4f + 1e-5f);
    }
}

TEST(VectorMath, SignedAngleIsPositiveForATurnToTheRight) {
    EXPECT_NEAR(SignedAngle(kVecForward, kVecRight, kVecUp), 90, 1e-4f);
    EXPECT_NEAR(SignedAngle(kVecForward, kLeft, kVecUp), -90, 1e-4f);
    EXPECT_NEAR(SignedAngle(kVecForward, kDown, kVecRight), 90, 1e-4f);
    EXPECT_NEAR(SignedAngle(kVecForward, Vec3{-1, 0, 1}, kVecUp), -45, 1e-4f);
    // Turning the axis round swaps left and right, so the same pair changes sign.
    EXPECT_NEAR(SignedAngle(kVecForward, Vec3{-1, 0, 1}, kDown), 45, 1e-4f);
}

TEST(VectorMath, ProjectionsSplitAVectorIntoAlongAndAcross) {
    const Vec3 v{3, 4, 5};
    EXPECT_TRUE(VecNear(Project(v, Vec3{0, 2, 0}), Vec3{0, 4, 0}));
    EXPECT_TRUE(VecNear(ProjectOnPlane(v, Vec3{0, 2, 0}), Vec3{3, 0, 5}));
    // The dot product is 7 and the axis has squared length 2, so the axis is scaled by 3.5.
    EXPECT_TRUE(VecNear(Project(v, Vec3{1, 1, 0}), Vec3{3.5f, 3.5f, 0}));
    EXPECT_TRUE(VecNear(Project(v, Vec3{1, 1, 0}) + ProjectOnPlane(v, Vec3{1, 1, 0}), v));
    // A zero axis has no along part, so the whole vector counts as across.
    EXPECT_EQ(Project(v, Vec3{0}), Vec3{0});
    EXPECT_EQ(ProjectOnPlane(v, Vec3{0}), v);
}

TEST(VectorMath, Vec3LerpClampsItsFactor) {
    const Vec3 a{0, 0, 0}, b{10, -10, 4};
    EXPECT_TRUE(VecNear(Vec3Lerp(a, b, 0.5f), Vec3{5, -5, 2}));
    EXPECT_EQ(Vec3Lerp(a, b, 3), b);
    EXPECT_EQ(Vec3Lerp(a, b, -3), a);
}

TEST(VectorMath, Vec3MoveTowardsNeverPassesTheTarget) {
    const Vec3 target{0, 0, 10};
    EXPECT_TRUE(VecNear(Vec3MoveTowards(Vec3{0}, target, 4), Vec3{0, 0, 4}));
    EXPECT_EQ(Vec3MoveTowards(Vec3{0}, target, 40), target);
    EXPECT_EQ(Vec3MoveTowards(target, target, 1), target);
    // The distance is 5, so a step of 2.5 goes halfway.
    EXPECT_TRUE(VecNear(Vec3MoveTowards(Vec3{3, 0, 0}, Vec3{0, 4, 0}, 2.5f), Vec3{1.5f, 2, 0}));
}

TEST(VectorMath, ClampMagnitudeShortensOnlyLongVectors) {
    EXPECT_TRUE(VecNear(ClampMagnitude(Vec3{0, 30, 40}, 5), Vec3{0, 3, 4}));
    EXPECT_EQ(ClampMagnitude(Vec3{1, 1, 1}, 5), (Vec3{1, 1, 1}));
    // A negative limit acts as 0; scaling by it would reverse the vector.
    EXPECT_EQ(ClampMagnitude(Vec3{1, 1, 1}, -1), Vec3{0});
}

TEST(VectorMath, HeadingIsPositiveToTheRight) {
    struct Case {
        Vec3 direction;
        float expected;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0},     {{1, 0, 1}, 45},     {{1, 0, 0}, 90},      {{-1, 0, 0}, -90},
        {{0, 0, -1}, 180},  {{-1, 0, -1}, -135}, {{1, 5, 1}, 45},      {{2, -3, -2}, 135},
        {{0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction (" << c.direction.x << ", " << c.direction.y << ", "
                                          << c.direction.z << ")");
        // Height is ignored, so (1, 5, 1) reads 45 like (1, 0, 1). Straight back is 180, not -180,
        // and a zero direction reads 0.
        EXPECT_NEAR(Heading(c.direction), c.expected, 1e-4f);
    }
}

}  // namespace
}  // namespace engine
