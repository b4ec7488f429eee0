// Car_Controller, physics step: the anti-roll bars and the yaw torque that helps a
// powered car into a bend.

#include "engine/physics/wheel_hit.h"
#include "game/vehicle/car_controller.h"

namespace Velrun {
namespace {

// Suspension travel of a wheel: 0 fully compressed, 1 fully extended (and in the air).
float Travel(const engine::WheelCollider& wheel, bool& grounded) {
    engine::WheelHit hit;
    grounded = wheel.GetGroundHit(hit);
    if (!grounded) return 1;
    const float below = -wheel.transform().InverseTransformPoint(hit.point).y;
    return (below - wheel.radius) / wheel.suspensionDistance;
}

}  // namespace

int Car_Controller::AntiRollBar(engine::Rigidbody& body, const engine::WheelCollider& left, const engine::WheelCollider& right,
                                float stiffness) {
    bool leftGrounded = false;
    bool rightGrounded = false;
    const float leftTravel = Travel(left, leftGrounded);
    const float rightTravel = Travel(right, rightGrounded);
    const float force = (leftTravel - rightTravel) * stiffness;
    if (leftGrounded) body.AddForceAtPosition(left.transform().up() * -force, left.transform().position());
    if (rightGrounded) body.AddForceAtPosition(right.transform().up() * force, right.transform().position());
    return (leftGrounded ? 1 : 0) + (rightGrounded ? 1 : 0);
}

void Car_Controller::AntiRollBars() {
    AntiRollBar(*rigid, Wheel(0), Wheel(1), antiRollAmount);
    const int rearGrounded = AntiRollBar(*rigid, Wheel(2), Wheel(3), antiRollAmount);
    if (rearGrounded == 2 && currentSpeed > kYawTorqueMinSpeed)
        rigid->AddRelativeTorque({0, steerInput * motorInput * kYawTorque, 0});
}

}  // namespace Velrun
