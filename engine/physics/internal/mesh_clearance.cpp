#include "engine/physics/internal/mesh_clearance.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

namespace engine::physics_internal {
namespace {

// m: room for the rounding of the back end's own transform into the shape's space (a few
// ulps at track coordinates of a few km).
constexpr btScalar kSlack = 1e-3f;
// m: how far a box asked anew is grown sideways and up; down it grows a fiftieth of that,
// since a racer rides a few tenths of a metre above the road and the road's triangles'
// bounds reach up to their highest corner (on the bench race a tenth took half as many
// walks of the tree again as a fiftieth).
constexpr btScalar kFirstGrow = 2;
constexpr btScalar kLeastGrow = 0.25f;
constexpr btScalar kMostGrow = 16;
constexpr btScalar kDownShare = 0.02f;
// Across the ground, a box asked anew grows ahead of the way the body went since it last
// had to ask, by up to this many times its growth more, and behind it by less: a racer
// leaves its box through the front (on the bench race, 36 k walks of the tree with the
// growth the same all round, 20 k with this).
constexpr btScalar kAhead = 4;
// m: moves between two askings longer than this are jumps (a respawn), with no way ahead.
constexpr btScalar kLongestMove = 50;
// Entries of meshes without a slot kept per body before they are all dropped (meshes come
// and go with scenes).
constexpr std::size_t kMostEntries = 32;

// Notes whether any triangle's bounds overlap the box, as the back end's convex-triangle
// tests sort triangles out by their bounds before testing them.
class AnyTriangle final : public btTriangleCallback {
public:
    AnyTriangle(const btVector3& lo, const btVector3& hi) : lo_(lo), hi_(hi) {}
    void processTriangle(btVector3* triangle, int, int) override {
        if (!found && TestTriangleAgainstAabb2(triangle, lo_, hi_)) found = true;
    }
    bool found = false;

private:
    btVector3 lo_, hi_;
};

// The back end keeps the number of nodes in use and a height field's sample counts
// behind protected access; derived types may name them.
struct TreePeek : btQuantizedBvh {
    static int NodesInUse(const btQuantizedBvh& tree) { return tree.*(&TreePeek::m_curNodeIndex); }
};
struct HeightsPeek : btHeightfieldTerrainShape {
    static int Width(const btHeightfieldTerrainShape& f) { return f.*(&HeightsPeek::m_heightStickWidth); }
    static int Length(const btHeightfieldTerrainShape& f) { return f.*(&HeightsPeek::m_heightStickLength); }
    // The samples as stored, when they are floats (as the engine makes them); else null.
    static const float* Floats(const btHeightfieldTerrainShape& f) {
        return f.*(&HeightsPeek::m_heightDataType) == PHY_FLOAT ? f.*(&HeightsPeek::m_heightfieldDataFloat) : nullptr;
    }
    static btScalar OriginY(const btHeightfieldTerrainShape& f) { return (f.*(&HeightsPeek::m_localOrigin)).y(); }
};

// A triangle mesh's tree, walked as the back end walks it but stopping at the first leaf
// whose (slightly widened, quantized) bounds overlap the box: no overlapping leaf, no
// overlapping triangle. That leaf's bounds are kept in blocker: while a box still
// overlaps them, the walk would stop again, and need not be made.
bool TreeClear(const btBvhTriangleMeshShape& mesh, const btVector3& lo, const btVector3& hi, MeshClearance::Blocker& blocker) {
    btOptimizedBvh& tree = *const_cast<btBvhTriangleMeshShape&>(mesh).getOptimizedBvh();
    if (!tree.isQuantized()) {
        AnyTriangle probe(lo, hi);
        mesh.processAllTriangles(&probe, lo, hi);
        return !probe.found;
    }
    unsigned short qlo[3], qhi[3];
    tree.quantizeWithClamp(qlo, lo, 0);
    tree.quantizeWithClamp(qhi, hi, 1);
    if (blocker.known && testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, blocker.lo, blocker.hi)) return false;
    const btQuantizedBvhNode* node = &tree.getQuantizedNodeArray()[0];
    const int end = TreePeek::NodesInUse(tree);
    for (int index = 0; index < end;) {
        const bool overlap = testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, node->m_quantizedAabbMin, node->m_quantizedAabbMax);
        const bool leaf = node->isLeafNode();
        if (leaf && overlap) {
            std::copy_n(node->m_quantizedAabbMin, 3, blocker.lo);
            std::copy_n(node->m_quantizedAabbMax, 3, blocker.hi);
            blocker.known = true;
            return false;
        }
        const int advance = overlap || leaf ? 1 : node->getEscapeIndex();
        node += advance;
        index += advance;
    }
    return true;
}

