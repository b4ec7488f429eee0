/*
 * Follows the player's vehicle with one of three views, chosen by cameraMode and index together.
 * Update looks for the vehicle until it has one and then gathers its viewpoints; SwitchCameras and
 * CycleCameraPositions move index through that list; LateUpdate poses the camera for the current
 * view. The chase view smooths from the camera's own last pose, while the other two copy a
 * viewpoint's pose, first person adding the x and y offsets.
 */
#include "game/camera/player_camera.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/render/camera.h"
#include "game/camera/camera_manager.h"
#include "game/camera/child_camera_position.h"
#include "game/replay/replay_manager.h"

namespace Velrun {

namespace {

// The first-person view's offset drifts back to centre at this rate (1/s) once the
// look-around axes have rested for kAutoSnapDelay seconds.
constexpr float kAutoSnapRate = 2.5f;
constexpr float kAutoSnapDelay = 1;

// An inactive node cuts off its whole subtree, and a node is added before its children are
// visited, which gives the stepping order.
void CollectViewpoints(engine::Transform& node, std::vector<engine::Handle<engine::Transform>>& out) {
    if (!node.gameObject().activeInHierarchy()) return;
    if (node.GetComponent<ChildCameraPosition>() != nullptr) out.emplace_back(node);
    for (engine::Transform* child : node.children()) CollectViewpoints(*child, out);
}

}  // namespace

void PlayerCamera::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "cameraMode", cameraMode);
    engine::Field(v, "rigid", rigid);
    engine::Field(v, "target", target);
    engine::Field(v, "distance", distance);
    engine::Field(v, "height", height);
    engine::Field(v, "lookAtHeight", lookAtHeight);
    engine::Field(v, "heightDamping", heightDamping);
    engine::Field(v, "rotationDamping", rotationDamping);
    engine::Field(v, "distanceZoomSpeed", distanceZoomSpeed);
    engine::Field(v, "distanceMultiplier", distanceMultiplier);
    engine::Field(v, "distanceBasedOnVelocity", distanceBasedOnVelocity);
    engine::Field(v, "currentDistance", currentDistance);
    engine::Field(v, "wantedRotationAngle", wantedRotationAngle);
    engine::Field(v, "wantedHeight", wantedHeight);
    engine::Field(v, "currentRotationAngle", currentRotationAngle);
    engine::Field(v, "currentHeight", currentHeight);
    engine::Field(v, "currentRotation", currentRotation);
    engine::Field(v, "wantedPosition", wantedPosition);
    engine::Field(v, "velocityDir", velocityDir);
    engine::Field(v, "lookLeft", lookLeft);
    engine::Field(v, "lookRight", lookRight);
    engine::Field(v, "lookBack", lookBack);
    engine::Field(v, "xSpeed", xSpeed);
    engine::Field(v, "ySpeed", ySpeed);
    engine::Field(v, "yMinLimit", yMinLimit);
    engine::Field(v, "yMaxLimit", yMaxLimit);
    engine::Field(v, "xMinLimit", xMinLimit);
    engine::Field(v, "xMaxLimit", xMaxLimit);
    engine::Field(v, "x", x);
    engine::Field(v, "y", y);
    engine::Field(v, "allowOrbit", allowOrbit);
    engine::Field(v, "autoSnapRotation", autoSnapRotation);
    engine::Field(v, "orbitX", orbitX);
    engine::Field(v, "orbitY", orbitY);
    engine::Field(v, "autoSnapTimer", autoSnapTimer);
    engine::Field(v, "fixedCamPosition", fixedCamPosition);
    engine::Field(v, "index", index);
}

// Both fields are reflected and so can carry stored values; the list has to start empty because
// GetFixedCameraPositions appends.
void PlayerCamera::Awake() {
    index = -1;
    fixedCamPosition.clear();
}

void PlayerCamera::Start() {
    index = -1;
    if (engine::Camera* camera = GetComponent<engine::Camera>()) camera->depth = -1;
}

void PlayerCamera::Update() {
    if (target) return;
    engine::GameObject* player = engine::FindWithTag("Player");
    if (player == nullptr) return;
    target = player->transform();
    rigid = player->GetComponent<engine::Rigidbody>();
    GetFixedCameraPositions();
}

void PlayerCamera::GetFixedCameraPositions() {
    if (engine::Transform* followed = target.Get()) CollectViewpoints(*followed, fixedCamPosition);
}

void PlayerCamera::SwitchCameras() {
    ++index;
    CycleCameraPositions();
}

// With three viewpoints, presses take index from -1 to 0, 1 and 2; the next makes it 3, which is
// past the end and returns it to -1. With none, the first press already gives 0 >= 0 and the chase
// view stays.
void PlayerCamera::CycleCameraPositions() {
    const int count = static_cast<int>(fixedCamPosition.size());
    if (index >= count) {
        cameraMode = CameraMode::Chase;
        index = -1;
        // index is already -1 here, so when the player camera is next activated it starts from the
        // chase view.
        const ReplayManager* replay = ReplayManager::instance.Get();
        if (replay != nullptr && replay->replayState == ReplayManager::ReplayState::Playing)
            if (CameraManager* cameras = CameraManager::instance.Get()) cameras->ActivateCinematicCamera();
        return;
    }
    if (index < 0) {  // only reachable by writing index by hand: keep the chase view
        cameraMode = CameraMode::Chase;
        index = -1;
        return;
    }
    const engine::Transform* viewpoint = fixedCamPosition[static_cast<std::size_t>(index)].Get();
    // A viewpoint whose node or marker is gone counts as Fixed; for a missing node
    // CurrentViewpoint then returns null and LateUpdate leaves the camera where it is.
    const ChildCameraPosition* marker = viewpoint ? viewpoint->GetComponent<ChildCameraPosition>() : nullptr;
    cameraMode = marker != nullptr && marker->mode == CameraMode::FirstPerson ? CameraMode::FirstPerson : CameraMode::Fixed;
}

