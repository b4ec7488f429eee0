/*
 * Pins down the rotation conventions: angles in degrees, X right, Y up, Z forward, and Euler
 * angles applied as roll, then pitch, then yaw. The first tests settle Euler on hand-worked
 * directions, and later ones use it as the yardstick for AngleAxis, LookRotation, Slerp and
 * others, so a change in Euler shows up in many tests at once. Geometric checks allow a tolerance,
 * while the tests named ToTheBit compare raw float bits. Zero vectors, zero quaternions and
 * opposite directions have defined results too, and the tests hold them.
 */
#include "engine/math/rotation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/math/vector_math.h"
#include "tests/engine/math/math_expect.h"

namespace engine {
namespace {

using test::SameRotation;
using test::VecNear;

constexpr Vec3 kLeft{-1, 0, 0};
constexpr Vec3 kDown{0, -1, 0};
constexpr Vec3 kBack{0, 0, -1};

bool IsUnit(Quat q) { return std::fabs(glm::length(q) - 1.0f) < 1e-5f; }

TEST(Rotation, EulerTurnsEachAxisTheConventionalWay) {
    struct Case {
        Vec3 euler, input, expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, kVecForward, kVecRight},  // yaw right
        {{0, -90, 0}, kVecForward, kLeft},
        {{0, 180, 0}, kVecForward, kBack},
        {{90, 0, 0}, kVecForward, kDown},  // pitch down
        {{-90, 0, 0}, kVecForward, kVecUp},
        {{0, 0, 90}, kVecRight, kVecUp},  // roll: right side up
        {{0, 0, 90}, kVecUp, kLeft},
        {{0, 0, -90}, kVecRight, kDown},
        {{0, 45, 0}, kVecForward, Normalized(Vec3{1, 0, 1})},
        {{0, 450, 0}, kVecForward, kVecRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")");
        // Both forms of Euler and both ways of rotating a vector must agree. The 450 row is a full
        // turn plus 90, so it ends where yaw 90 does.
        EXPECT_TRUE(VecNear(Rotate(Euler(c.euler), c.input), c.expected));
        EXPECT_TRUE(VecNear(Euler(c.euler.x, c.euler.y, c.euler.z) * c.input, c.expected));
    }
}

TEST(Rotation, EulerAppliesRollThenPitchThenYaw) {
    const Quat combined = Euler(30, 45, 10);
    // A quaternion product applies its right-hand factor first, so yaw * pitch * roll rolls first.
    // All three angles are non-zero, since with one at zero some wrong orders would give the same
    // rotation.
    EXPECT_TRUE(SameRotation(combined, Euler(0, 45, 0) * Euler(30, 0, 0) * Euler(0, 0, 10)));
    EXPECT_FALSE(SameRotation(combined, Euler(0, 0, 10) * Euler(30, 0, 0) * Euler(0, 45, 0)));
    EXPECT_FALSE(SameRotation(combined, Euler(30, 0, 0) * Euler(0, 45, 0) * Euler(0, 0, 10)));

    // Traced by hand: each line fails for any other order.
    EXPECT_TRUE(VecNear(Euler(0, 90, 90) * kVecRight, kVecUp));          // roll lifts right to up; yaw keeps up
    EXPECT_TRUE(VecNear(Euler(90, 0, 90) * kVecRight, kVecForward));     // roll to up, pitch tips up forward
    EXPECT_TRUE(VecNear(Euler(90, 90, 0) * kVecForward, kDown));         // pitch down; yaw keeps down
    // Pitch 45 turns forward to (0, -0.707, 0.707), then yaw 90 carries the Z part to X: (0.707,
    // -0.707, 0). Yaw first would give right, which a pitch about X leaves alone.
    EXPECT_TRUE(VecNear(Euler(45, 90, 0) * kVecForward, Normalized(Vec3{1, -1, 0})));
}

TEST(Rotation, AngleAxisTurnsTheSameWayAsEuler) {
    for (float a : {-170.0f, -90.0f, -12.5f, 0.0f, 33.0f, 90.0f, 179.0f, 400.0f}) {
        SCOPED_TRACE(::testing::Message() << a << " degrees");
        EXPECT_TRUE(SameRotation(AngleAxis(a, kVecUp), Euler(0, a, 0)));
        EXPECT_TRUE(SameRotation(AngleAxis(a, kVecRight), Euler(a, 0, 0)));
        EXPECT_TRUE(SameRotation(AngleAxis(a, kVecForward), Euler(0, 0, a)));
        EXPECT_TRUE(SameRotation(AngleAxis(a, Vec3{0, 7, 0}), Euler(0, a, 0)));
    }
    EXPECT_TRUE(SameRotation(AngleAxis(30, Vec3{0}), kQuatIdentity));
}

TEST(Rotation, AngleAxisOfNoTurnIsTheTrigonometrysQuaternionToTheBit) {
    // A zero turn skips the sine and cosine; the signs of its zero components must still
    // be what they would give (they can decide the sign of a later atan2).
    const auto bits = [](Quat q) {
        return std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(q.w), std::bit_cast<std::uint32_t>(q.x),
                                          std::bit_cast<std::uint32_t>(q.y), std::bit_cast<std::uint32_t>(q.z)};
    };
    // The sign of a zero sine multiplies into the axis: sin(0) * -1 is -0, while sin(-0) * -1 is
    // 0. That is why both zeros and axes with negative parts are tried, and why raw bits are
    // compared: == treats 0 and -0 as equal.
    for (const float degrees : {0.0f, -0.0f})
        for (const Vec3 axis : {kVecUp, kVecForward, kLeft, kDown, Vec3{-1, 2, -3}, Vec3{0.5f, -0.25f, 4}}) {
            SCOPED_TRACE(::testing::Message() << degrees << " about (" << axis.x << ", " << axis.y << ", " << axis.z << ")");
            EXPECT_EQ(bits(AngleAxis(degrees, axis)), bits(glm::angleAxis(degrees * Mathf::Deg2Rad, Normalized(axis))));
        }
}

