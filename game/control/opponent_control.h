#pragma once
// OpponentControl: the AI driver of a racer. It drives the racer's vehicle the way a
// player would, only through the drive inputs (throttle, brake, steer, nitro), never by
// moving the body. It steers for the racer's look-ahead point (Statistics::target, kept
// on the route by the ProgressTracker), shifted sideways by a slow wander, slows down
// for sharp bends and spins, senses other racers and obstacles with seven rays, and runs
// its tactics: overtaking a racer ahead, backing out when blocked, respawning when stuck,
// nitro in nitro zones (tag "NitroTrigger"), and speed caps in brake zones (Brakezone).
//
// Sits on the racer's root object beside its Statistics and one drive component: the
// motorbike (Motorbike_Controller), the car (Car_Controller) or the package car
// (VehiclePhysicsCar); each present one gets the same inputs. Speeds are in the display
// unit of the vehicle's read-out.
//
// A live racer is a collider whose object is not on the layer "IgnoreCollision" and
// whose root object carries a Statistics; only live racers are avoided or overtaken.
//
// Lifecycle:
//   Awake        finds the links, draws randomValue, marks the package car as driven
//                from outside
//   Start        SetDifficulty(difficulty), RandomizeAIBehaviour()
//   Update       Sensors, then the stuck check (opponent_sensing.cpp, opponent_recovery.cpp);
//                a racer that gains no ground along the route for 30 s is respawned too
//   FixedUpdate  speed read-out, NavigateAI and FeedInput (opponent_control.cpp)
//   contacts     nitro and brake zones, collisions with racers ahead (opponent_tactics.cpp)
//   OnDisable    releases the controls
// A component added at run time (Statistics::AIMode) runs with the defaults below.
//
// Per frame: seven ray casts, no allocation.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/math/types.h"

namespace engine {
class Collider;
class PhysicsWorld;
class Rigidbody;
struct Collision;
struct RaycastHit;
}  // namespace engine

namespace Velrun {

class Car_Controller;
class Motorbike_Controller;
class ProgressTracker;
class Statistics;
class VehiclePhysicsCar;

class OpponentControl : public engine::Behaviour {
    ENGINE_COMPONENT(OpponentControl)
public:
    enum class AiDifficulty { Custom = 0, Easy = 1, Meduim = 2, Hard = 3 };
    friend constexpr auto EnumNames(AiDifficulty) {
        return std::to_array<std::string_view>({"Custom", "Easy", "Meduim", "Hard"});
    }
    enum class AiState { FollowingPath = 0, Overtaking = 1 };
    friend constexpr auto EnumNames(AiState) { return std::to_array<std::string_view>({"FollowingPath", "Overtaking"}); }

    // Tuning.
    AiDifficulty difficulty = AiDifficulty::Meduim;  // applied on the first frame
    float accelerationSensitivity = 1;     // throttle per display-speed unit below the required speed
    float accelerationWander = 0.1f;       // share of the throttle modulated by noise, 0..1 (0 = steady)
    float accelerationFluctationRate = 0.5f;  // 1/s: time scale of the throttle noise
    float brakeSensitivity = 1;            // brake per display-speed unit above the required speed
    float steerSensitivity = 0.01f;        // steer per degree of heading error (1 = full lock at 100°)
    float avoidanceSensitivity = 0.1f;     // steer away from a racer beside (sent twice over, see FeedInput)
    float maxWanderDistance = 3;           // m: largest sideways offset from the target while following the path
    float wanderRate = 0.1f;               // 1/s: time scale of the sideways wander
    float cautionSpeed = 0.3f;             // fraction of top speed at full caution
    float overtakeStrength = 1.5f;         // m: sideways offset of the target while overtaking
    float nitroProbability = 0.5f;         // chance, 0..1, to fire nitro on entering a nitro zone
    float cautionAngle = 45;               // degrees off the target's facing at which caution is full
    float cautionAmount = 30;              // degrees of caution per rad/s of spin
    float maxOvertakeTime = 5;             // s an overtaking attempt may last
    bool randomBehaviour = true;           // randomise wanderRate and accelerationFluctationRate at start
    float forwardDistance = 18;            // m: length of the three forward rays
    float forwardLateralDistance = 1.5f;   // m: sideways offset of the two outer forward rays
    float sidewayDistance = 2.5f;          // m: length of the two side rays
    float angleDistance = 8;               // m: length of the two rays 30 degrees off forward
    float sensorHeight = 0;                // m: ray origin above the racer's position
    float respawnTime = 10;                // s below the stuck speed before a respawn

    // Links, found at creation on the same object.
    engine::Handle<Statistics> stats;
    engine::Handle<Motorbike_Controller> bike_controller;
    engine::Handle<Car_Controller> car_controller;
    engine::Handle<VehiclePhysicsCar> package_controller;

