// The AI driver's set-up, difficulty and path following: what the racer aims for, how
// fast it wants to go there, and the inputs that get it there.

#include "game/control/opponent_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/math/vector_math.h"
#include "engine/physics/rigidbody.h"
#include "game/race/progress_tracker.h"
#include "game/race/statistics.h"
#include "game/standins/vehicle_physics_car.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun {
namespace {

// 180 / π: std::atan2 returns radians, while targetAngle and steerSensitivity work in degrees.
constexpr float kRadToDeg = 57.29578f;
constexpr float kRandomValueRange = 100;  // randomValue spreads the racers' noise rows over 0..100

}  // namespace

// Visits the tuning values, the links and the working state under their member names. The
// RuntimeOnly members are left out; Awake looks up the body and the progress tracker itself.
void OpponentControl::Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "difficulty", difficulty);
    engine::Field(v, "accelerationSensitivity", accelerationSensitivity);
    engine::Field(v, "accelerationWander", accelerationWander);
    engine::Field(v, "accelerationFluctationRate", accelerationFluctationRate);
    engine::Field(v, "brakeSensitivity", brakeSensitivity);
    engine::Field(v, "steerSensitivity", steerSensitivity);
    engine::Field(v, "avoidanceSensitivity", avoidanceSensitivity);
    engine::Field(v, "maxWanderDistance", maxWanderDistance);
    engine::Field(v, "wanderRate", wanderRate);
    engine::Field(v, "cautionSpeed", cautionSpeed);
    engine::Field(v, "overtakeStrength", overtakeStrength);
    engine::Field(v, "nitroProbability", nitroProbability);
    engine::Field(v, "cautionAngle", cautionAngle);
    engine::Field(v, "cautionAmount", cautionAmount);
    engine::Field(v, "maxOvertakeTime", maxOvertakeTime);
    engine::Field(v, "randomBehaviour", randomBehaviour);
    engine::Field(v, "forwardDistance", forwardDistance);
    engine::Field(v, "forwardLateralDistance", forwardLateralDistance);
    engine::Field(v, "sidewayDistance", sidewayDistance);
    engine::Field(v, "angleDistance", angleDistance);
    engine::Field(v, "sensorHeight", sensorHeight);
    engine::Field(v, "respawnTime", respawnTime);
    engine::Field(v, "stats", stats);
    engine::Field(v, "bike_controller", bike_controller);
    engine::Field(v, "car_controller", car_controller);
    engine::Field(v, "package_controller", package_controller);
    engine::Field(v, "aiState", aiState);
    engine::Field(v, "target", target);
    engine::Field(v, "overtakeTarget", overtakeTarget);
    engine::Field(v, "offsetTargetPos", offsetTargetPos);
    engine::Field(v, "steerVector", steerVector);
    engine::Field(v, "newSteer", newSteer);
    engine::Field(v, "avoidanceSteer", avoidanceSteer);
    engine::Field(v, "avoidOffset", avoidOffset);
    engine::Field(v, "randomValue", randomValue);
    engine::Field(v, "requiredSpeed", requiredSpeed);
    engine::Field(v, "aproachingAngle", aproachingAngle);
    engine::Field(v, "spinningAngle", spinningAngle);
    engine::Field(v, "cautionRequired", cautionRequired);
    engine::Field(v, "throttleSensitvity", throttleSensitvity);
    engine::Field(v, "throttle", throttle);
    engine::Field(v, "targetAngle", targetAngle);
    engine::Field(v, "stuckTimer", stuckTimer);
    engine::Field(v, "reverseTimer", reverseTimer);
    engine::Field(v, "topSpeed", topSpeed);
    engine::Field(v, "currentSpeed", currentSpeed);
    engine::Field(v, "brakeSpeed", brakeSpeed);
    engine::Field(v, "overtakeCounter", overtakeCounter);
    engine::Field(v, "overtakeNow", overtakeNow);
    engine::Field(v, "reverse", reverse);
    engine::Field(v, "somethingFront", somethingFront);
    engine::Field(v, "somethingLeft", somethingLeft);
    engine::Field(v, "somethingRight", somethingRight);
    engine::Field(v, "brakezone", brakezone);
}

void OpponentControl::Awake() {
    stats = GetComponent<Statistics>();
    bike_controller = GetComponent<Motorbike_Controller>();
    car_controller = GetComponent<Car_Controller>();
    package_controller = GetComponent<VehiclePhysicsCar>();
    *body_ = GetComponent<engine::Rigidbody>();
    *progress_ = GetComponent<ProgressTracker>();
    // Set before the first physics step, so the package car already counts as driven from outside
    // when WriteInputs first reaches it.
    if (VehiclePhysicsCar* packageCar = package_controller.Get()) packageCar->externalController = true;
    // Serves as the second noise coordinate in NavigateAI, so racers with equal rates still wander
    // and vary their throttle differently.
    randomValue = engine::GlobalRandom().Value() * kRandomValueRange;
}

