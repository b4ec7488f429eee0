#pragma once
// PhysicsMesh: triangle data for mesh colliders. Three indices per triangle; a
// triangle's front face is the side from which its corners run clockwise (the
// renderer's convention), and ray casts ignore back faces. A mesh in use by a collider
// must not change: assign a new one instead.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"

namespace engine {

struct PhysicsMesh {
    static constexpr std::string_view kAssetType = "PhysicsMesh";

    std::string name;
    std::vector<Vec3> vertices;     // m, in the collider object's local frame
    std::vector<uint32_t> indices;  // three per triangle
};

}  // namespace engine
