#pragma once
// Internal to engine/render: once per frame, turns the live particles of every
// particle system in the world's scenes into one mesh per system: four vertices per
// particle holding its world centre, its corner offset (in normal.xy) and its colour,
// expanded into camera-facing squares when drawn. Meshes are kept from frame to frame
// so that their storage is reused.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/types.h"
#include "engine/render/mesh.h"

namespace engine {

class Material;
class ParticleSystem;

class ParticleBatcher {
public:
    struct Batch {
        ObjectId system;
        uint64_t serial = 0;  // the system's creation order
        std::unique_ptr<Mesh> mesh;
        std::shared_ptr<const Material> material;
        int layer = 0;
        Vec3 centre{0};  // the system's world position, for sorting
        bool drawn = false;  // has particles this frame
        uint64_t seenFrame = 0;
    };

    // Rebuilds the meshes unless they were built for this frame already.
    static void Prepare(uint64_t frame);
    static const std::vector<Batch>& Batches();
};

}  // namespace engine
