// The AI driver's tactics: overtaking a racer ahead, nitro in nitro zones, speed caps in
// brake zones. Sequences wait in game time, so they stand while the race is paused.

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/math/vector_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/control/opponent_control.h"
#include "game/race/brakezone.h"
#include "game/race/statistics.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/motorbike_controller.h"

namespace Velrun {
namespace {

constexpr std::string_view kNitroZoneTag = "NitroTrigger";
constexpr float kNitroZoneSeconds = 5;
// An attempt ends once the other racer is behind and this far away...
constexpr float kOvertakenDistance = 5;  // m
// ...or, wherever it is, this far away.
constexpr float kOvertakeLostDistance = 20;  // m
constexpr float kAheadDegrees = 90;

}  // namespace

void OpponentControl::StartOvertaking(engine::GameObject& racer) {
    overtakeTarget = &racer;
    if (aiState != AiState::Overtaking) StartCoroutine(AttemptOvertake());
}

void OpponentControl::EndOvertake() {
    aiState = AiState::FollowingPath;
    overtakeNow = false;
    overtakeCounter = 0;
}

engine::Coroutine OpponentControl::AttemptOvertake() {
    // An attempt that ended waits one more frame before it finishes; a new one started
    // meanwhile must not find it counting along.
    const uint64_t attempt = ++*overtakeAttempt_;
    aiState = AiState::Overtaking;
    overtakeNow = true;
    while (overtakeNow && attempt == *overtakeAttempt_) {
        overtakeCounter += engine::Time::deltaTime();
        const engine::GameObject* other = overtakeTarget.Get();
        if (overtakeCounter <= maxOvertakeTime) {
            if (other != nullptr) {
                // Pass on the side away from it: left when it is dead ahead or ahead-right.
                const engine::Vec3 p = transform().InverseTransformPoint(other->transform().position());
                avoidOffset = -overtakeStrength * engine::Mathf::Sign(std::atan2(p.x, p.z));
            }
        } else {
            EndOvertake();
        }
        if (other != nullptr) {
            const engine::Vec3 toOther = other->transform().position() - transform().position();
            const float distance = engine::Magnitude(toOther);
            if (engine::Angle(transform().forward(), toOther) > kAheadDegrees && distance > kOvertakenDistance) EndOvertake();
            if (distance > kOvertakeLostDistance) EndOvertake();
        }
        co_await engine::NextFrame{};
    }
}

engine::Coroutine OpponentControl::UseNitro(float time) {
    if (!enabled()) co_return;
    if (const Statistics* racer = stats.Get(); racer != nullptr && racer->knockedOut) co_return;
    if (Motorbike_Controller* bike = bike_controller.Get()) {
        if (bike->usingNitro) co_return;
        bike->usingNitro = true;
        co_await engine::WaitForSeconds{time};
        if (Motorbike_Controller* still = bike_controller.Get()) still->usingNitro = false;
        co_return;
    }
    // A car fires only on a clear road.
    Car_Controller* car = car_controller.Get();
    if (car == nullptr || car->usingNitro || somethingFront) co_return;
    car->usingNitro = true;
    co_await engine::WaitForSeconds{time};
    if (Car_Controller* still = car_controller.Get()) still->usingNitro = false;
}

void OpponentControl::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(kNitroZoneTag)) return;
    if (nitroZone_->Get() == &other) {
        ++*nitroZoneContacts_;
        return;
    }
    *nitroZone_ = &other;
    *nitroZoneContacts_ = 1;
    // The draw can be exactly 0, so a zero chance is tested apart to really mean never.
    const float draw = engine::GlobalRandom().Value();
    if (nitroProbability > 0 && draw <= nitroProbability) StartCoroutine(UseNitro(kNitroZoneSeconds));
}

void OpponentControl::OnTriggerStay(engine::Collider& other) {
    if (const Brakezone* zone = other.GetComponent<Brakezone>()) {
        brakezone = true;
        brakeSpeed = zone->targetSpeed;
    }
}

void OpponentControl::OnTriggerExit(engine::Collider& other) {
    if (other.GetComponent<Brakezone>() != nullptr) brakezone = false;
    if (nitroZone_->Get() == &other && --*nitroZoneContacts_ <= 0) nitroZone_->Reset();
}

void OpponentControl::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.collider == nullptr || collision.transform == nullptr) return;
    if (collision.collider->transform().root().GetComponent<Statistics>() == nullptr) return;
    const engine::Vec3 toOther = collision.transform->position() - transform().position();
    if (engine::Angle(transform().forward(), toOther) < kAheadDegrees) StartOvertaking(collision.transform->gameObject());
}

}  // namespace Velrun