TEST(Rotation, AngleAxisOfAnyTurnIsTheTrigonometrysQuaternionOfTheUnitAxisToTheBit) {
    // Axes already of length 1 are taken as they are; the result must be the bits of
    // turning about the normalised axis, for them and for axes a hair off unit length.
    const auto bits = [](Quat q) {
        return std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(q.w), std::bit_cast<std::uint32_t>(q.x),
                                          std::bit_cast<std::uint32_t>(q.y), std::bit_cast<std::uint32_t>(q.z)};
    };
    // With this axis, its copy one float step longer and {0, 3, 4} of length 5, the list has axes
    // that barely need normalising and one that clearly does.
    const Vec3 slanted = Normalized(Vec3{0.3f, -1, 0.7f});
    for (const float degrees : {-179.5f, -30.0f, 1e-3f, 12.5f, 90.0f, 400.0f})
        for (const Vec3 axis : {kVecUp, kVecRight, kVecForward, kLeft, kDown, slanted, slanted * 1.0000001f,
                                Vec3{0.6f, 0.8f, 0}, Vec3{0, 3, 4}}) {
            SCOPED_TRACE(::testing::Message() << degrees << " about (" << axis.x << ", " << axis.y << ", " << axis.z << ")");
            EXPECT_EQ(bits(AngleAxis(degrees, axis)), bits(glm::angleAxis(degrees * Mathf::Deg2Rad, Normalized(axis))));
        }
}

TEST(Rotation, SignedAngleMeasuresTheTurnOfAngleAxis) {
    const Vec3 axis = Normalized(Vec3{0.2f, 1, -0.3f});
    // The start must be square to the axis to sweep the full angle of the turn; a vector leaning
    // towards the axis sweeps less. The angles stay between -180 and 180, where the sign still
    // tells the two directions apart.
    const Vec3 start = Normalized(ProjectOnPlane(kVecForward, axis));
    for (float a : {-150.0f, -45.0f, 10.0f, 89.0f, 170.0f})
        EXPECT_NEAR(SignedAngle(start, Rotate(AngleAxis(a, axis), start), axis), a, 1e-3f) << a;
}

TEST(Rotation, ToEulerReadsBackEachAngleWithin0To360) {
    struct Case {
        Vec3 euler, expected;
    };
    // Pitch stays between -89 and 89, because a steeper one has another reading for the same
    // rotation: pitch 100 equals pitch 80 with yaw and roll both 180. In the row {20, 735, -365}
    // whole turns drop out, leaving 15 and 355.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 10}, {30, 45, 10}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{89, 200, 300}, {89, 200, 300}},
        {{-89, 1, 359}, {271, 1, 359}},
        {{20, 720 + 15, -360 - 5}, {20, 15, 355}},
        {{0, 180, 0}, {0, 180, 0}},
        {{0.001f, 359.999f, 0}, {0.001f, 359.999f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")");
        const Vec3 back = ToEuler(Euler(c.euler));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0);
            // 360 itself is outside the range. Adding 360 to a tiny negative angle such as
            // -0.00001 rounds to exactly 360 in float, so this end needs its own check.
            EXPECT_LT(back[i], 360);
            // DeltaAngle compares round the circle, so 359.999 and 0.001 count as 0.002 apart, not
            // 359.998.
            EXPECT_NEAR(Mathf::DeltaAngle(back[i], c.expected[i]), 0, 2e-3f) << "component " << i;
        }
    }
    EXPECT_EQ(ToEuler(kQuatIdentity), Vec3{0});
}

