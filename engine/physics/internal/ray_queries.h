#pragma once
// Engine-internal: ray casts with the engine's filtering rules. A ray sees a collider
// when the collider's layer is in the mask, it is not a trigger (unless asked), it is
// not part of an ignored body, and the ray does not start inside it. Mesh back faces
// are never hit.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/internal/records.h"

namespace engine {
class Rigidbody;
}

namespace engine::physics_internal {

struct RayFilter {
    uint32_t layerMask = 0xFFFFFFFFu;
    bool hitTriggers = false;
    const BodyRecord* ignoreBody = nullptr;
};

struct RayHit {
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
    float fraction = 1;  // of the ray's length
    ColliderRecord* collider = nullptr;
    int triangleIndex = -1;
};

struct RaySegment {
    btVector3 from;
    btVector3 to;
};

// The nearest hit on the segment from → to; false when nothing is hit.
bool CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter, RayHit& hit);
// The nearest hit of each segment (found[k] and hits[k] for segments[k]), the very hits
// CastRay gives them one at a time; the world's objects are sorted out once for the lot,
// which pays for a few segments that lie close together (a racer's sensors). found and
// hits are at least as long as segments. lookThrough, if given and in the world, is
// ignored as filter.ignoreBody is.
void CastRays(btCollisionWorld& world, std::span<const RaySegment> segments, const RayFilter& filter, std::span<bool> found,
              std::span<RayHit> hits, const Rigidbody* lookThrough = nullptr);
// Every hit on the segment, nearest first, appended to out.
void CastRayAll(btCollisionWorld& world, const btVector3& from, const btVector3& to, const RayFilter& filter,
                std::vector<RayHit>& out);

}  // namespace engine::physics_internal
