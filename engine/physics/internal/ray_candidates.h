#pragma once
// Engine-internal: the collision objects a ray looks at one by one, in the world's order:
// every object but the static meshes the index holds, and the static triggers kept beside
// the world, with the triggers kept apart so
// that a ray that ignores them (nearly every one) never touches them, and for each height
// field its march. Derived again from the world's objects whenever objects come or go or
// the index hands out other ray roles; a ray pays one comparison of two counts otherwise.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/physics/internal/height_field_ray.h"
#include "engine/physics/internal/static_trigger_index.h"

namespace engine::physics_internal {

class RayCandidates {
public:
    struct Entry {
        btCollisionObject* object;
        const HeightFieldRay* heightField;  // its march, or null for the back end's own test
        std::size_t slot;                   // the object's place in the part poses

        // Whether the object's broad-phase bounds meet the box low..high; its bounds are
        // then in min and max. Across the ground first: that is where objects lie apart.
        bool Meets(const btVector3& low, const btVector3& high, const btVector3*& min, const btVector3*& max) const {
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            if (proxy == nullptr) return false;
            min = &proxy->m_aabbMin;
            max = &proxy->m_aabbMax;
            return !(low.x() > max->x() || high.x() < min->x() || low.z() > max->z() || high.z() < min->z() || low.y() > max->y() ||
                     high.y() < min->y());
        }
    };

    // The world pose of one box or sphere an object is built of, and its inverse.
    struct PartPose {
        btTransform pose;
        btTransform inverse;
    };
    // The poses of the parts of the object in slot as of epoch, or null when they were
    // worked out for another.
    std::vector<PartPose>* PartPoses(std::size_t slot, uint64_t epoch) {
        return partEpochs_[slot] == epoch ? &partPoses_[slot] : nullptr;
    }
    // Where to work them out anew for epoch.
    std::vector<PartPose>& NewPartPoses(std::size_t slot, uint64_t epoch) {
        partEpochs_[slot] = epoch;
        partPoses_[slot].clear();
        return partPoses_[slot];
    }

    // Brings the lists up to date; the versions count changes of the world's objects and
    // of the index's roles.
    void Refresh(const btCollisionObjectArray& objects, StaticTriggerIndex* triggers, uint64_t objectsVersion, uint64_t indexVersion) {
        if (objectsVersion != objectsVersion_ || indexVersion != indexVersion_) Rebuild(objects, triggers, objectsVersion, indexVersion);
    }

    const std::vector<Entry>& solids() const { return solids_; }  // all but triggers
    const std::vector<Entry>& all() const { return all_; }        // triggers too
    const std::vector<Entry>& staticTriggers() const { return staticTriggers_; }  // the end of all()
    // The march for object, when it is a height field the lists know of.
    const HeightFieldRay* HeightFieldOf(const btCollisionObject* object) const;
    // The entries of list (one of the lists above) whose bounds meet the box low..high, in
    // the list's order: what a few rays within that box need look at. Good until the next
    // call.
    const std::vector<Entry>& Near(const std::vector<Entry>& list, const btVector3& low, const btVector3& high);

private:
    void Rebuild(const btCollisionObjectArray& objects, StaticTriggerIndex* triggers, uint64_t objectsVersion, uint64_t indexVersion);

    std::vector<Entry> solids_;
    std::vector<Entry> all_;
    std::vector<Entry> staticTriggers_;
    std::vector<HeightFieldRay> heightFields_;
    std::vector<Entry> near_;
    std::vector<std::vector<PartPose>> partPoses_;  // by slot
    std::vector<uint64_t> partEpochs_;               // by slot; 0: never worked out
    uint64_t objectsVersion_ = UINT64_MAX;
    uint64_t indexVersion_ = UINT64_MAX;
};

}  // namespace engine::physics_internal
