#pragma once
// PlayerCamera: the chase, fixed and first-person views of the player's vehicle.
// Stand-in until the Cameras and rendering issue: it holds the look and orbit requests
// the player's input writes and counts viewpoint switches; it moves no camera.

#include "engine/core/behaviour.h"
#include "engine/math/types.h"

namespace Velrun {

class PlayerCamera : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerCamera)
public:
    bool lookLeft = false;
    bool lookRight = false;
    bool lookBack = false;
    float orbitX = 0;                   // orbit input, horizontal
    float orbitY = 0;                   // orbit input, vertical
    engine::Vec3 velocityDir{0, 0, 0};  // the target's velocity in its own axes, m/s
    int switchCount = 0;                // SwitchCameras calls

    // Steps to the next viewpoint.
    void SwitchCameras() { ++switchCount; }
};

}  // namespace Velrun
