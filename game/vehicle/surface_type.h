#pragma once
// SurfaceType: how a wheel surface treats the wheels rolling over it.

#include <array>
#include <string_view>

namespace Velrun {

// OffRoad surfaces throw up particles, skid sound and marks under any wheel that carries
// a skid audio source and moves faster than 5 m/s, skidding or not.
enum class SurfaceType { OnRoad = 0, OffRoad = 1 };
constexpr auto EnumNames(SurfaceType) { return std::to_array<std::string_view>({"OnRoad", "OffRoad"}); }

}  // namespace Velrun
