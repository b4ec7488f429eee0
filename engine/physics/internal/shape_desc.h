#pragma once
// Engine-internal: the collision shape a collider asks for, in plain values so that the
// physics world can notice a change by comparing two of them. No back-end types here.

#include <cstdint>

#include "engine/math/types.h"

namespace engine {
struct PhysicsMesh;
class TerrainData;
}  // namespace engine

namespace engine::physics_internal {

enum class ShapeKind { None, Box, Sphere, Capsule, ConvexMesh, TriangleMesh, Terrain };

struct ShapeDesc {
    ShapeKind kind = ShapeKind::None;
    Vec3 center{0, 0, 0};  // m, collider object's local frame, before scale
    Vec3 size{1, 1, 1};    // m, box edge lengths before scale
    float radius = 0.5f;   // m, sphere and capsule
    float height = 2.0f;   // m, capsule end to end
    int direction = 1;     // capsule axis: 0 = X, 1 = Y, 2 = Z
    const PhysicsMesh* mesh = nullptr;
    const TerrainData* terrain = nullptr;
    uint64_t terrainVersion = 0;
    Vec3 scale{1, 1, 1};  // the object's world scale

    friend bool operator==(const ShapeDesc&, const ShapeDesc&) = default;
};

}  // namespace engine::physics_internal
