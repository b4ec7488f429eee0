#pragma once
// CameraManager: keeps one of the scene's main cameras (starting grid, player,
// cinematic) enabled and carries the audio listener along. Stand-in until the Cameras
// and rendering issue: it remembers which camera was asked for and logs the requests in
// order.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace Velrun {

class CameraManager : public engine::Behaviour {
    ENGINE_COMPONENT(CameraManager)
public:
    static inline engine::Handle<CameraManager> instance;

    std::string activeCamera;          // "StartingGrid", "Player", "Cinematic"; empty before any request
    std::vector<std::string> calls;    // activation requests, in order

    void Awake() override { instance = this; }

    void ActivateStartingGridCamera() { Activate("StartingGrid", "ActivateStartingGridCamera"); }
    void ActivatePlayerCamera() { Activate("Player", "ActivatePlayerCamera"); }
    void ActivateCinematicCamera() { Activate("Cinematic", "ActivateCinematicCamera"); }

private:
    void Activate(const char* camera, const char* call) {
        activeCamera = camera;
        calls.emplace_back(call);
    }
};

}  // namespace Velrun
