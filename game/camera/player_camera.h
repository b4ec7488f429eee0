#pragma once
// PlayerCamera: the player camera's three views of the player's vehicle (the object
// tagged "Player", picked up on the first frame in which one exists): a smoothed chase
// view behind it, rigid viewpoints fixed to it, and first-person viewpoints from which
// the player can look around. The viewpoints are the vehicle's ChildCameraPosition
// nodes; the camera button steps through them and back to the chase view. The player's
// input writes the look flags and orbit axes every frame.
//
// The camera places itself in LateUpdate, after the vehicle's final pose of the frame.
// Every smoothing step uses the scaled frame time, so the chase and first-person views
// hold still while the game is paused; the fixed view still follows the vehicle.

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/types.h"
#include "engine/physics/rigidbody.h"

namespace Velrun {

class PlayerCamera : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerCamera)
public:
    enum class CameraMode { Chase = 0, Fixed = 1, FirstPerson = 2 };
    friend constexpr auto EnumNames(CameraMode) { return std::to_array<std::string_view>({"Chase", "Fixed", "FirstPerson"}); }

    // Chase exactly when index is -1; otherwise the mode of viewpoint index's marker.
    CameraMode cameraMode = CameraMode::Chase;
    engine::Handle<engine::Rigidbody> rigid;  // the target's body, for its speed
    engine::Handle<engine::Transform> target;  // the vehicle followed

    // Chase view. Distances m, heights m above the target's origin, damping rates 1/s.
    float distance = 5;                 // behind the target at standstill
    float height = 1.5f;
    float lookAtHeight = 0.5f;          // the view aims this far above the target
    float heightDamping = 5;
    float rotationDamping = 2.5f;
    float distanceZoomSpeed = 5;
    float distanceMultiplier = 0.05f;   // m of extra distance per m/s of target speed
    bool distanceBasedOnVelocity = true;
    float currentDistance = 0;          // smoothed; starts at the target and pulls back
    float wantedRotationAngle = 0;      // heading turned towards, degrees
    float wantedHeight = 0;             // world height risen or sunk towards, m
    float currentRotationAngle = 0;     // smoothed heading, degrees
    float currentHeight = 0;            // smoothed world height, m
    engine::Quat currentRotation = engine::kQuatIdentity;  // heading only
    engine::Vec3 wantedPosition{0, 0, 0};  // above the target before pulling back, m
    engine::Vec3 velocityDir{0, 0, 0};     // the target's velocity in its own axes, m/s

    // Written by the player's input every frame.
    bool lookLeft = false;
    bool lookRight = false;
    bool lookBack = false;

    // First-person look-around, degrees; speeds in degrees per second per unit of axis.
    float xSpeed = 100;
    float ySpeed = 100;
    float yMinLimit = -20;
    float yMaxLimit = 30;
    float xMinLimit = -60;
    float xMaxLimit = 60;
    float x = 0;                        // yaw offset
    float y = 0;                        // pitch offset
    bool allowOrbit = true;
    bool autoSnapRotation = true;       // drift back to centre once the axes rest
    float orbitX = 0;                   // yaw axis, written by the input
    float orbitY = 0;                   // pitch axis, written by the input
    float autoSnapTimer = 0;            // s since either axis was last non-zero

    std::vector<engine::Handle<engine::Transform>> fixedCamPosition;  // the target's viewpoints
    int index = -1;                     // into fixedCamPosition; -1 is the chase view

    void Reflect(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // Next viewpoint: index += 1, then CycleCameraPositions().
    void SwitchCameras();
    // Applies index: past the last viewpoint back to the chase view (handing over to the
    // cinematic camera while a replay plays), otherwise the viewpoint's mode.
    void CycleCameraPositions();
    // Appends the target's active ChildCameraPosition nodes, depth first.
    void GetFixedCameraPositions();
    // Wraps angle once (below -360 up, then above 360 down) and clamps it to min..max.
    static float ClampAngle(float angle, float min, float max);

private:
    void ChaseView(engine::Transform& followed, float dt);
    void FixedView(const engine::Transform& viewpoint);
    void FirstPersonView(const engine::Transform& viewpoint, float dt);
    engine::Transform* CurrentViewpoint() const;
};

}  // namespace Velrun