TEST(Rotation, ToEulerRoundTripsRandomRotations) {
    Random random{2024};
    for (int i = 0; i < 2000; ++i) {
        // Pitch keeps clear of 90 either way, where yaw and roll stop being separate. Braces
        // evaluate left to right, so the three draws keep a fixed order.
        const Vec3 euler{random.Range(-89.0f, 89.0f), random.Range(-720.0f, 720.0f), random.Range(-720.0f, 720.0f)};
        const Vec3 back = ToEuler(Euler(euler));
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(back[k], 0) << i;
            ASSERT_LT(back[k], 360) << i;
            ASSERT_NEAR(Mathf::DeltaAngle(back[k], euler[k]), 0, 0.01f) << "draw " << i << " component " << k;
        }
    }
}

TEST(Rotation, ToEulerSurvivesGimbalLock) {
    for (const Vec3 euler : {Vec3{90, 30, 20}, Vec3{-90, 30, 20}, Vec3{90, 0, 0}, Vec3{270, 10, 0},
                             Vec3{89.999f, 45, 45}, Vec3{-89.9999f, 0, 180}}) {
        SCOPED_TRACE(::testing::Message() << "Euler(" << euler.x << ", " << euler.y << ", " << euler.z << ")");
        // At pitch 90 yaw and roll turn about the same line, so only their difference counts:
        // Euler(90, 30, 20) is the same rotation as Euler(90, 10, 0). At -90 it is their sum, 50.
        const Quat q = Euler(euler);
        const Vec3 back = ToEuler(q);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(back[k]));
            EXPECT_GE(back[k], 0);
            EXPECT_LT(back[k], 360);
        }
        // Yaw and roll can swap value here, but the rotation must be the same one.
        EXPECT_TRUE(SameRotation(Euler(back), q, 0.05f));
    }
}

TEST(Rotation, ToEulerAcceptsAnUnnormalisedQuaternion) {
    const Quat q = Euler(10, 20, 30);
    // Scaling a quaternion leaves its rotation unchanged, so the angles must not depend on its
    // length. All zeros describes no rotation at all, and must still give zero angles.
    const Vec3 back = ToEuler(q * 3.0f);
    EXPECT_TRUE(VecNear(back, Vec3{10, 20, 30}, 1e-3f));
    EXPECT_EQ(ToEuler(Quat{0, 0, 0, 0}), Vec3{0});
}

TEST(Rotation, EulerYawIsToEulersYawToTheBit) {
    // Heading checks compare it with ToEuler's yaw of other objects, so it must not
    // differ even in the last bit: ordinary, gimbal-locked, unnormalised and zero rotations.
    std::vector<Quat> rotations = {Quat{0, 0, 0, 0}, Euler(10, 20, 30) * 3.0f, Euler(90, 30, 20), Euler(-90, 30, 20),
                                   Euler(89.9999f, 45, 45), Euler(0, 359.99999f, 0), Euler(0, -0.00001f, 0)};
    Random random{77};
    for (int i = 0; i < 500; ++i)
        rotations.push_back(Euler(random.Range(-180.0f, 180.0f), random.Range(-720.0f, 720.0f), random.Range(-720.0f, 720.0f)));
    // Among the fixed entries, 359.99999f rounds to 360 in float and -0.00001 sits just below
    // zero, so both probe the wrap. Random pitches may pass 90 because the two results are
    // compared with each other, not with the input.
    for (const Quat& q : rotations) {
        SCOPED_TRACE(::testing::Message() << "q = (w " << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")");
        EXPECT_EQ(std::bit_cast<std::uint32_t>(EulerYaw(q)), std::bit_cast<std::uint32_t>(ToEuler(q).y));
    }
}

