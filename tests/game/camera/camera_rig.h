#pragma once
// The race scene's cameras for tests: a starting-grid, a player and a cinematic camera
// under one object with the CameraManager that switches between them, set before the
// manager wakes.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "game/camera/camera_manager.h"

namespace Velrun::test {

inline CameraManager& AddCameraRig(engine::Scene& scene) {
    engine::GameObject& rig = scene.CreateGameObject("Cameras");
    rig.SetActive(false);  // the fields are set before the manager wakes
    auto camera = [&](const char* name) -> engine::Camera& {
        return scene.CreateGameObject(name, &rig.transform()).AddComponent<engine::Camera>();
    };
    CameraManager& manager = rig.AddComponent<CameraManager>();
    manager.startingGridCamera = camera("Starting Grid Camera");
    manager.playerCamera = camera("Player Camera");
    manager.cinematicCamera = camera("Cinematic Camera");
    rig.SetActive(true);
    return manager;
}

// "StartingGrid", "Player" or "Cinematic" for the one enabled main camera; the names
// of all enabled ones joined by '+' when more than one is, "" when none is.
inline std::string EnabledCamera(const CameraManager& manager) {
    std::string out;
    auto add = [&](const engine::Handle<engine::Camera>& camera, const char* name) {
        if (camera && camera->enabled()) out += (out.empty() ? "" : "+") + std::string(name);
    };
    add(manager.startingGridCamera, "StartingGrid");
    add(manager.playerCamera, "Player");
    add(manager.cinematicCamera, "Cinematic");
    return out;
}

}  // namespace Velrun::test
