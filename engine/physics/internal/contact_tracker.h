#pragma once
// Engine-internal: turns each step's contacts into trigger and collision events. The
// pairs of colliders touching after a step are compared with those of the step before:
// new pairs enter, kept pairs stay, missing pairs (a collider removed included) exit.
// Events are delivered in the order of the pairs' creation serials, to the behaviours
// on each collider's object and on its rigid body's object.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collision.h"
#include "engine/physics/internal/records.h"
#include "engine/physics/internal/static_contact_gate.h"
#include "engine/physics/internal/trigger_overlap.h"

namespace engine {
class Behaviour;
}

namespace engine::physics_internal {

class ContactTracker {
public:
    // Reads the contacts the last simulation step left in the dispatcher, and the trigger
    // overlaps decided without the back end's contact points.
    void Collect(const GatedDispatcher& dispatcher, const std::vector<TriggerTouch>& touches);
    // Calls the behaviours; safe against callbacks that create or remove anything.
    void Deliver();

private:
    enum class Phase { Enter, Stay, Exit };

    struct Sample {
        uint64_t serialA, serialB;  // serialA < serialB
        ColliderRecord* a;
        ColliderRecord* b;
        Vec3 point;
        Vec3 normalTowardA;
        float separation;
    };
    struct Pair {
        uint64_t serialA, serialB;
        Handle<Collider> a, b;
        Handle<Rigidbody> bodyA, bodyB;
        bool trigger = false;
    };
    struct Event {
        Phase phase;
        Pair pair;
        Vec3 velocityA, velocityB;
        std::size_t firstSample, sampleCount;
    };

    // The behaviours on a collider's object and its body's object, in their order, as of
    // the objects' component versions they were gathered for.
    struct Receivers {
        bool gathered = false;
        uint64_t colliderVersion = 0;
        uint64_t bodySerial = 0;  // the body's object, 0 for none (or the collider's own)
        uint64_t bodyVersion = 0;
        std::vector<Handle<Behaviour>> list;
    };

    void DeliverTo(const Event& e, bool sideA);
    // side: 0 or 1, the side of the pair the collider is on.
    const std::vector<Handle<Behaviour>>& CollectReceivers(Collider& collider, Rigidbody* body, int side);

    std::vector<Sample> samples_;
    std::vector<const btPersistentManifold*> manifolds_;  // those holding points
    std::vector<Pair> previous_;
    std::vector<Pair> current_;
    std::vector<Event> events_;
    // By collider serial: a racer in a zone gets a callback every step.
    std::unordered_map<uint64_t, Receivers> receiverCache_;
    // Per side of a pair: the collider last looked up and its entry (entries stay put as
    // others are added).
    std::array<uint64_t, 2> lastSerial_{0, 0};
    std::array<Receivers*, 2> last_{nullptr, nullptr};
    Collision collision_;
};

}  // namespace engine::physics_internal
