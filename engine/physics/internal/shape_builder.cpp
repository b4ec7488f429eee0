/*
 * Turns a ShapeDesc into a Bullet shape, together with its offset, its volume for solid shapes,
 * and the data the shape points into. BuildShape clears the result, sets the offset and picks a
 * branch by kind: boxes, spheres and capsules are made on the spot, while meshes pass CheckMesh
 * before going to a hull or a triangle mesh. Terrain checks its own data and replaces the offset.
 * Bullet keeps raw pointers to triangle arrays, edge maps and heights, so these travel in
 * BuiltShape beside the shape and must live as long as it does.
 */
#include "engine/physics/internal/shape_builder.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/terrain_collider.h"

namespace engine::physics_internal {
namespace {

constexpr float kMinExtent = 1e-4f;  // m: thinner shapes are widened to this
constexpr float kBoxMargin = 0.04f;  // m: the back end's usual rounding of box edges
constexpr float kHullMargin = 0.01f;  // m: hulls grow by their margin, so keep it small
constexpr float kPi = std::numbers::pi_v<float>;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

std::string Where(const Collider& c) { return std::string(c.TypeName()) + " on '" + c.gameObject().name + "'"; }

// Uses the vertices alone; the triangle indices play no part. The scale keeps its sign, so a
// mirrored object gets a mirrored hull.
bool BuildHull(const PhysicsMesh& mesh, Vec3 scale, BuiltShape& out) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update for each point, so recalcLocalAabb has to run once
    // after the loop.
    for (const Vec3& v : mesh.vertices) hull->addPoint(ToBt(v * scale), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(kHullMargin);
    btVector3 lo, hi;
    hull->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 extent = hi - lo;
    // This is the volume of the axis-aligned bounds, not of the hull itself, which fills at most
    // that much.
    out.volume = extent.x() * extent.y() * extent.z();
    out.shape = std::move(hull);
    return true;
}

bool CheckMesh(const Collider& c, const PhysicsMesh* mesh, std::string& error) {
    if (mesh == nullptr) {
        error = Where(c) + " has no mesh; set one with SetSharedMesh";
        return false;
    }
    const std::string name = "mesh '" + mesh->name + "'";
    if (mesh->vertices.empty()) {
        error = Where(c) + ": " + name + " has no vertices";
        return false;
    }
    // Zero passes the remainder test, hence the separate check for empty; 10 indices leave a
    // remainder of 1 and are refused.
    if (mesh->indices.size() % 3 != 0 || mesh->indices.empty()) {
        error = Where(c) + ": " + name + " has " + std::to_string(mesh->indices.size()) + " indices; three per triangle are expected";
        return false;
    }
    // Bullet follows indices into the vertex array without a range check, so each is compared
    // here: with 8 vertices, 7 is the highest accepted.
    for (std::size_t i = 0; i < mesh->indices.size(); ++i)
        if (mesh->indices[i] >= mesh->vertices.size()) {
            error = Where(c) + ": " + name + " index " + std::to_string(i) + " is " + std::to_string(mesh->indices[i]) + " but there are only " +
                    std::to_string(mesh->vertices.size()) + " vertices";
            return false;
        }
    return true;
}

bool BuildTriangleMesh(const PhysicsMesh& mesh, Vec3 scale, BuiltShape& out) {
    // Nothing is copied: the array points into the mesh's own vectors, which must neither be freed
    // nor reallocated while the shape exists. The casts only satisfy Bullet's non-const interface.
    auto array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh.indices.size() / 3), reinterpret_cast<int*>(const_cast<uint32_t*>(mesh.indices.data())),
        static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(mesh.vertices.size()),
        reinterpret_cast<btScalar*>(const_cast<Vec3*>(mesh.vertices.data())), static_cast<int>(sizeof(Vec3)));
    const bool unscaled = scale == Vec3(1, 1, 1);
    auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, unscaled);
    if (!unscaled) shape->setLocalScaling(ToBt(scale));  // builds the tree at this scale
    auto edges = std::make_unique<btTriangleInfoMap>();
    // Edge angles are measured on the scaled triangles, so this follows the scaling. The shape
    // keeps a raw pointer to the map.
    btGenerateInternalEdgeInfo(shape.get(), edges.get());
    out.mesh = std::move(array);
    out.edges = std::move(edges);
    out.shape = std::move(shape);
    return true;
}