void OpponentControl::Start() {
    SetDifficulty(difficulty);
    RandomizeAIBehaviour();
}

// The order matters: CheckIfStuck starts reversing only when somethingFront is set, and Sensors
// has just worked that flag out for this frame.
void OpponentControl::Update() {
    Sensors();
    CheckIfStuck();
}

// ReadVehicleSpeed dereferences stats unchecked, hence the guard. It runs first because NavigateAI
// builds the required speed and throttle from topSpeed and currentSpeed. The avoidance steer comes
// from the latest Update, so several physics steps within one frame share it.
void OpponentControl::FixedUpdate() {
    if (!stats) return;
    ReadVehicleSpeed();
    NavigateAI();
}

void OpponentControl::SetDifficulty(AiDifficulty value) {
    // Leaves before the assignment below, so hand-set values and the stored difficulty both
    // survive.
    if (value == AiDifficulty::Custom) return;
    difficulty = value;
    engine::Random& random = engine::GlobalRandom();
    switch (value) {
        case AiDifficulty::Easy:
            // The sensitivities decide how soon the throttle saturates: at 0.5 full throttle or
            // brake needs an error of 2 speed units, at 0.8 it needs 1.25, at 1 a single unit.
            brakeSensitivity = 0.5f;
            accelerationSensitivity = 0.5f;
            accelerationWander = random.Range(0.5f, 0.75f);
            nitroProbability = random.Range(0.0f, 0.25f);
            break;
        case AiDifficulty::Meduim:
            brakeSensitivity = 0.8f;
            accelerationSensitivity = 0.8f;
            accelerationWander = random.Range(0.1f, 0.25f);
            nitroProbability = random.Range(0.25f, 0.75f);
            break;
        case AiDifficulty::Hard:
            brakeSensitivity = 1;
            accelerationSensitivity = 1;
            // Makes the noise factor in NavigateAI exactly 1, so the throttle is steady.
            accelerationWander = 0;
            nitroProbability = random.Range(0.5f, 1.0f);
            break;
        case AiDifficulty::Custom:
            break;
    }
}

void OpponentControl::RandomizeAIBehaviour() {
    // Without the flag the tuned rates stay. The difficulty presets touch neither rate, so nothing
    // set here undoes them.
    if (!randomBehaviour) return;
    engine::Random& random = engine::GlobalRandom();
    wanderRate = random.Range(0.01f, 0.25f);
    accelerationFluctationRate = random.Range(0.1f, 1.0f);
}

// The motorbike's read-out first, else the car's, else the package car's. A vehicle with
// none keeps the last values.
void OpponentControl::ReadVehicleSpeed() {
    // Starts from the previous value so that a racer without a drive component has something to
    // carry over.
    float vehicleTopSpeed = topSpeed;
    if (const Motorbike_Controller* bike = bike_controller.Get()) {
        currentSpeed = bike->currentSpeed;
        vehicleTopSpeed = bike->topSpeed;
    } else if (const Car_Controller* car = car_controller.Get()) {
        currentSpeed = car->currentSpeed;
        vehicleTopSpeed = car->topSpeed;
    } else if (const VehiclePhysicsCar* packageCar = package_controller.Get()) {
        currentSpeed = packageCar->speed;
        vehicleTopSpeed = packageCar->maxspeed;
    }
    // Either flag selects brakeSpeed. The vehicle's own top speed is read again each step, so it
    // returns as soon as the brake zone is left.
    topSpeed = brakezone || stats->knockedOut ? brakeSpeed : vehicleTopSpeed;
}