// A height field: each cell's two triangles join its four corner samples, and a cell's
// triangles can reach into the box only if the cell overlaps it across the ground and
// its corners' heights span into the box's.
bool HeightsClear(const btHeightfieldTerrainShape& field, const btVector3& lo, const btVector3& hi) {
    const int width = HeightsPeek::Width(field);
    const int length = HeightsPeek::Length(field);
    const btVector3& scale = field.getLocalScaling();
    if (field.getUpAxis() != 1 || width < 2 || length < 2 || scale.x() <= 0 || scale.z() <= 0) {
        AnyTriangle probe(lo, hi);
        field.processAllTriangles(&probe, lo, hi);
        return !probe.found;
    }
    // Samples sit at (i − (samples − 1)/2) × cell; a thousandth of a cell of room keeps a
    // cell that only touches the box's edge in the count despite rounding.
    constexpr btScalar kEdgeRoom = 1e-3f;
    const auto cells = [](btScalar a, btScalar b, btScalar cell, int samples, int& first, int& last) {
        const btScalar half = static_cast<btScalar>(samples - 1) / 2;
        first = std::max(0, static_cast<int>(std::floor(a / cell + half - kEdgeRoom)));
        last = std::min(samples - 2, static_cast<int>(std::floor(b / cell + half + kEdgeRoom)));
        return first <= last;
    };
    int x0, x1, z0, z1;
    if (!cells(lo.x(), hi.x(), scale.x(), width, x0, x1) || !cells(lo.z(), hi.z(), scale.z(), length, z0, z1)) return true;
    // A corner's height as the back end's vertex has it: the sample less the field's
    // centring, scaled; read in place for float samples (a call per corner otherwise).
    const float* samples = HeightsPeek::Floats(field);
    const btScalar originY = HeightsPeek::OriginY(field);
    const auto height = [&](int x, int z) {
        if (samples != nullptr) return (samples[z * width + x] - originY) * scale.y();
        btVector3 v;
        field.getVertex(x, z, v);
        return v.y();
    };
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            btScalar low = BT_LARGE_FLOAT, high = -BT_LARGE_FLOAT;
            for (int corner = 0; corner < 4; ++corner) {
                const btScalar y = height(x + (corner & 1), z + (corner >> 1));
                low = std::min(low, y);
                high = std::max(high, y);
            }
            if (high >= lo.y() && low <= hi.y()) return false;
        }
    return true;
}

bool NoTriangleIn(const btConcaveShape& mesh, const btVector3& lo, const btVector3& hi, MeshClearance::Blocker& blocker) {
    switch (mesh.getShapeType()) {
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
            return TreeClear(static_cast<const btBvhTriangleMeshShape&>(mesh), lo, hi, blocker);
        case TERRAIN_SHAPE_PROXYTYPE:
            return HeightsClear(static_cast<const btHeightfieldTerrainShape&>(mesh), lo, hi);
        default: {
            AnyTriangle probe(lo, hi);
            mesh.processAllTriangles(&probe, lo, hi);
            return !probe.found;
        }
    }
}

bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
    return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() && hi.x() <= outerHi.x() &&
           hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

}  // namespace

MeshClearance::Entry MeshClearance::Fresh(const btCollisionObject& meshObject) {
    const btVector3 zero(0, 0, 0);
    const btTransform toShape = meshObject.getWorldTransform().inverse();
    const btMatrix3x3& b = toShape.getBasis();
    const bool unturned = b[0] == btVector3(1, 0, 0) && b[1] == btVector3(0, 1, 0) && b[2] == btVector3(0, 0, 1);
    return Entry{meshObject.getBroadphaseHandle()->getUid(), meshObject.getUpdateRevisionInternal(), toShape, unturned, zero, zero, false,
                 kFirstGrow, Blocker{}, zero, zero, false};
}

