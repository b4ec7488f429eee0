#include "engine/math/rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/mathf.h"
#include "engine/math/vector_math.h"

namespace engine {

namespace {

// Below this |sin(pitch)| the yaw and roll terms are too small to read apart
// (pitch within about 0.06° of ±90).
constexpr double kGimbalSine = 1.0 - 5e-7;

// Shorter vectors have no usable direction (the same limit as Normalized).
constexpr double kMinDirection = 1e-5;

float WrapDegrees(double degrees) {
    // fmod returns a value below the modulus as it is, exactly: the angles read back from
    // a rotation (asin, atan2) always are, so the call is spared for them.
    double wrapped = std::fabs(degrees) < 360.0 ? degrees : std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    const float result = static_cast<float>(wrapped);
    // A value a hair below 360 rounds to 360 in float.
    return result >= 360.0f ? 0.0f : result;
}

// A rotation as ToEuler reads it: normalised in double, with the sine of its pitch.
struct EulerBasis {
    double w, x, y, z;
    double sinPitch;
};

// False for the zero quaternion, which has no angles.
bool BasisOf(Quat rotation, EulerBasis& b) {
    double w = rotation.w, x = rotation.x, y = rotation.y, z = rotation.z;
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    if (norm == 0.0) return false;
    w /= norm, x /= norm, y /= norm, z /= norm;
    // Matrix of yaw * pitch * roll: row 1, column 2 is -sin(pitch); yaw comes from
    // row 0 and 2 of column 2, roll from row 1 of columns 0 and 1.
    b = {w, x, y, z, std::clamp(2.0 * (w * x - y * z), -1.0, 1.0)};
    return true;
}

bool GimbalLocked(const EulerBasis& b) { return !(std::fabs(b.sinPitch) < kGimbalSine); }

// Radians. In gimbal lock yaw and roll turn about the same axis: yaw takes it all.
double YawOf(const EulerBasis& b) {
    const double w = b.w, x = b.x, y = b.y, z = b.z;
    if (!GimbalLocked(b)) return std::atan2(2.0 * (x * z + w * y), 1.0 - 2.0 * (x * x + y * y));
    return std::atan2(-2.0 * (x * z - w * y), 1.0 - 2.0 * (y * y + z * z));
}

constexpr double kToDegrees = 180.0 / std::numbers::pi;

}  // namespace

Quat AngleAxis(float degrees, Vec3 axis) {
    // An axis of length exactly 1 (the world axes, which most callers turn about) is its
    // own unit vector: Normalized would divide it by √1 = 1.
    const Vec3 unit = SqrMagnitude(axis) == 1.0f ? axis : Normalized(axis);
    if (unit == Vec3{0.0f}) return kQuatIdentity;
    // No turn (Euler's unused axes): cos 0 is 1 and sin ±0 is ±0, exactly what the
    // trigonometry would give, signs of zero included.
    if (degrees == 0.0f) return Quat{1.0f, unit * degrees};
    return glm::angleAxis(degrees * Mathf::Deg2Rad, unit);
}

Quat Euler(float pitch, float yaw, float roll) {
    return AngleAxis(yaw, kVecUp) * AngleAxis(pitch, kVecRight) * AngleAxis(roll, kVecForward);
}

Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vec3 ToEuler(Quat rotation) {
    EulerBasis b;
    if (!BasisOf(rotation, b)) return Vec3{0.0f};
    const double w = b.w, x = b.x, z = b.z;
    double pitch, roll;
    if (!GimbalLocked(b)) {
        pitch = std::asin(b.sinPitch);
        roll = std::atan2(2.0 * (x * b.y + w * z), 1.0 - 2.0 * (x * x + z * z));
    } else {
        pitch = std::copysign(std::numbers::pi / 2.0, b.sinPitch);
        roll = 0.0;
    }
    return {WrapDegrees(pitch * kToDegrees), WrapDegrees(YawOf(b) * kToDegrees), WrapDegrees(roll * kToDegrees)};
}

float EulerYaw(Quat rotation) {
    EulerBasis b;
    if (!BasisOf(rotation, b)) return 0.0f;
    return WrapDegrees(YawOf(b) * kToDegrees);
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    // Worked in double: near opposite directions the result hangs on the small sum
    // of the two, which float normalisation alone would drown in rounding noise.
    const glm::dvec3 a{from}, b{to};
    const double lengthA = glm::length(a), lengthB = glm::length(b);
    if (lengthA < kMinDirection || lengthB < kMinDirection) return kQuatIdentity;
    const glm::dvec3 unitA = a / lengthA;
    const glm::dvec3 sum = unitA + b / lengthB;
    const double sumLength = glm::length(sum);
    if (sumLength < 1e-12) {
        // Exactly opposite: any perpendicular axis does; up makes level turns U-turns.
        Vec3 axis = Normalized(ProjectOnPlane(kVecUp, from));
        if (axis == Vec3{0.0f}) axis = Normalized(ProjectOnPlane(kVecRight, from));
        return Quat{0.0f, axis.x, axis.y, axis.z};
    }
    // With h the half-way direction, (a · h, a × h) is (cos θ/2, sin θ/2 · axis).
    const glm::dvec3 half = sum / sumLength;
    const glm::dvec3 c = glm::cross(unitA, half);
    return glm::normalize(Quat{static_cast<float>(glm::dot(unitA, half)), static_cast<float>(c.x),
                               static_cast<float>(c.y), static_cast<float>(c.z)});
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = Normalized(forward);
    if (f == Vec3{0.0f}) return kQuatIdentity;
    const Vec3 right = Normalized(Cross(up, f));
    if (right == Vec3{0.0f}) return FromToRotation(kVecForward, f);
    const Vec3 trueUp = Cross(f, right);
    // Columns are where +X, +Y, +Z go; right × up == forward makes it a proper rotation.
    return glm::normalize(glm::quat_cast(glm::mat3{right, trueUp, f}));
}

float QuatAngle(Quat a, Quat b) {
    const Quat delta = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
    const float sinHalf = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    // |w|: q and -q are the same rotation.
    return 2.0f * std::atan2(sinHalf, std::fabs(delta.w)) * Mathf::Rad2Deg;
}

Quat Slerp(Quat a, Quat b, float t) {
    t = Mathf::Clamp01(t);
    float cosine = glm::dot(a, b);
    if (cosine < 0.0f) {
        b = -b;
        cosine = -cosine;
    }
    // Nearly equal: sin θ is too small to divide by, and a straight blend is exact enough.
    if (cosine > 0.9995f) return glm::normalize(a * (1.0f - t) + b * t);
    const float theta = std::acos(cosine);
    const float sinTheta = std::sin(theta);
    return glm::normalize(a * (std::sin((1.0f - t) * theta) / sinTheta) + b * (std::sin(t * theta) / sinTheta));
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = QuatAngle(from, to);
    if (angle <= maxDegrees || angle == 0.0f) return to;
    return Slerp(from, to, maxDegrees / angle);
}

Quat Inverse(Quat rotation) { return glm::inverse(rotation); }

Vec3 Rotate(Quat rotation, Vec3 v) { return rotation * v; }

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
    return glm::scale(glm::translate(Mat4{1.0f}, position) * glm::mat4_cast(rotation), scale);
}

}  // namespace engine
