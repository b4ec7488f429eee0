#include "engine/render/particle_batcher.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/render/particle_system_renderer.h"

namespace engine {
namespace {

struct State {
    uint64_t frame = 0;
    std::vector<ParticleBatcher::Batch> batches;
    std::vector<ParticleSystem*> systems;
    std::vector<Vec3> positions, offsets;
    std::vector<Color32> colors;
    std::vector<Vec2> uvs;
    std::vector<int> triangles;
};

State& S() {
    static auto* state = new State;
    return *state;
}

Color Scale(Color c, Color m) { return {c.r * m.r, c.g * m.g, c.b * m.b, c.a * m.a}; }
Color Mix(Color a, Color b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t}; }

void Fill(ParticleBatcher::Batch& batch, const ParticleSystem& system) {
    State& s = S();
    ParticleSystemRenderer::OverLifetime look;
    batch.material = nullptr;
    if (const auto* r = system.GetComponent<ParticleSystemRenderer>()) {
        look = r->overLifetime;
        if (r->material()) batch.material = r->material();
    }
    if (batch.material == nullptr) batch.material = ParticleSystemRenderer::DefaultMaterial();
    batch.layer = system.gameObject().layer();
    batch.centre = system.transform().position();

    const auto particles = system.particles();
    s.positions.clear();
    s.offsets.clear();
    s.colors.clear();
    s.uvs.clear();
    s.triangles.clear();
    static constexpr Vec2 kCorners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    static constexpr Vec2 kUvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const Particle& p : particles) {
        const float age = p.startLifetime > 0 ? std::clamp(1.0f - p.remainingLifetime / p.startLifetime, 0.0f, 1.0f) : 0.0f;
        const Color32 colour = ToColor32(Scale(p.color, Mix(look.startColorMultiplier, look.endColorMultiplier, age)));
        const float half = 0.5f * p.size * (look.startSizeMultiplier + (look.endSizeMultiplier - look.startSizeMultiplier) * age);
        const Vec3 centre = system.WorldPosition(p);
        const int base = static_cast<int>(s.positions.size());
        for (int c = 0; c < 4; ++c) {
            s.positions.push_back(centre);
            s.offsets.push_back(Vec3(kCorners[c] * half, 0));
            s.colors.push_back(colour);
            s.uvs.push_back(kUvs[c]);
        }
        // The corners run clockwise as the camera sees them.
        s.triangles.insert(s.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Mesh& mesh = *batch.mesh;
    mesh.SetVertices(s.positions);
    mesh.SetNormals(s.offsets);
    mesh.SetColors(s.colors);
    mesh.SetUVs(s.uvs);
    mesh.SetTriangles(s.triangles);
    batch.drawn = !particles.empty();
}

}  // namespace

void ParticleBatcher::Prepare(uint64_t frame) {
    State& s = S();
    if (s.frame == frame) return;
    s.frame = frame;
    s.systems.clear();
    if (World* world = World::Current()) {
        world->activeScene().FindObjectsOfType(s.systems);
        world->persistentScene().FindObjectsOfType(s.systems);
    }
    for (ParticleSystem* system : s.systems) {
        if (!system->isActiveAndEnabled()) continue;
        auto it = std::find_if(s.batches.begin(), s.batches.end(), [&](const Batch& b) { return b.system == system->Id(); });
        if (it == s.batches.end()) {
            Batch b;
            b.system = system->Id();
            b.serial = system->Serial();
            b.mesh = std::make_unique<Mesh>(system->gameObject().name + " particles");
            b.mesh->MarkDynamic();
            s.batches.push_back(std::move(b));
            it = s.batches.end() - 1;
        }
        it->seenFrame = frame;
        Fill(*it, *system);
    }
    std::erase_if(s.batches, [&](const Batch& b) { return b.seenFrame != frame; });
}

const std::vector<ParticleBatcher::Batch>& ParticleBatcher::Batches() { return S().batches; }

}  // namespace engine
