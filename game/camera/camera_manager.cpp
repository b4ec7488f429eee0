/*
 * Builds the list of switchable cameras and the one audio listener in Awake, then serves
 * activation requests from them. Activate walks cameraList, enabling the requested camera, hanging
 * the listener under it and disabling the rest. The replay control goes by which camera is enabled
 * at that moment and leaves the stepping through viewpoints to PlayerCamera, which calls back here
 * when it has gone round them during a replay. Update deals solely with the minimap, following the
 * race state.
 */
#include "game/camera/camera_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/math/types.h"
#include "game/camera/player_camera.h"
#include "game/race/race_manager.h"

namespace Velrun {

void CameraManager::Awake() {
    instance = this;
    CreateAudioListener();
    AddCamerasToCameraList();
}

void CameraManager::CreateAudioListener() {
    engine::Scene& scene = gameObject().scene();
    engine::AudioListener& own = scene.CreateGameObject("AudioListener").AddComponent<engine::AudioListener>();
    audioListener = own;
    std::vector<engine::AudioListener*> listeners;
    scene.FindObjectsOfType<engine::AudioListener>(listeners, true);
    for (engine::AudioListener* other : listeners) {
        // The search can turn up the listener just created, which must survive.
        if (other == &own) continue;
        // Destruction waits for the end of the frame; until then the other must not be
        // the one heard.
        other->SetEnabled(false);
        scene.Destroy(*other);
    }
}

void CameraManager::AddCamerasToCameraList() {
    for (const engine::Handle<engine::Camera>& camera : {startingGridCamera, playerCamera, cinematicCamera}) {
        if (!camera) continue;
        // One camera may fill two roles; it still gets a single entry.
        if (std::find(cameraList.begin(), cameraList.end(), camera) != cameraList.end()) continue;
        cameraList.push_back(camera);
    }
}

void CameraManager::Update() {
    engine::Camera* minimap = minimapCamera.Get();
    const RaceManager* race = RaceManager::instance.Get();
    if (minimap == nullptr || race == nullptr) return;
    minimap->SetEnabled(race->_raceState == RaceManager::RaceState::Racing);
}

void CameraManager::ActivateStartingGridCamera() { Activate(startingGridCamera.Get()); }
void CameraManager::ActivatePlayerCamera() { Activate(playerCamera.Get()); }
void CameraManager::ActivateCinematicCamera() { Activate(cinematicCamera.Get()); }

// With a null target no entry matches and the second test stops the disabling, so the current view
// and listener stay as they are.
void CameraManager::Activate(const engine::Camera* target) {
    for (const engine::Handle<engine::Camera>& entry : cameraList) {
        engine::Camera* camera = entry.Get();
        if (camera == nullptr) continue;
        if (camera == target) {
            camera->SetEnabled(true);
            SetAudioListerParent(camera->transform());
        } else if (target != nullptr) {
            camera->SetEnabled(false);
        }
    }
}

void CameraManager::SetAudioListerParent(engine::Transform& parent) {
    engine::AudioListener* listener = audioListener.Get();
    if (listener == nullptr) return;
    engine::Transform& t = listener->transform();
    t.SetParent(&parent, false);
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalRotation(engine::kQuatIdentity);
}

void CameraManager::SwicthBetweenReplayCameras() {
    const engine::Camera* cinematic = cinematicCamera.Get();
    engine::Camera* player = playerCamera.Get();
    if (cinematic != nullptr && cinematic->enabled()) {
        ActivatePlayerCamera();
    } else if (player != nullptr && player->enabled()) {
        // From the last viewpoint this step puts the player camera back in chase view and, while a
        // replay plays, enables the cinematic one.
        if (PlayerCamera* view = player->GetComponent<PlayerCamera>()) view->SwitchCameras();
    }
}

}  // namespace Velrun
