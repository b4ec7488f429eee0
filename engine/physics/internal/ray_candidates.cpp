/*
 * Sorts the world's collision objects into the lists a ray tests one by one, and narrows such a
 * list to a box. A rebuild goes by the ray role in each object's user index and appends the static
 * triggers last, so an entry's slot is its position in the full list.
 */
#include "engine/physics/internal/ray_candidates.h"

#include "engine/physics/internal/records.h"

namespace engine::physics_internal {

const HeightFieldRay* RayCandidates::HeightFieldOf(const btCollisionObject* object) const {
    for (const HeightFieldRay& field : heightFields_)
        if (field.object() == object) return &field;
    return nullptr;
}

const std::vector<RayCandidates::Entry>& RayCandidates::Near(const std::vector<Entry>& list, const btVector3& low, const btVector3& high) {
    near_.clear();
    const btVector3* min;
    const btVector3* max;
    for (const Entry& entry : list)
        if (entry.Meets(low, high, min, max)) near_.push_back(entry);
    return near_;
}

void RayCandidates::Rebuild(const btCollisionObjectArray& objects, StaticTriggerIndex* triggers, uint64_t objectsVersion,
                            uint64_t indexVersion) {
    objectsVersion_ = objectsVersion;
    indexVersion_ = indexVersion;
    solids_.clear();
    all_.clear();
    staticTriggers_.clear();
    heightFields_.clear();
    // Height fields are gathered in full first: entries point into this vector, and a later
    // push_back could reallocate it and leave those pointers dangling.
    for (int k = 0; k < objects.size(); ++k)
        if (auto field = HeightFieldRay::For(*objects[k])) heightFields_.push_back(*field);
    for (int k = 0; k < objects.size(); ++k) {
        btCollisionObject* object = objects[k];
        const int role = object->getUserIndex();
        if (role == kRayIndexed) continue;
        const Entry entry{object, HeightFieldOf(object), all_.size()};
        all_.push_back(entry);
        if (role != kRayTrigger) solids_.push_back(entry);
    }
    if (triggers != nullptr)
        for (ColliderRecord* rec : triggers->all()) {
            staticTriggers_.push_back({rec->object.get(), nullptr, all_.size()});
            all_.push_back(staticTriggers_.back());
        }
    // Slots have just been handed out anew, so poses cached under the old numbers could belong to
    // other objects.
    partPoses_.assign(all_.size(), {});
    partEpochs_.assign(all_.size(), 0);
}

}  // namespace engine::physics_internal