TEST(Rotation, LookRotationPointsForwardAndKeepsUpUp) {
    const Vec3 targets[] = {
        {0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-3, 0, 4}, {1, 1, 1}, {0.2f, -5, 1}, {-7, 2, -0.1f}, {0, 0.99f, 0.01f},
    };
    for (const Vec3 target : targets) {
        SCOPED_TRACE(::testing::Message() << "target (" << target.x << ", " << target.y << ", " << target.z << ")");
        const Quat q = LookRotation(target);
        EXPECT_TRUE(IsUnit(q));
        // Forward alone leaves the roll about it open, so the checks on right and up below are
        // needed to pin the whole rotation.
        EXPECT_TRUE(VecNear(Rotate(q, kVecForward), Normalized(target)));
        // No roll: right stays level and up keeps pointing skywards.
        EXPECT_NEAR(Rotate(q, kVecRight).y, 0, 1e-5f);
        EXPECT_GT(Rotate(q, kVecUp).y, 0);
    }
    EXPECT_TRUE(SameRotation(LookRotation(kVecRight), Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(LookRotation(Vec3{0, -1, 1}), Euler(45, 0, 0)));
    EXPECT_TRUE(SameRotation(LookRotation(Vec3{-1, 1, 0}), Euler(-45, 270, 0)));
}

TEST(Rotation, LookRotationHonoursACustomUp) {
    const Quat q = LookRotation(kVecForward, kVecRight);
    EXPECT_TRUE(VecNear(Rotate(q, kVecForward), kVecForward));
    EXPECT_TRUE(VecNear(Rotate(q, kVecUp), kVecRight));
    EXPECT_TRUE(SameRotation(q, Euler(0, 0, -90)));

    // An up that is not perpendicular is made so, never bending forward.
    const Quat tilted = LookRotation(kVecRight, Vec3{0.5f, 1, 0.2f});
    EXPECT_TRUE(VecNear(Rotate(tilted, kVecForward), kVecRight));
    // The part of up along forward, 0.5 on X, is removed, leaving (0, 1, 0.2) before normalising.
    EXPECT_TRUE(VecNear(Rotate(tilted, kVecUp), Normalized(Vec3{0, 1, 0.2f})));
}

TEST(Rotation, LookRotationHandlesDegenerateInput) {
    EXPECT_TRUE(SameRotation(LookRotation(Vec3{0}), kQuatIdentity));
    EXPECT_TRUE(SameRotation(LookRotation(Vec3{0}, Vec3{0}), kQuatIdentity));
    // Forward lies along the usual up here, so their cross product is zero and gives no right
    // axis. The roll is then open, and the loop checks only unit length and direction.
    for (const Vec3 forward : {kVecUp, kDown, Vec3{0, 5, 0}}) {
        const Quat q = LookRotation(forward);
        EXPECT_TRUE(IsUnit(q));
        EXPECT_TRUE(VecNear(Rotate(q, kVecForward), Normalized(forward)));
    }
    // Straight down is a plain pitch, so the camera keeps facing the way it was.
    EXPECT_TRUE(SameRotation(LookRotation(kDown), Euler(90, 0, 0)));
    const Quat noUp = LookRotation(kVecRight, Vec3{0});
    EXPECT_TRUE(IsUnit(noUp));
    EXPECT_TRUE(VecNear(Rotate(noUp, kVecForward), kVecRight));
    const Quat backUp = LookRotation(kBack, kVecForward);
    EXPECT_TRUE(VecNear(Rotate(backUp, kVecForward), kBack));
}

TEST(Rotation, FromToRotationTakesTheShortestTurn) {
    struct Case {
        Vec3 from, to;
    };
    // Opposite pairs have no single shortest turn, as any axis square to them will do, and their
    // cross product is zero. Lengths differ in several rows because only direction counts.
    const Case cases[] = {
        {kVecForward, kVecRight}, {kVecUp, Vec3{1, 1, 0}}, {Vec3{3, -1, 2}, Vec3{-1, 4, 0.5f}},
        {kVecRight, kLeft},       {kVecForward, kBack},    {kVecUp, kDown},
        {Vec3{1, 2, 3}, Vec3{-2, -4, -6}}, {kVecRight, Vec3{2, 0, 0}},
        // Nearly opposite: the turn axis must still come out right.
        {kVecRight, Vec3{-1, 2e-3f, 0}},   {Vec3{0, 0.6f, 0.8f}, Vec3{0.001f, -0.6f, -0.8f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from (" << c.from.x << ", " << c.from.y << ", " << c.from.z << ") to ("
                                          << c.to.x << ", " << c.to.y << ", " << c.to.z << ")");
        const Quat q = FromToRotation(c.from, c.to);
        EXPECT_TRUE(IsUnit(q));
        EXPECT_TRUE(VecNear(Rotate(q, Normalized(c.from)), Normalized(c.to)));
        // Carrying from onto to is not enough, since extra spin about to would pass the check
        // above. The shortest turn is the one whose own angle equals the angle between the
        // vectors.
        EXPECT_NEAR(QuatAngle(kQuatIdentity, q), Angle(c.from, c.to), 1e-2f);
    }
    // A half turn from a level direction turns about up, like a U-turn.
    EXPECT_TRUE(SameRotation(FromToRotation(kVecForward, kBack), Euler(0, 180, 0)));
    EXPECT_TRUE(SameRotation(FromToRotation(Vec3{0}, kVecUp), kQuatIdentity));
}

TEST(Rotation, QuatAngleIgnoresTheQuaternionSign) {
    struct Case {
        Quat a, b;
        float expected;
    };
    const Quat yaw90 = Euler(0, 90, 0);
    // q and -q are the same rotation, so yaw90 against its negation must read 0. Yaw 10 to 350 is
    // 20 through zero, not 340. In the 0.01 row, cos(0.005 degrees) rounds to 1 in float, so an
    // acos of the dot product would give 0 and fail.
    const Case cases[] = {
        {kQuatIdentity, yaw90, 90},
        {Euler(0, 10, 0), Euler(0, 350, 0), 20},
        {yaw90, -yaw90, 0},
        {kQuatIdentity, Euler(0, 0, 180), 180},
        {Euler(30, 0, 0), Euler(30, 0, 0) * Euler(0, 0, 0.01f), 0.01f},
        {Euler(10, 20, 30), Euler(10, 20, 30) * AngleAxis(77, Vec3{1, 2, 3}), 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "expected " << c.expected);
        EXPECT_NEAR(QuatAngle(c.a, c.b), c.expected, 2e-3f);
    }
}

TEST(Rotation, SlerpInterpolatesTheShortWayWithAClampedFactor) {
    const Quat a = Euler(0, 10, 0);
    const Quat b = Euler(0, 350, 0);
    // Halfway from 10 to 350 is 0 by the short way and 180 by the long one; negating b must not
    // switch to the long way.
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), kQuatIdentity));
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), kQuatIdentity));
    EXPECT_TRUE(SameRotation(Slerp(kQuatIdentity, Euler(0, 90, 0), 0.25f), Euler(0, 22.5f, 0)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 2), b));
    EXPECT_TRUE(SameRotation(Slerp(a, b, -1), a));
    EXPECT_TRUE(SameRotation(Slerp(a, a, 0.3f), a));
    EXPECT_TRUE(IsUnit(Slerp(Euler(10, 20, 30), Euler(-50, 100, 5), 0.37f)));
    // Ends 0.001 degrees apart make the sine that slerp usually divides by almost zero; the result
    // must still have unit length.
    EXPECT_TRUE(IsUnit(Slerp(a, Euler(0, 10.001f, 0), 0.5f)));
}

