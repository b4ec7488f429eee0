#include "game/race/track/surface_mesh_builder.h"

#include <cmath>

#include "game/race/track/track_limits.h"

namespace Velrun {
namespace {

constexpr float kRoadTextureLength = 10.0f;  // m of road per texture repeat
constexpr float kVergeTextureSize = 4.0f;    // m per repeat, both ways
constexpr engine::Color kAsphalt{0.32f, 0.32f, 0.34f, 1};
constexpr engine::Color kKerbRed{0.78f, 0.12f, 0.10f, 1};
constexpr engine::Color kKerbWhite{0.92f, 0.92f, 0.90f, 1};
constexpr engine::Color kGrass{0.30f, 0.52f, 0.22f, 1};
constexpr engine::Color kDirt{0.55f, 0.43f, 0.29f, 1};

engine::Color SurfaceColor(const std::string& surface) { return surface == "Dirt" ? kDirt : kGrass; }

TrackMesh MakeMesh(std::string name, TrackMesh::Role role, std::string material, bool onRoad) {
    TrackMesh m;
    m.name = std::move(name);
    m.role = role;
    m.physicMaterial = std::move(material);
    m.onRoad = onRoad;
    return m;
}

// A strip quad between samples i and i + 1 over lateral offsets [from, to] (from < to),
// with its own four vertices so that per-quad colours stay crisp.
void AddStripQuad(TrackMesh& mesh, const CentreSample& a, const CentreSample& b, float fromA, float toA, float fromB,
                  float toB, engine::Color color, float uScale, float vScale) {
    const auto v = [&](const CentreSample& s, float lateral) {
        return mesh.AddVertex(s.At(lateral), s.up, {lateral / uScale, s.distance / vScale}, color);
    };
    const std::uint32_t al = v(a, fromA), ar = v(a, toA), br = v(b, toB), bl = v(b, fromB);
    // Seen from above, left-to-right then forward-to-back runs clockwise: al, bl, br, ar.
    mesh.AddQuad(al, bl, br, ar);
}

const std::string& RunoffSurface(const TrackLayout& layout, int sample, int side) {
    return layout.OutsideOfSharpBend(sample, side) ? layout.description.surfaces.bendRunoff : layout.description.surfaces.verge;
}

}  // namespace

void BuildSurfaceMeshes(const TrackLayout& layout, TrackModel& model) {
    using namespace TrackLimits;
    const CentreLine& line = layout.line;
    const TrackSurfaces& surfaces = layout.description.surfaces;
    const int n = line.count();

    TrackMesh road = MakeMesh("Road", TrackMesh::Role::Road, surfaces.road, true);
    // Rings of three vertices; ring n repeats ring 0 one lap further on, so the texture
    // runs on across the line while the surface stays closed.
    for (int k = 0; k <= n; ++k) {
        CentreSample s = line.sample(k);
        if (k == n) s.distance = line.length();
        const float hw = s.halfWidth();
        const float v = s.distance / kRoadTextureLength;
        road.AddVertex(s.At(-hw), s.up, {0, v}, kAsphalt);
        road.AddVertex(s.At(0), s.up, {0.5f, v}, kAsphalt);
        road.AddVertex(s.At(hw), s.up, {1, v}, kAsphalt);
    }
    for (int k = 0; k < n; ++k) {
        const auto a = static_cast<std::uint32_t>(3 * k), b = a + 3;
        road.AddQuad(a, b, b + 1, a + 1);
        road.AddQuad(a + 1, b + 1, b + 2, a + 2);
    }

    TrackMesh kerbs = MakeMesh("Kerbs", TrackMesh::Role::Kerb, surfaces.road, true);
    std::vector<TrackMesh> verges;
    auto vergeMesh = [&](const std::string& surface) -> TrackMesh& {
        for (TrackMesh& m : verges)
            if (m.physicMaterial == surface) return m;
        verges.push_back(MakeMesh("Verge " + surface, TrackMesh::Role::Verge, surface, false));
        return verges.back();
    };
    vergeMesh(surfaces.verge);
    vergeMesh(surfaces.bendRunoff);

    for (int k = 0; k < n; ++k) {
        const CentreSample& a = line.sample(k);
        CentreSample b = line.sample(k + 1);
        if (k + 1 == n) b.distance = line.length();  // the last quad continues the texture instead of rewinding it
        const engine::Color kerb = k % 2 == 0 ? kKerbRed : kKerbWhite;  // one sample (2 m) per stripe
        const float ha = a.halfWidth(), hb = b.halfWidth();
        AddStripQuad(kerbs, a, b, -ha - kKerbWidth, -ha, -hb - kKerbWidth, -hb, kerb, kKerbWidth, 2 * line.step());
        AddStripQuad(kerbs, a, b, ha, ha + kKerbWidth, hb, hb + kKerbWidth, kerb, kKerbWidth, 2 * line.step());

        for (int side : {-1, 1}) {
            const std::string& surface = RunoffSurface(layout, k, side);
            const float innerA = ha + kKerbWidth, innerB = hb + kKerbWidth;
            const float outerA = std::fabs(layout.OuterEdge(k, side)), outerB = std::fabs(layout.OuterEdge(k + 1, side));
            TrackMesh& mesh = vergeMesh(surface);
            if (side < 0)
                AddStripQuad(mesh, a, b, -outerA, -innerA, -outerB, -innerB, SurfaceColor(surface), kVergeTextureSize, kVergeTextureSize);
            else
                AddStripQuad(mesh, a, b, innerA, outerA, innerB, outerB, SurfaceColor(surface), kVergeTextureSize, kVergeTextureSize);
        }
    }

    model.meshes.push_back(std::move(road));
    model.meshes.push_back(std::move(kerbs));
    for (TrackMesh& m : verges)
        if (!m.indices.empty()) model.meshes.push_back(std::move(m));
}

}  // namespace Velrun
