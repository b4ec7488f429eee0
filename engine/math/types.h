#pragma once
// Vector, quaternion and colour types of the engine. World axes: +X right, +Y up,
// +Z forward, left-handed; metres, seconds, kilograms; angles in degrees unless a
// name says radians.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kVecRight{1, 0, 0};
inline constexpr Vec3 kVecUp{0, 1, 0};
inline constexpr Vec3 kVecForward{0, 0, 1};
inline const Quat kQuatIdentity{1, 0, 0, 0};  // glm order: w, x, y, z

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine
