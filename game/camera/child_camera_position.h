#pragma once
// ChildCameraPosition: marks a node of a vehicle model as one of the player camera's
// viewpoints. The node's world position and rotation are the camera's pose there; the
// vehicle lists its viewpoints in hierarchy order (depth first, parent before children),
// which is the order the camera button steps through them.

#include "engine/core/component.h"
#include "game/camera/player_camera.h"

namespace Velrun {

class ChildCameraPosition : public engine::Component {
    ENGINE_COMPONENT(ChildCameraPosition)
public:
    // FirstPerson lets the player look around from here; any other value is rigid.
    PlayerCamera::CameraMode mode = PlayerCamera::CameraMode::Fixed;

    void Reflect(engine::FieldVisitor& v) override { engine::Field(v, "mode", mode); }
};

}  // namespace Velrun