MeshClearance::Entry& MeshClearance::EntryFor(const btCollisionObject& meshObject, int slot) {
    const int id = meshObject.getBroadphaseHandle()->getUid();
    const int revision = meshObject.getUpdateRevisionInternal();
    if (slot >= 0 && static_cast<std::size_t>(slot) < bySlot_.size()) {
        Entry& e = bySlot_[static_cast<std::size_t>(slot)];
        if (e.proxyId == id && e.revision == revision) return e;
    }
    return Renew(meshObject, slot);
}

MeshClearance::Entry& MeshClearance::Renew(const btCollisionObject& meshObject, int slot) {
    const int id = meshObject.getBroadphaseHandle()->getUid();
    const int revision = meshObject.getUpdateRevisionInternal();
    if (slot >= 0) {
        const auto index = static_cast<std::size_t>(slot);
        if (index >= bySlot_.size()) bySlot_.resize(index + 1, Fresh(meshObject));
        return bySlot_[index] = Fresh(meshObject);
    }
    for (Entry& e : others_) {
        if (e.proxyId != id) continue;
        if (e.revision != revision) e = Fresh(meshObject);
        return e;
    }
    if (others_.size() >= kMostEntries) others_.clear();
    return others_.emplace_back(Fresh(meshObject));
}

bool MeshClearance::Clear(const btCollisionObject& meshObject, const btVector3& lo, const btVector3& hi, int slot) {
    const auto& mesh = *static_cast<const btConcaveShape*>(meshObject.getCollisionShape());
    Entry& e = EntryFor(meshObject, slot);
    btVector3 localLo, localHi;
    const btScalar room = mesh.getMargin() + kSlack;
    if (e.unturned) {
        // What the general transform below works out for a basis of ones and zeros.
        const btVector3 half = btScalar(0.5) * (hi - lo) + btVector3(room, room, room);
        const btVector3 centre = btScalar(0.5) * (hi + lo) + e.toShape.getOrigin();
        localLo = centre - half;
        localHi = centre + half;
    } else {
        btTransformAabb(lo, hi, room, e.toShape, localLo, localHi);
    }
    if (e.known && Inside(localLo, localHi, e.lo, e.hi)) return true;

    const btVector3 centre = btScalar(0.5) * (localLo + localHi);
    btVector3 move = centre - e.askedAt;
    move.setY(0);
    const btScalar length = move.length();
    e.ahead = e.asked && length > kSlack && length < kLongestMove ? move / length : btVector3(0, 0, 0);
    e.askedAt = centre;
    e.asked = true;

    // Grown as far as did well last time; failing that, half as far; failing that too, the
    // box asked (outgrown at the next move, but rightly answered).
    if (Remember(mesh, e, localLo, localHi, e.grow)) {
        e.grow = std::min(e.grow * 2, kMostGrow);
        return true;
    }
    const btScalar half = std::max(e.grow / 2, kLeastGrow);
    if (half < e.grow) {
        e.grow = half;
        if (Remember(mesh, e, localLo, localHi, half)) return true;
    }
    e.grow = std::max(e.grow / 2, kLeastGrow);
    return Remember(mesh, e, localLo, localHi, 0);
}

bool MeshClearance::Remember(const btConcaveShape& mesh, Entry& e, const btVector3& lo, const btVector3& hi, btScalar grow) {
    // Along each ground axis: more on the side the body heads for, less on the other.
    const auto reach = [grow](btScalar heading, bool high) {
        const btScalar towards = high ? heading : -heading;
        return grow * (towards > 0 ? 1 + kAhead * towards : 1 + towards);
    };
    const btVector3& a = e.ahead;
    const btVector3 grownLo = lo - btVector3(reach(a.x(), false), grow * kDownShare, reach(a.z(), false));
    const btVector3 grownHi = hi + btVector3(reach(a.x(), true), grow, reach(a.z(), true));
    if (!NoTriangleIn(mesh, grownLo, grownHi, e.blocker)) return false;
    e.lo = grownLo;
    e.hi = grownHi;
    e.known = true;
    return true;
}

}  // namespace engine::physics_internal
