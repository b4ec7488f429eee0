/*
 * Turns trigger overlaps and contact points into samples sorted by collider pair, then walks them
 * beside the previous step's sorted pairs to choose a phase for each pair. Collect has to come
 * before Deliver, and samples_ must stay untouched between them, because events refer to their
 * contact points by index. Pairs keep handles, so delivery can notice colliders and behaviours
 * that callbacks have removed.
 */
#include "engine/physics/internal/contact_tracker.h"

#include <algorithm>

#include "engine/core/behaviour.h"
#include "engine/core/component_cast.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics_internal {
namespace {

// Compares the first serial, then the second: (3, 9) comes before (4, 5), and (4, 5) before (4,
// 6).
bool KeyLess(uint64_t a0, uint64_t b0, uint64_t a1, uint64_t b1) { return a0 != a1 ? a0 < a1 : b0 < b1; }

// A collider without an owner is static and counts as at rest.
Vec3 VelocityOf(const ColliderRecord* rec) { return rec->owner != nullptr ? rec->owner->preVelocity : Vec3(0, 0, 0); }

}  // namespace

void ContactTracker::Collect(const GatedDispatcher& dispatcher, const std::vector<TriggerTouch>& touches) {
    samples_.clear();
    for (const TriggerTouch& t : touches) {
        ColliderRecord* r0 = t.part;
        ColliderRecord* r1 = t.trigger;
        if (r0 == r1 || r0->collider == nullptr || r1->collider == nullptr) continue;
        // The lower serial goes first, so a pair has the same key whichever side holds the
        // trigger. Matching against previous_ depends on this.
        if (r1->serial < r0->serial) std::swap(r0, r1);
        // A trigger's callbacks carry no contact points.
        samples_.push_back({r0->serial, r1->serial, r0, r1, Vec3(0), Vec3(0), 0});
    }
    // Most of the dispatcher's manifolds hold no points, and are better not read at all.
    if (!dispatcher.TouchingManifolds(manifolds_)) {
        // Fallback for when the dispatcher could not supply the list itself: go through all
        // manifolds and keep those with points.
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            if (manifold->getNumContacts() > 0) manifolds_.push_back(manifold);
        }
    }
    for (const btPersistentManifold* manifold : manifolds_) {
        const int points = manifold->getNumContacts();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            // The collider is resolved for each point from its index, so points of one manifold
            // may end up in different pairs.
            ColliderRecord* r0 = ResolveCollider(manifold->getBody0(), pt.m_index0);
            ColliderRecord* r1 = ResolveCollider(manifold->getBody1(), pt.m_index1);
            if (r0 == nullptr || r1 == nullptr || r0 == r1 || r0->collider == nullptr || r1->collider == nullptr) continue;
            // The back end's normal points from the second object towards the first.
            Vec3 normal = ToVec(pt.m_normalWorldOnB);
            // Swapping the sides turns the normal round as well, which keeps it pointing towards
            // r0, the A side.
            if (r1->serial < r0->serial) {
                std::swap(r0, r1);
                normal = -normal;
            }
            const Vec3 point = 0.5f * (ToVec(pt.getPositionWorldOnA()) + ToVec(pt.getPositionWorldOnB()));
            samples_.push_back({r0->serial, r1->serial, r0, r1, point, normal, pt.getDistance()});
        }
    }
    const auto less = [](const Sample& x, const Sample& y) { return KeyLess(x.serialA, x.serialB, y.serialA, y.serialB); };
    // A step has a dozen samples or so, mostly in order already: sorted in place by
    // insertion (stable, as the library's sort, which takes a buffer from the heap each
    // time); a pile-up's hundreds go to the library.
    constexpr std::size_t kMostInserted = 64;
    if (samples_.size() > kMostInserted) {
        std::stable_sort(samples_.begin(), samples_.end(), less);
    } else {
        for (std::size_t i = 1; i < samples_.size(); ++i) {
            if (!less(samples_[i], samples_[i - 1])) continue;
            const Sample s = samples_[i];
            std::size_t j = i;
            // The strict comparison stops at an equal key, so the points of one pair keep the
            // order they were read in.
            for (; j > 0 && less(s, samples_[j - 1]); --j) samples_[j] = samples_[j - 1];
            samples_[j] = s;
        }
    }

    current_.clear();
    events_.clear();
    // Index of the first previous pair not yet matched. Both lists are sorted by the same key, so
    // one forward pass is enough. With previous pairs (1,2), (1,5), (3,4) and samples for (1,5),
    // (2,6), the events are exit (1,2), stay (1,5), enter (2,6), exit (3,4).
    std::size_t prev = 0;
    auto exitUpTo = [&](uint64_t sa, uint64_t sb, bool inclusive) {
        while (prev < previous_.size() && (KeyLess(previous_[prev].serialA, previous_[prev].serialB, sa, sb) ||
                                           (inclusive && previous_[prev].serialA == sa && previous_[prev].serialB == sb))) {
            // An exit reuses the handles stored last step and has no samples, so its contacts are
            // empty and its relative velocity is zero.
            events_.push_back({Phase::Exit, previous_[prev], Vec3(0), Vec3(0), 0, 0});
            ++prev;
        }
    };
    for (std::size_t i = 0; i < samples_.size();) {
        std::size_t end = i + 1;
        while (end < samples_.size() && samples_[end].serialA == samples_[i].serialA && samples_[end].serialB == samples_[i].serialB) ++end;
        const Sample& s = samples_[i];
        // The pair outlives this step in previous_, so it holds handles instead of the records'
        // raw pointers.
        Pair pair{s.serialA, s.serialB, Handle<Collider>(s.a->collider), Handle<Collider>(s.b->collider),
                  Handle<Rigidbody>(s.a->owner != nullptr ? s.a->owner->rb : nullptr),
                  Handle<Rigidbody>(s.b->owner != nullptr ? s.b->owner->rb : nullptr), s.a->trigger || s.b->trigger};
        // Exits for smaller keys go out first, which keeps the events in key order.
        exitUpTo(s.serialA, s.serialB, false);
        Phase phase = Phase::Enter;
        if (prev < previous_.size() && previous_[prev].serialA == s.serialA && previous_[prev].serialB == s.serialB) {
            phase = Phase::Stay;
            ++prev;
        }
        events_.push_back({phase, pair, VelocityOf(s.a), VelocityOf(s.b), i, end - i});
        current_.push_back(pair);
        i = end;
    }
    // The largest possible key, taken inclusively, ends all previous pairs still unmatched.
    exitUpTo(~0ull, ~0ull, true);
    // This step's pairs become the base of the next comparison, and the swap lets both buffers be
    // reused.
    previous_.swap(current_);
}

