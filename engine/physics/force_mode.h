#pragma once
// How Rigidbody::AddForce and its relatives read their vector.

#include <array>
#include <string_view>

namespace engine {

enum class ForceMode {
    Force,          // N (torque N·m), spread over the fixed step, scaled by mass
    Acceleration,   // m/s² (rad/s²), spread over the fixed step, ignoring mass
    Impulse,        // N·s (N·m·s), at once, scaled by mass
    VelocityChange  // m/s (rad/s), at once, ignoring mass
};
constexpr auto EnumNames(ForceMode) { return std::to_array<std::string_view>({"Force", "Acceleration", "Impulse", "VelocityChange"}); }

}  // namespace engine
