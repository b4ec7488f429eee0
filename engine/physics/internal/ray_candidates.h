#pragma once
// Engine-internal: the collision objects a ray looks at one by one, in the world's order:
// every object but the static meshes the index holds, with the triggers kept apart so
// that a ray that ignores them (nearly every one) never touches them, and for each height
// field its march. Derived again from the world's objects whenever objects come or go or
// the index hands out other ray roles; a ray pays one comparison of two counts otherwise.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/physics/internal/height_field_ray.h"

namespace engine::physics_internal {

class RayCandidates {
public:
    struct Entry {
        btCollisionObject* object;
        const HeightFieldRay* heightField;  // its march, or null for the back end's own test
    };

    // Brings the lists up to date; the versions count changes of the world's objects and
    // of the index's roles.
    void Refresh(const btCollisionObjectArray& objects, uint64_t objectsVersion, uint64_t indexVersion) {
        if (objectsVersion != objectsVersion_ || indexVersion != indexVersion_) Rebuild(objects, objectsVersion, indexVersion);
    }

    const std::vector<Entry>& solids() const { return solids_; }  // all but triggers
    const std::vector<Entry>& all() const { return all_; }        // triggers too
    // The march for object, when it is a height field the lists know of.
    const HeightFieldRay* HeightFieldOf(const btCollisionObject* object) const;

private:
    void Rebuild(const btCollisionObjectArray& objects, uint64_t objectsVersion, uint64_t indexVersion);

    std::vector<Entry> solids_;
    std::vector<Entry> all_;
    std::vector<HeightFieldRay> heightFields_;
    uint64_t objectsVersion_ = UINT64_MAX;
    uint64_t indexVersion_ = UINT64_MAX;
};

}  // namespace engine::physics_internal