void PlayerCamera::LateUpdate() {
    engine::Transform* followed = target.Get();
    if (followed == nullptr) return;
    const float dt = engine::Time::deltaTime();
    switch (cameraMode) {
        case CameraMode::Chase: ChaseView(*followed, dt); break;
        case CameraMode::Fixed:
            if (const engine::Transform* viewpoint = CurrentViewpoint()) FixedView(*viewpoint);
            break;
        case CameraMode::FirstPerson:
            if (const engine::Transform* viewpoint = CurrentViewpoint()) FirstPersonView(*viewpoint, dt);
            break;
    }
}

engine::Transform* PlayerCamera::CurrentViewpoint() const {
    if (index < 0 || index >= static_cast<int>(fixedCamPosition.size())) return nullptr;
    return fixedCamPosition[static_cast<std::size_t>(index)].Get();
}

// Turns and rises from the camera's actual pose towards the wanted heading and height, then steps
// back from the target along the new heading. Starting from the transform means that heading and
// height glide over after a switch from another view; the distance is carried in currentDistance
// instead.
void PlayerCamera::ChaseView(engine::Transform& followed, float dt) {
    engine::Transform& self = transform();
    const engine::Vec3 targetPosition = followed.position();
    const float targetHeading = followed.eulerAngles().y;

    wantedHeight = targetPosition.y + height;
    currentHeight = self.position().y;
    currentRotationAngle = self.eulerAngles().y;
    // While a look flag is held, the angle set at the end of the previous frame stands; with all
    // released the camera turns back to the vehicle's heading.
    if (!lookLeft && !lookRight && !lookBack) wantedRotationAngle = targetHeading;
    // The factor is the share of the remaining gap closed this frame: at dt 0.02 and damping 2.5
    // it is 0.05, so a gap of 40 degrees shrinks by 2.
    currentRotationAngle = engine::Mathf::LerpAngle(currentRotationAngle, wantedRotationAngle, dt * rotationDamping);
    currentHeight = engine::Mathf::Lerp(currentHeight, wantedHeight, heightDamping * dt);

    const engine::Rigidbody* body = rigid.Get();
    const engine::Vec3 velocity = body != nullptr ? body->velocity() : engine::Vec3{0, 0, 0};
    float wantedDistance = distance;
    // At 20 m/s the defaults give 5 + 20 * 0.05 = 6 m; without a body the speed counts as zero.
    if (distanceBasedOnVelocity) wantedDistance += engine::Magnitude(velocity) * distanceMultiplier;
    currentDistance = engine::Mathf::Lerp(currentDistance, wantedDistance, distanceZoomSpeed * dt);

    currentRotation = engine::Euler(0, currentRotationAngle, 0);
    velocityDir = followed.InverseTransformDirection(velocity);

    // A later flag overrides an earlier one; the camera turns there from the next frame.
    if (lookLeft) wantedRotationAngle = targetHeading - 90;
    if (lookRight) wantedRotationAngle = targetHeading + 90;
    if (lookBack) wantedRotationAngle = targetHeading + 180;

    wantedPosition = {targetPosition.x, currentHeight, targetPosition.z};
    // currentRotation holds the heading only, so the step back is horizontal and currentHeight is
    // kept.
    self.SetPosition(wantedPosition - engine::Rotate(currentRotation, engine::kVecForward) * currentDistance);
    self.LookAt(targetPosition + engine::Vec3{0, lookAtHeight, 0}, engine::kVecUp);
}

void PlayerCamera::FixedView(const engine::Transform& viewpoint) {
    transform().SetPositionAndRotation(viewpoint.position(), viewpoint.rotation());
}

void PlayerCamera::FirstPersonView(const engine::Transform& viewpoint, float dt) {
    if (allowOrbit) {
        x += orbitX * xSpeed * dt;
        y -= orbitY * ySpeed * dt;
    }
    if (orbitX == 0 && orbitY == 0) {
        autoSnapTimer += dt;
        if (autoSnapTimer >= kAutoSnapDelay && autoSnapRotation) {
            x = engine::Mathf::Lerp(x, 0, dt * kAutoSnapRate);
            y = engine::Mathf::Lerp(y, 0, dt * kAutoSnapRate);
        }
    } else {
        autoSnapTimer = 0;
    }
    // The clamped values are stored, so pushing against a limit builds up nothing: from x = 60, an
    // axis of -1 for 0.1 s at speed 100 gives 50 at once.
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    x = ClampAngle(x, xMinLimit, xMaxLimit);
    transform().SetPositionAndRotation(viewpoint.position(), viewpoint.rotation() * engine::Euler(y, x, 0));
}

// With limits -60..60, 370 wraps to 10 and passes, while 350 is not wrapped and is cut to 60.
float PlayerCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return engine::Mathf::Clamp(angle, min, max);
}

}  // namespace Velrun
