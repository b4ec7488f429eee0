#pragma once
// TrackMesh: one generated mesh of a track (road, kerbs, a run-off surface or the
// barriers) with the physic material its collider gets, or a drawn-only piece of
// dressing (the road markings, the start gantry) with none. Pure data: the scene step
// hands it to a mesh renderer (and a mesh collider) unchanged.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/types.h"

namespace Velrun {

struct TrackMesh {
    enum class Role { Road, Kerb, Verge, Barrier, Marking, Gantry };

    std::string name;            // object name in the scene: "Road", "Kerbs", "Verge Grass", "Barriers", "Road Markings"
    Role role = Role::Road;
    std::string physicMaterial;  // "Asphalt" on-road; "Grass" or "Dirt" off-road; "Barrier" for walls; empty for dressing
    bool onRoad = false;         // the surface counts as road for wheel effects

    std::vector<engine::Vec3> positions;  // world, m
    std::vector<engine::Vec3> normals;    // unit, per vertex
    std::vector<engine::Vec2> uvs;        // u across, v along the road in texture repeats
    std::vector<engine::Color> colors;    // per vertex
    // Triangles, three indices each, wound so that Cross(b - a, c - a) points out of the
    // visible face (clockwise seen from the front in this left-handed world).
    std::vector<std::uint32_t> indices;

    std::uint32_t AddVertex(engine::Vec3 position, engine::Vec3 normal, engine::Vec2 uv, engine::Color color);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Two triangles over a quad whose corners run a, b, c, d clockwise seen from the front.
    void AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    std::size_t triangleCount() const { return indices.size() / 3; }
};

}  // namespace Velrun
