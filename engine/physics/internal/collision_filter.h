#pragma once
// Engine-internal: which pairs of collision objects the back end may test, and the
// per-contact hooks (layer filtering of compound children, surface materials, the fix
// for bumps on internal triangle edges).
//
// A pair is tested when at least one side moves, the two do not belong to the same
// body, something could come of it (a dynamic body is involved, or a trigger) and
// their layers collide in the project's matrix.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>

namespace engine::physics_internal {

using LayerMatrix = std::array<uint32_t, 32>;

// Whether any layer in bitsA collides with any layer in bitsB.
bool LayersCollide(const LayerMatrix& matrix, uint32_t bitsA, uint32_t bitsB);

class CollisionFilter final : public btOverlapFilterCallback {
public:
    explicit CollisionFilter(const LayerMatrix& matrix) : matrix_(matrix) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

    // Installs the back end's global contact hooks; the same for every world.
    static void InstallContactHooks();

private:
    const LayerMatrix& matrix_;
};

}  // namespace engine::physics_internal
