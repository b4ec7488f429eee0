#pragma once
// KeyboardInput: the keyboard's bindings of the player's controls. Axis names refer to
// the project's input configuration (content/input.json); keys are read directly.

#include <string>

#include "engine/core/reflect.h"
#include "engine/input/key_code.h"

namespace Velrun {

struct KeyboardInput {
    std::string verticalAxis = "Vertical";      // up throttles, down brakes (-1..1)
    std::string horizontalAxis = "Horizontal";  // steering (-1..1)
    std::string handbrakeAxis = "Jump";         // 0..1
    engine::KeyCode nitroKey = engine::KeyCode::LeftShift;
    engine::KeyCode respawnKey = engine::KeyCode::Return;
    engine::KeyCode pauseKey = engine::KeyCode::Escape;
    engine::KeyCode switchCamera = engine::KeyCode::V;
    engine::KeyCode cameraLookLEFT = engine::KeyCode::Q;
    engine::KeyCode cameraLookRIGHT = engine::KeyCode::E;
    engine::KeyCode cameraLookBACK = engine::KeyCode::C;
    std::string orbitYaxis = "Mouse Y";  // look-around pitch
    std::string orbitXaxis = "Mouse X";  // look-around yaw

    // Keys are stored by their input.json names ("LeftShift").
    void Reflect(engine::FieldVisitor& v);
};

}  // namespace Velrun
