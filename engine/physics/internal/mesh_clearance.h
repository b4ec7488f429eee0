#pragma once
// Engine-internal: MeshClearance remembers, for one body, a box around it in each static
// triangle mesh or height field that no triangle's bounds reach into. While the body's
// bounds stay inside that box it cannot touch the mesh, and the question needs no walk
// of the mesh's tree. The box is grown beyond the body's bounds when asked anew, more
// where that stayed clear last time and less where it did not, so that a racer on the
// road re-asks every few steps rather than every step; it grows furthest ahead of the
// way the body is going.

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine::physics_internal {

class MeshClearance {
public:
    // Whether no triangle of the concave shape on meshObject has bounds overlapping the
    // world-space box [lo, hi], taken into the shape's own space (the space its triangles
    // are reported in, where the back end sorts them by their bounds) with a little room
    // for rounding and the shape's margin. slot is a small number the world gives each of
    // its static meshes (the same one to every body), or -1 for none: with a slot the
    // mesh's box is found without a search.
    bool Clear(const btCollisionObject& meshObject, const btVector3& lo, const btVector3& hi, int slot = -1);

    // A leaf of a mesh's tree (its quantized bounds) that a box asked of it reached into.
    struct Blocker {
        unsigned short lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        bool known = false;
    };

private:
    struct Entry {
        int proxyId;           // the mesh object's broadphase proxy: never reused within a world
        int revision;          // the mesh object's update revision toShape was made for
        btTransform toShape;   // world space → shape space
        bool unturned;         // toShape only shifts (a track's meshes lie in world axes)
        btVector3 lo, hi;      // shape space: the box last found clear
        bool known = false;    // whether lo, hi hold one
        btScalar grow;         // m the next box is grown by beyond the asked one
        Blocker blocker;       // the leaf the last walk of the mesh's tree stopped at
        btVector3 askedAt;     // shape space: the centre of the box last asked anew
        btVector3 ahead;       // unit, across the ground: the way from there to the box asked now; zero for none
        bool asked;            // whether askedAt holds one
    };
    // The entry of meshObject, with toShape as of its current pose; a mesh moved or given
    // another shape since (or another mesh now in its slot) starts over.
    Entry& EntryFor(const btCollisionObject& meshObject, int slot);
    // The search (no slot) or a fresh entry (none in the slot for this mesh and pose).
    Entry& Renew(const btCollisionObject& meshObject, int slot);
    static Entry Fresh(const btCollisionObject& meshObject);
    // Whether [lo, hi] (shape space) grown by grow is clear; if so it becomes e's box.
    static bool Remember(const btConcaveShape& mesh, Entry& e, const btVector3& lo, const btVector3& hi, btScalar grow);

    std::vector<Entry> bySlot_;  // by slot
    std::vector<Entry> others_;  // meshes without a slot
};

}  // namespace engine::physics_internal