// Returns a reference into receiverCache_, gathering the list again only when the objects or their
// component versions differ from those it was made for. A later call may refill or clear what the
// reference points to.
const std::vector<Handle<Behaviour>>& ContactTracker::CollectReceivers(Collider& collider, Rigidbody* body, int side) {
    // Colliders that come and go (respawns) leave entries behind; a long run starts over.
    constexpr std::size_t kMostCached = 4096;
    if (receiverCache_.size() > kMostCached) {
        receiverCache_.clear();
        // The entries these pointed to went with the map. lastSerial_ keeps its old values, so the
        // null pointer is what forces a new lookup below.
        last_ = {nullptr, nullptr};
    }
    const GameObject& own = collider.gameObject();
    // The body's object counts only if it is not the collider's own; otherwise its behaviours
    // would be listed, and called, twice.
    const GameObject* other = body != nullptr && &body->gameObject() != &own ? &body->gameObject() : nullptr;
    // Events come in order of their pairs, so one collider's come one after another on
    // its side of them.
    const auto at = static_cast<std::size_t>(side);
    if (last_[at] == nullptr || lastSerial_[at] != collider.Serial()) {
        lastSerial_[at] = collider.Serial();
        last_[at] = &receiverCache_[lastSerial_[at]];
    }
    Receivers& r = *last_[at];
    const uint64_t bodySerial = other != nullptr ? other->Serial() : 0;
    const uint64_t bodyVersion = other != nullptr ? other->componentsVersion() : 0;
    // Versions alone would not do: a collider moved to another body could meet an equal version
    // number there, so the body's serial is compared too.
    if (!r.gathered || r.colliderVersion != own.componentsVersion() || r.bodySerial != bodySerial || r.bodyVersion != bodyVersion) {
        r.gathered = true;
        r.colliderVersion = own.componentsVersion();
        r.bodySerial = bodySerial;
        r.bodyVersion = bodyVersion;
        r.list.clear();
        auto add = [&r](const GameObject& go) {
            for (const auto& c : go.components())
                if (auto* b = ComponentCast<Behaviour>(c.get())) r.list.emplace_back(b);
        };
        add(own);
        if (other != nullptr) add(*other);
    }
    // Callbacks may add or remove components; the list is gathered anew only at the next
    // call, so it stands while one event's callbacks run.
    return r.list;
}

