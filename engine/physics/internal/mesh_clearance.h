#pragma once
// Engine-internal: MeshClearance remembers, for one body, a box around it in each static
// triangle mesh or height field that no triangle's bounds reach into. While the body's
// bounds stay inside that box it cannot touch the mesh, and the question needs no walk
// of the mesh's tree. The box is grown beyond the body's bounds when asked anew, more
// where that stayed clear last time and less where it did not, so that a racer on the
// road re-asks every few steps rather than every step.

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::physics_internal {

class MeshClearance {
public:
    // Whether no triangle of the concave shape on meshObject has bounds overlapping the
    // world-space box [lo, hi], taken into the shape's own space (the space its triangles
    // are reported in, where the back end sorts them by their bounds) with a little room
    // for rounding and the shape's margin.
    bool Clear(const btCollisionObject& meshObject, const btVector3& lo, const btVector3& hi);

private:
    struct Entry {
        int proxyId;           // the mesh object's broadphase proxy: never reused within a world
        btVector3 lo, hi;      // shape space: the box last found clear
        bool known = false;    // whether lo, hi hold one
        btScalar grow;         // m the next box is grown by beyond the asked one
    };
    Entry& EntryFor(const btCollisionObject& meshObject);

    std::vector<Entry> entries_;
};

}  // namespace engine::physics_internal
