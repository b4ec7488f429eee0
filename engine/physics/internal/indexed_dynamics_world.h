#pragma once
// Engine-internal: the back end's dynamics world with the engine's query index beside
// it, so that every ray cast on the world (the engine's own, the wheels') finds it.

#include <btBulletDynamicsCommon.h>

#include "engine/physics/internal/static_mesh_index.h"

namespace engine::physics_internal {

class IndexedDynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    StaticMeshIndex staticMeshes;
};

}  // namespace engine::physics_internal