    // Working state.
    AiState aiState = AiState::FollowingPath;
    engine::Handle<engine::GameObject> target;          // the look-ahead point followed this step
    engine::Handle<engine::GameObject> overtakeTarget;  // the racer being overtaken (its body's object)
    engine::Vec3 offsetTargetPos{0, 0, 0};  // m, world: the steering goal, target shifted sideways
    engine::Vec3 steerVector{0, 0, 0};      // the steering goal in the racer's local frame
    float newSteer = 0;          // -1..1: last steer from path following
    float avoidanceSteer = 0;    // steer away from a racer beside, this frame
    float avoidOffset = 0;       // m: sideways target offset while overtaking
    float randomValue = 0;       // 0..100: this racer's noise seed
    float requiredSpeed = 0;     // display unit: what the throttle aims at this step
    float aproachingAngle = 0;   // degrees between the target's facing and the racer's
    float spinningAngle = 0;     // degrees: angular speed × cautionAmount
    float cautionRequired = 0;   // 0..1
    float throttleSensitvity = 0;  // the gain chosen this step
    float throttle = 0;          // -1..1: signed throttle this step (negative brakes)
    float targetAngle = 0;       // degrees to the steering goal, positive = right
    float stuckTimer = 0;        // s below the stuck speed
    float reverseTimer = 0;      // s into the current reversing
    float topSpeed = 0;          // display unit, from the vehicle (or brakeSpeed)
    float currentSpeed = 0;      // display unit, from the vehicle
    float brakeSpeed = 50;       // display unit: top speed inside a brake zone and once knocked out
    float overtakeCounter = 0;   // s into the current overtaking attempt
    bool overtakeNow = false;    // an overtaking attempt runs
    bool reverse = false;        // reversing runs: full brake, negated steer
    bool somethingFront = false;  // this frame: a forward ray hit something
    bool somethingLeft = false;
    bool somethingRight = false;
    bool brakezone = false;      // inside a brake zone

    void Reflect(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    // Releases the controls (no throttle, brake or steer): a racer whose race is over
    // coasts instead of holding the last inputs.
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Custom keeps every value (the difficulty too); Easy, Meduim and Hard store
    // themselves and apply their preset (drawing the random parts once per call).
    void SetDifficulty(AiDifficulty value);
    // With randomBehaviour: wanderRate in [0.01, 0.25], accelerationFluctationRate in [0.1, 1].
    void RandomizeAIBehaviour();

    // The seven rays of this frame: somethingFront/Left/Right, avoidanceSteer, and an
    // overtaking attempt on a live racer straight ahead.
    void Sensors();
    // One physics step of path following; ends in FeedInput.
    void NavigateAI();
    // Writes the drive inputs of every drive component on the racer. motor and brake are
    // the signed throttle (a negative one brakes); while reversing: no throttle, full
    // brake, steer negated. The avoidance steer is added twice; the steer sent is kept
    // within -1..1.
    void FeedInput(float motor, float brake, float steer);
    static float PositionDifference(engine::Vec3 lastPos, engine::Vec3 currPos);

    // Timed sequences (start them with StartCoroutine). A newer attempt of the same kind
    // takes over from an older one still winding down.
    engine::Coroutine AttemptOvertake();
    engine::Coroutine Reverse();
    // Requests nitro for time seconds, unless it burns already (a car only with nothing in front).
    engine::Coroutine UseNitro(float time);
    // Back to the last route node passed, passing through others for a while.
    void RespawnRacer();

private:
    void CheckIfStuck();
    // True once the racer has gained no ground along the route for a long while.
    bool GoingNowhere();
    void EndOvertake();
    void StartOvertaking(engine::GameObject& racer);
    void ReadVehicleSpeed();
    void WriteInputs(float motor, float brake, float steer);
    // Whether a ray of the sensors, its first hit as cast, sees something past the
    // racer's own colliders, which are looked through (hit then holds what it sees).
    bool LookPastSelf(engine::PhysicsWorld& physics, engine::Vec3 origin, engine::Vec3 direction, float length,
                      engine::RaycastHit& hit);

    engine::RuntimeOnly<engine::Handle<engine::Rigidbody>> body_;
    // The newest overtaking and reversing sequences; older ones stop at their next turn.
    engine::RuntimeOnly<uint64_t> overtakeAttempt_;
    engine::RuntimeOnly<uint64_t> reverseAttempt_;
    // The nitro zone this racer is in and how many of its colliders touch it: a racer
    // of several colliders draws once per pass, not once per collider.
    engine::RuntimeOnly<engine::Handle<engine::Collider>> nitroZone_;
    engine::RuntimeOnly<int> nitroZoneContacts_;
    // The racer's progress along the route (its ProgressTracker, if any), the distance it
    // had made when last seen to gain ground, and the seconds since: a racer that backs
    // out, drives into the same obstacle and backs out again never stands still long
    // enough for the stuck respawn, but never gets anywhere either.
    engine::RuntimeOnly<engine::Handle<ProgressTracker>> progress_;
    engine::RuntimeOnly<float> progressMark_;
    engine::RuntimeOnly<float> sinceProgress_;
};

}  // namespace Velrun
