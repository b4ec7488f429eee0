#pragma once
// XboxControllerInput: the game controller's bindings of the player's controls. Every
// entry is a name in the project's input configuration (content/input.json): "axis"
// entries are read as analogue values, "button" entries as buttons.

#include <string>

#include "engine/core/reflect.h"

namespace Velrun {

struct XboxControllerInput {
    std::string verticalAxis = "RT";                    // axis: throttle 0..1
    std::string negativeVerticalAxis = "LT";            // axis: brake 0..1
    std::string horizontalAxis = "LeftAnalogHorizontal";  // axis: steering -1..1
    std::string handbrakeButton = "B";
    std::string nitroButton = "A";
    std::string respawnButton = "Y";
    std::string pauseButton = "Start";
    std::string switchCamera = "Back";
    std::string cameraLookLEFT = "LB";
    std::string cameraLookRIGHT = "RB";
    std::string cameraLookBACK = "RightAnalogueClick";
    std::string orbitYaxis = "RightAnalogVertical";    // axis: look-around pitch
    std::string orbitXaxis = "RightAnalogHorizontal";  // axis: look-around yaw

    void Reflect(engine::FieldVisitor& v) {
        engine::Field(v, "verticalAxis", verticalAxis);
        engine::Field(v, "negativeVerticalAxis", negativeVerticalAxis);
        engine::Field(v, "horizontalAxis", horizontalAxis);
        engine::Field(v, "handbrakeButton", handbrakeButton);
        engine::Field(v, "nitroButton", nitroButton);
        engine::Field(v, "respawnButton", respawnButton);
        engine::Field(v, "pauseButton", pauseButton);
        engine::Field(v, "switchCamera", switchCamera);
        engine::Field(v, "cameraLookLEFT", cameraLookLEFT);
        engine::Field(v, "cameraLookRIGHT", cameraLookRIGHT);
        engine::Field(v, "cameraLookBACK", cameraLookBACK);
        engine::Field(v, "orbitYaxis", orbitYaxis);
        engine::Field(v, "orbitXaxis", orbitXaxis);
    }
};

}  // namespace Velrun
