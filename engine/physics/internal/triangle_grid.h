#pragma once
// Engine-internal: triangles of the static world binned into a uniform grid of ground
// cells, for ray casts. A ray looks only at the triangles of the cells under it, nearest
// cell first, and stops at the first cell that starts beyond its nearest hit. A triangle
// is tested at most once per ray, with the back end's own ray-triangle test on the same
// numbers its own tree would hand it, and of two hits at exactly the same distance the
// one on the triangle given first to Build is kept, as a walk in that order would keep
// it: so the grid finds the hit the back end's tree finds when it is given the triangles
// in the order that tree's walk meets them.
//
// A track's rays are short beside the map (wheels' about a metre down, sensors' under
// 20 m across), so a handful of cells holds all they can meet.

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/physics/internal/xz_grid.h"

namespace engine::physics_internal {

class TriangleGrid {
public:
    struct Id {
        int part = 0;   // handed to the ray as the triangle's part
        int index = 0;  // and its index within the part
    };

    // A ray as the grid needs it: the back end's triangle test, whose reportHit (of the
    // subclass) notes the hits it takes.
    class Ray : public btTriangleRaycastCallback {
    public:
        using btTriangleRaycastCallback::btTriangleRaycastCallback;
        bool taken = false;
        btScalar takenFraction = 0;

    protected:
        void Took(btScalar fraction) {
            taken = true;
            takenFraction = fraction;
        }
    };

    using Corners = std::array<float, 9>;  // m: a triangle's three corners, x y z each

    // Bins the triangles: corners in world space and ids, one of each per triangle.
    void Build(std::vector<Corners> corners, std::vector<Id> ids);
    void Clear() { *this = TriangleGrid{}; }
    bool empty() const { return ids_.empty(); }

    // Hands ray the triangles that lie under its segment (m_from → m_to), nearest cells
    // first, until the cells start beyond its m_hitFraction. Not reentrant: one ray at
    // a time (the mark that keeps a triangle from being tested twice lives here).
    void Raycast(Ray& ray) const;
    // Whether the segment from → to passes clear of the heights of every cell under its
    // own bounding box, so that Raycast would hand it no triangle: a look at a few cells
    // that answers most sensor rays (above the road) for a fraction of the walk, before
    // a ray is even set up.
    bool PassesClear(const btVector3& from, const btVector3& to) const;

private:
    struct Box {
        float lo[3];  // m, grown by kPad
        float hi[3];
    };
    // A triangle as a cell lists it: its box beside its number, so that a ray's look at
    // a cell reads one run of memory instead of a box per triangle from all over the map.
    struct Ref {
        float topY;  // m: the box, grown by kPad, its top first (a cell's refs are sorted by it)
        float bottomY;
        float lowX;
        float highX;
        float lowZ;
        float highZ;
        uint32_t triangle;
    };

    // A triangle's box is grown by this much (m) before it is binned and compared with a
    // ray: the back end's test accepts points a hair outside a triangle's edges (about
    // 1e-4 of its height), and the grid's own fractions are rounded.
    static constexpr float kPad = 0.01f;

    uint32_t NextMark() const;

    XzGrid grid_;
    std::vector<Corners> corners_;
    std::vector<Id> ids_;             // in the order given: earlier ones win ties
    std::vector<uint32_t> firsts_;    // per cell and one more: where its triangles start in refs_
    std::vector<Ref> refs_;           // per cell highest top first
    std::vector<float> cellBottoms_;  // m: per cell, the lowest and highest point of its boxes
    std::vector<float> cellTops_;
    mutable std::vector<uint32_t> marks_;  // per triangle: the last ray that tested it
    mutable uint32_t mark_ = 0;
};

}  // namespace engine::physics_internal