TEST(Rotation, RotateTowardsStepsByAtMostMaxDegrees) {
    const Quat target = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(RotateTowards(kQuatIdentity, target, 30), Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(RotateTowards(kQuatIdentity, target, 200), target));
    EXPECT_TRUE(SameRotation(RotateTowards(kQuatIdentity, target, 0), kQuatIdentity));
    // No angle is left to cover here, so a step share worked out as 5 / 0 must not reach the
    // result.
    EXPECT_TRUE(SameRotation(RotateTowards(target, target, 5), target));
    const Quat from = Euler(40, -20, 10);
    EXPECT_NEAR(QuatAngle(from, RotateTowards(from, target, 12)), 12, 1e-2f);
}

TEST(Rotation, InverseUndoesARotation) {
    const Quat q = Euler(25, -140, 70);
    const Vec3 v{1, -2, 3};
    EXPECT_TRUE(VecNear(Rotate(Inverse(q), Rotate(q, v)), v, 1e-5f));
    EXPECT_TRUE(SameRotation(q * Inverse(q), kQuatIdentity));
}

TEST(Rotation, TrsScalesThenRotatesThenTranslates) {
    const Vec3 position{10, 0, -5};
    const Mat4 m = TRS(position, Euler(0, 90, 0), Vec3{1, 1, 3});
    // (0, 0, 1) is stretched to (0, 0, 3), yawed to (3, 0, 0), then moved.
    const Vec4 point = m * Vec4{0, 0, 1, 1};
    // Yawing before scaling would turn the point to (1, 0, 0), which a stretch along Z leaves
    // alone, so the 3 on X proves the order.
    EXPECT_TRUE(VecNear(Vec3{point}, position + Vec3{3, 0, 0}));
    // With w at 0 the vector is a direction, and the translation must not touch it.
    const Vec4 direction = m * Vec4{0, 1, 0, 0};
    EXPECT_TRUE(VecNear(Vec3{direction}, kVecUp));
    EXPECT_TRUE(VecNear(Vec3{TRS(Vec3{0}, kQuatIdentity, Vec3{1}) * Vec4{4, 5, 6, 1}}, Vec3{4, 5, 6}));
}

}  // namespace
}  // namespace engine