void ContactTracker::DeliverTo(const Event& e, bool sideA) {
    Collider* self = sideA ? e.pair.a.Get() : e.pair.b.Get();
    Collider* other = sideA ? e.pair.b.Get() : e.pair.a.Get();
    // Callbacks are given the other collider, so if either handle no longer resolves, this side
    // gets no event, not even an exit.
    if (self == nullptr || other == nullptr) return;
    Rigidbody* selfBody = sideA ? e.pair.bodyA.Get() : e.pair.bodyB.Get();
    Rigidbody* otherBody = sideA ? e.pair.bodyB.Get() : e.pair.bodyA.Get();
    const std::vector<Handle<Behaviour>>& receivers = CollectReceivers(*self, selfBody, sideA ? 0 : 1);

    if (!e.pair.trigger) {
        collision_.collider = other;
        collision_.rigidbody = otherBody;
        collision_.gameObject = &other->gameObject();
        collision_.transform = otherBody != nullptr ? &otherBody->transform() : &other->transform();
        // Other side minus this side: with A at 10 m/s and B at 4 m/s along one axis, A reads -6
        // and B reads +6.
        collision_.relativeVelocity = sideA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
        // collision_ is one object refilled for each solid delivery, so the previous side's points
        // have to go first.
        collision_.contacts.clear();
        for (std::size_t i = e.firstSample; i < e.firstSample + e.sampleCount; ++i) {
            const Sample& s = samples_[i];
            // The stored normal points towards A, so it is negated for B to point towards the
            // receiver there as well.
            collision_.contacts.push_back({s.point, sideA ? s.normalTowardA : -s.normalTowardA, s.separation, self, other});
        }
    }
    for (const Handle<Behaviour>& h : receivers) {
        Behaviour* b = h.Get();
        // A callback may have switched off or removed either side.
        if (b == nullptr || !b->isActiveAndEnabled() || e.pair.a.Get() == nullptr || e.pair.b.Get() == nullptr) continue;
        if (e.pair.trigger) {
            if (e.phase == Phase::Enter) b->OnTriggerEnter(*other);
            else if (e.phase == Phase::Stay) b->OnTriggerStay(*other);
            else b->OnTriggerExit(*other);
        } else {
            if (e.phase == Phase::Enter) b->OnCollisionEnter(collision_);
            else if (e.phase == Phase::Stay) b->OnCollisionStay(collision_);
            else b->OnCollisionExit(collision_);
        }
    }
}

void ContactTracker::Deliver() {
    for (std::size_t i = 0; i < events_.size(); ++i) {
        // Side A's callbacks finish before side B gathers its receivers, a step that may clear the
        // cache holding A's list.
        DeliverTo(events_[i], true);
        DeliverTo(events_[i], false);
    }
    // With the events gone, a second Deliver without a new Collect calls nothing.
    events_.clear();
}

}  // namespace engine::physics_internal
