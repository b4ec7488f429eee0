#pragma once
// CameraManager: the race scene's switch between its three main cameras (starting
// grid, player, cinematic). Each activation enables one of them, disables the others
// and carries the scene's single audio listener, which the manager creates, to it. The
// minimap camera is shown exactly while the race is running. The manager never moves
// a camera: the player and cinematic cameras place themselves.

#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/behaviour.h"
#include "engine/render/camera.h"

namespace Velrun {

class CameraManager : public engine::Behaviour {
    ENGINE_COMPONENT(CameraManager)
public:
    static inline engine::Handle<CameraManager> instance;

    // Starting grid, player, cinematic, each once and only when set; built at creation.
    std::vector<engine::Handle<engine::Camera>> cameraList;
    engine::Handle<engine::AudioListener> audioListener;  // the scene's only listener
    engine::Handle<engine::Camera> startingGridCamera;    // optional
    engine::Handle<engine::Camera> playerCamera;          // carries the PlayerCamera
    engine::Handle<engine::Camera> cinematicCamera;       // carries the replay camera
    engine::Handle<engine::Camera> minimapCamera;         // optional; never in cameraList

    void Reflect(engine::FieldVisitor& v) override {
        engine::Field(v, "startingGridCamera", startingGridCamera);
        engine::Field(v, "playerCamera", playerCamera);
        engine::Field(v, "cinematicCamera", cinematicCamera);
        engine::Field(v, "minimapCamera", minimapCamera);
    }

    void Awake() override;
    void Update() override;

    // Each enables its camera, disables the other listed ones and moves the listener
    // there; an unset camera changes nothing.
    void ActivateStartingGridCamera();
    void ActivatePlayerCamera();
    void ActivateCinematicCamera();
    // The replay screen's camera control: cinematic → player camera in its last view →
    // each of the vehicle's viewpoints → cinematic again.
    void SwicthBetweenReplayCameras();
    // Puts the listener exactly at parent (local zero position, no local rotation).
    void SetAudioListerParent(engine::Transform& parent);

    void AddCamerasToCameraList();
    void CreateAudioListener();

private:
    void Activate(const engine::Camera* target);
};

}  // namespace Velrun