// The extents come from the terrain data alone; the collider's scale is not applied.
bool BuildTerrain(const Collider& c, const TerrainData* data, BuiltShape& out, std::string& error) {
    if (data == nullptr) {
        error = Where(c) + " has no terrain data; set terrainData or add a Terrain with data to the object";
        return false;
    }
    const int n = data->heightmapResolution();
    if (n < 2) {
        error = Where(c) + ": terrain data '" + data->name + "' has no height map (resolution " + std::to_string(n) + ")";
        return false;
    }
    const Vec3 size = data->size();
    // Bullet reads this buffer in place, so it must not be resized once the shape is made.
    out.heights.resize(data->normalizedHeights().size());
    std::transform(data->normalizedHeights().begin(), data->normalizedHeights().end(), out.heights.begin(),
                   [&](float h) { return h * size.y; });
    const auto [lo, hi] = std::minmax_element(out.heights.begin(), out.heights.end());
    const float minHeight = *lo;
    const float maxHeight = *hi;
    auto shape = std::make_unique<btHeightfieldTerrainShape>(n, n, out.heights.data(), minHeight, maxHeight, 1, false);
    // Samples lie one unit apart before scaling, and n samples span n - 1 cells: 513 samples over
    // 1024 m give 2 m per cell. Y stays at 1 because the heights are already in metres.
    shape->setLocalScaling(btVector3(size.x / static_cast<float>(n - 1), 1, size.z / static_cast<float>(n - 1)));
    // Height bounds per block of cells, so that a ray skips the blocks it passes above
    // (a racer's sensor rays nearly always do) instead of testing their every triangle.
    shape->buildAccelerator();
    auto edges = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(shape.get(), edges.get());
    out.edges = std::move(edges);
    // The height field centres itself on its bounds, heights included.
    out.offset.setOrigin(btVector3(size.x * 0.5f, 0.5f * (minHeight + maxHeight), size.z * 0.5f));
    out.worldAligned = true;
    out.shape = std::move(shape);
    return true;
}

}  // namespace

bool BuildShape(const ShapeDesc& d, const Collider& collider, bool onDynamicBody, BuiltShape& out, std::string& error) {
    out = BuiltShape{};
    // Box, sphere and capsule sizes need positive factors; the mesh branches take the signed
    // d.scale instead.
    const Vec3 scale = Abs(d.scale);
    // The sign matters here: a centre at x = 1 under a scale of -2 moves to x = -2.
    out.offset.setOrigin(ToBt(d.center * d.scale));
    switch (d.kind) {
        // No shape is wanted, so false comes back with error left as the caller passed it.
        case ShapeKind::None:
            return false;
        case ShapeKind::Box: {
            // The minimum applies to half extents, so a box of zero height ends up 0.0002 m thick.
            const Vec3 half = glm::max(Abs(d.size) * scale * 0.5f, Vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The margin lies inside the box and must stay well below its thinnest half extent: a
            // half extent of 0.05 m gives 0.01 m, and from 0.2 m upwards the usual margin applies.
            box->setMargin(std::min(kBoxMargin, 0.2f * std::min({half.x, half.y, half.z})));
            out.volume = 8 * half.x * half.y * half.z;
            out.shape = std::move(box);
            return true;
        }
        case ShapeKind::Sphere: {
            // A sphere cannot stretch unevenly, so the largest factor wins: radius 0.5 under scale
            // (1, 2, 3) becomes 1.5.
            const float r = std::max(std::fabs(d.radius) * std::max({scale.x, scale.y, scale.z}), kMinExtent);
            out.shape = std::make_unique<btSphereShape>(r);
            out.volume = 4.0f / 3.0f * kPi * r * r * r;
            return true;
        }
        case ShapeKind::Capsule: {
            // Clamping keeps the scale lookups in range; the remainders below then pick the other
            // two axes, such as Z and X for Y.
            const int axis = std::clamp(d.direction, 0, 2);
            const float along = scale[axis];
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float r = std::max(std::fabs(d.radius) * across, kMinExtent);
            // Bullet's capsule height leaves out the round caps: height 2 with radius 0.5 gives a
            // cylinder of 1. A height below the diameter gives 0, which is a sphere.
            const float cylinder = std::max(std::fabs(d.height) * along - 2 * r, 0.0f);
            if (axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1) out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            out.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
            return true;
        }
        case ShapeKind::ConvexMesh:
        case ShapeKind::TriangleMesh: {
            if (!CheckMesh(collider, d.mesh, error)) return false;
            // The cast is unchecked, so both mesh kinds may only be described by a MeshCollider.
            const auto& mc = static_cast<const MeshCollider&>(collider);
            out.keepAlive = mc.sharedMesh();
            // This case still succeeds, with a warning, and tests the body's kind before the
            // triangle path is reached.
            if (d.kind == ShapeKind::TriangleMesh && onDynamicBody) {
                Log::Warning(Where(collider) + ": a non-convex mesh cannot move with a dynamic body; its convex hull is used (set convex)");
                return BuildHull(*d.mesh, d.scale, out);
            }
            if (d.kind == ShapeKind::ConvexMesh) return BuildHull(*d.mesh, d.scale, out);
            return BuildTriangleMesh(*d.mesh, d.scale, out);
        }
        case ShapeKind::Terrain: {
            const auto& tc = static_cast<const TerrainCollider&>(collider);
            out.keepAlive = tc.sharedData();
            return BuildTerrain(collider, d.terrain, out, error);
        }
    }
    return false;
}

}  // namespace engine::physics_internal