void OpponentControl::NavigateAI() {
    // Returns before FeedInput, so no inputs are written while the package car may not be
    // controlled.
    if (const VehiclePhysicsCar* packageCar = package_controller.Get(); packageCar && !packageCar->canControl) return;
    const Statistics* racer = stats.Get();
    if (racer == nullptr) return;
    target = racer->target;
    const engine::GameObject* goal = target.Get();
    if (goal == nullptr) return;  // the progress tracker has not made its point (no route)

    const engine::Transform& self = transform();
    const engine::Transform& aim = goal->transform();
    const float time = engine::Time::fixedTime();

    // Compares facings, not the direction to the target: a racer beside the route but parallel to
    // it needs no caution from this angle.
    aproachingAngle = engine::Angle(aim.forward(), self.forward());
    const engine::Rigidbody* body = body_->Get();
    spinningAngle = (body != nullptr ? engine::Magnitude(body->angularVelocity()) : 0) * cautionAmount;
    // The larger of the two angles counts, not their sum. With cautionAngle 45, an angle of 22.5
    // and no spin give caution 0.5; at topSpeed 100 and cautionSpeed 0.3 the required speed is
    // then halfway between 100 and 30, which is 65.
    cautionRequired = engine::Mathf::InverseLerp(0, cautionAngle, std::max(spinningAngle, aproachingAngle));
    requiredSpeed = engine::Mathf::Lerp(topSpeed, topSpeed * cautionSpeed, cautionRequired);

    // Noise of 0..1 is stretched to -1..1 so the wander goes to both sides: 0.75 with
    // maxWanderDistance 3 gives 1.5 m. While overtaking, avoidOffset replaces the wander
    // altogether.
    const float offset = aiState == AiState::Overtaking
                             ? avoidOffset
                             : maxWanderDistance * (2 * engine::Mathf::PerlinNoise(time * wanderRate, randomValue) - 1);
    // Shifted along the target's right, not the racer's, so the offset does not swing as the racer
    // turns.
    offsetTargetPos = aim.position() + aim.right() * offset;

    // Separate gains for slowing and speeding up. With a gain of 0.8, being 0.5 below the required
    // speed gives throttle 0.4, and being 1 above it gives -0.8.
    throttleSensitvity = requiredSpeed < currentSpeed ? brakeSensitivity : accelerationSensitivity;
    throttle = engine::Mathf::Clamp((requiredSpeed - currentSpeed) * throttleSensitvity, -1, 1);
    const float noise = engine::Mathf::PerlinNoise(time * accelerationFluctationRate, randomValue);
    // The factor lies between 1 - accelerationWander and 1, so noise weakens the throttle or the
    // braking but never flips its sign.
    throttle *= (1 - accelerationWander) + noise * accelerationWander;

    // In the local frame x points right and z forward, so atan2(x, z) is the signed heading error,
    // beyond 90 degrees for a goal behind. A goal at x 5, z 5 is 45 degrees off, which steers 0.45
    // at sensitivity 0.01. A negative speed flips the steer.
    steerVector = self.InverseTransformPoint(offsetTargetPos);
    targetAngle = std::atan2(steerVector.x, steerVector.z) * kRadToDeg;
    newSteer = engine::Mathf::Clamp(targetAngle * steerSensitivity, -1, 1) * engine::Mathf::Sign(currentSpeed);

    // The same signed throttle goes in twice; FeedInput takes its positive part as motor and its
    // negative part as brake.
    FeedInput(throttle, throttle, newSteer);
}

void OpponentControl::FeedInput(float motor, float brake, float steer) {
    // These starting values are the reversing outputs; motor and brake are ignored in that case.
    float motorOut = 0;
    float brakeOut = 1;
    if (reverse) {
        // Negated before the avoidance is added below, so avoidance keeps its direction while
        // reversing.
        steer = -steer;
    } else {
        // At most one of the two is above zero: -0.8 becomes motor 0 and brake 0.8, while 0.4
        // becomes motor 0.4 and brake 0.
        motorOut = engine::Mathf::Clamp(motor, 0, 1);
        brakeOut = engine::Mathf::Clamp(-brake, 0, 1);
    }
    // Drive components take -1..1; path steer at full lock plus avoidance would go past it.
    WriteInputs(motorOut, brakeOut, engine::Mathf::Clamp(steer + 2 * avoidanceSteer, -1, 1));
}

// Bypasses FeedInput, which would add the last avoidance steer and, during reversing, hold full
// brake.
void OpponentControl::OnDisable() { WriteInputs(0, 0, 0); }

// Separate checks rather than an else chain as in ReadVehicleSpeed, so each drive component
// present is written. Nitro is not touched here.
void OpponentControl::WriteInputs(float motor, float brake, float steer) {
    if (Motorbike_Controller* bike = bike_controller.Get()) {
        bike->motorInput = motor;
        bike->brakeInput = brake;
        bike->steerInput = steer;
    }
    if (Car_Controller* car = car_controller.Get()) {
        car->motorInput = motor;
        car->brakeInput = brake;
        car->steerInput = steer;
        // Written along with the other inputs, so a handbrake value set elsewhere does not outlast
        // the next write.
        car->handbrakeInput = 0;
    }
    if (VehiclePhysicsCar* packageCar = package_controller.Get()) {
        packageCar->throttleInput = motor;
        packageCar->brakeInput = brake;
        packageCar->steerInput = steer;
        packageCar->handbrakeInput = 0;
    }
}

// Straight-line distance, height included; swapping the two positions gives the same result.
float OpponentControl::PositionDifference(engine::Vec3 lastPos, engine::Vec3 currPos) {
    return engine::Distance(lastPos, currPos);
}

}  // namespace Velrun
