// MeshClearance answers whether any triangle of a static mesh or height field reaches
// into a box, remembering a box known to be clear. Its answers must agree with the back
// end's own listing of the triangles: never "clear" where a triangle's bounds reach in,
// and "clear" wherever none comes near, through every remembered box and its regrowth.

#include "engine/physics/internal/mesh_clearance.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/math/random.h"

namespace engine::test {
namespace {

using physics_internal::MeshClearance;

// Every triangle of the shape, in the shape's own space.
class Collect final : public btTriangleCallback {
public:
    void processTriangle(btVector3* t, int, int) override { triangles.push_back({t[0], t[1], t[2]}); }
    std::vector<std::array<btVector3, 3>> triangles;
};

// Whether any triangle's bounds overlap the shape-space box [lo, hi] grown by room.
bool AnyTriangleNear(const std::vector<std::array<btVector3, 3>>& triangles, btVector3 lo, btVector3 hi, float room) {
    lo -= btVector3(room, room, room);
    hi += btVector3(room, room, room);
    for (const auto& t : triangles) {
        btVector3 tlo = t[0], thi = tlo;
        for (int k = 1; k < 3; ++k) {
            tlo.setMin(t[k]);
            thi.setMax(t[k]);
        }
        if (tlo.x() <= hi.x() && thi.x() >= lo.x() && tlo.y() <= hi.y() && thi.y() >= lo.y() && tlo.z() <= hi.z() && thi.z() >= lo.z())
            return true;
    }
    return false;
}

// A bumpy ground: heights from a few sines, so triangles tilt every way.
float Bump(float x, float z) { return 1.5f * std::sin(0.21f * x) + 0.8f * std::cos(0.17f * z + 0.3f * x); }

struct Ground {
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::vector<float> heights;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btCollisionShape> shape;
};

constexpr int kCells = 24;
constexpr float kCell = 2.5f;  // m

void MakeMesh(Ground& g) {
    const float origin = -kCells * kCell / 2;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x) {
            const float px = origin + static_cast<float>(x) * kCell, pz = origin + static_cast<float>(z) * kCell;
            g.vertices.emplace_back(px, Bump(px, pz), pz);
        }
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const int a = z * (kCells + 1) + x;
            g.indices.insert(g.indices.end(), {a, a + kCells + 1, a + 1, a + 1, a + kCells + 1, a + kCells + 2});
        }
    g.array = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(g.indices.size() / 3), g.indices.data(), 3 * sizeof(int),
                                                           static_cast<int>(g.vertices.size()), &g.vertices[0][0], sizeof(btVector3));
    g.shape = std::make_unique<btBvhTriangleMeshShape>(g.array.get(), true, true);
}

void MakeHeightField(Ground& g) {
    const int n = kCells + 1;
    float lo = 1e9f, hi = -1e9f;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float h = Bump(static_cast<float>(x) * kCell, static_cast<float>(z) * kCell);
            g.heights.push_back(h);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    auto field = std::make_unique<btHeightfieldTerrainShape>(n, n, g.heights.data(), lo, hi, 1, false);
    field->setLocalScaling(btVector3(kCell, 1, kCell));
    g.shape = std::move(field);
}

// The answer for a world box, checked against the triangles of the object at pose, in
// the shape's own space (where the box reaches at least as far as its world bounds do).
void Check(const std::vector<std::array<btVector3, 3>>& triangles, const btTransform& pose, const btVector3& worldLo,
           const btVector3& worldHi, bool answer, int step) {
    btVector3 lo, hi;
    btTransformAabb(worldLo, worldHi, 0, pose.inverse(), lo, hi);
    if (AnyTriangleNear(triangles, lo, hi, 0)) {
        EXPECT_FALSE(answer) << step;
    } else if (!AnyTriangleNear(triangles, lo, hi, 0.1f)) {
        // Nothing within 10 cm: the box is clear (the answer may widen a little for
        // rounding and the tree's quantized bounds, never by that much).
        EXPECT_TRUE(answer) << step;
    }
}

TEST(MeshClearance, AgreesWithTheBackEndsTrianglesForMeshesAndHeightFields) {
    // Without a slot, and in a slot; halfway through the mesh is moved, and now and then a
    // second object of the same shape elsewhere is asked about in the same slot (as when
    // the world hands slots out anew), so that nothing remembered for one pose or object
    // may answer for another.
    struct Case {
        bool heightField;
        int slot;
    };
    for (const Case c : {Case{false, -1}, Case{true, -1}, Case{false, 0}, Case{true, 3}}) {
        SCOPED_TRACE(testing::Message() << (c.heightField ? "height field" : "triangle mesh") << ", slot " << c.slot);
        Ground ground;
        if (c.heightField) MakeHeightField(ground);
        else MakeMesh(ground);
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btCollisionWorld world(&dispatcher, &broadphase, &config);
        btCollisionObject object, twin;
        object.setCollisionShape(ground.shape.get());
        twin.setCollisionShape(ground.shape.get());
        btTransform pose(btQuaternion::getIdentity(), btVector3(7, -2, 3));
        const btTransform twinPose(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(90, 1, -20));
        object.setWorldTransform(pose);
        twin.setWorldTransform(twinPose);
        world.addCollisionObject(&object);
        world.addCollisionObject(&twin);

        Collect all;
        const btVector3 far(1e4f, 1e4f, 1e4f);
        static_cast<btConcaveShape*>(ground.shape.get())->processAllTriangles(&all, -far, far);
        ASSERT_FALSE(all.triangles.empty());

        MeshClearance clearance;
        Random random(7);
        int clear = 0, blocked = 0;
        // A box wandering over the ground at varying heights, in small steps (so that
        // remembered boxes answer) with now and then a jump (so that they must not).
        btVector3 centre(0, 1, 0);
        for (int i = 0; i < 3000; ++i) {
            if (i == 1500) {
                pose = btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(-3, 0.5f, 8));
                object.setWorldTransform(pose);
                world.updateSingleAabb(&object);
            }
            if (i % 50 == 0) centre = btVector3(random.Range(-30.0f, 30.0f), random.Range(-4.0f, 4.0f), random.Range(-30.0f, 30.0f));
            centre += btVector3(random.Range(-0.6f, 0.6f), random.Range(-0.15f, 0.15f), random.Range(-0.6f, 0.6f));
            const btVector3 half(random.Range(0.2f, 2.0f), random.Range(0.1f, 0.6f), random.Range(0.2f, 2.0f));
            const bool askTwin = c.slot >= 0 && i % 10 == 9;
            const btTransform& at = askTwin ? twinPose : pose;
            // The world box round the shape-space box.
            btVector3 worldLo, worldHi;
            btTransformAabb(centre - half, centre + half, 0, at, worldLo, worldHi);
            const bool answer = clearance.Clear(askTwin ? twin : object, worldLo, worldHi, c.slot);
            Check(all.triangles, at, worldLo, worldHi, answer, i);
            (answer ? clear : blocked)++;
        }
        // The walk saw both kinds of box.
        EXPECT_GT(clear, 300);
        EXPECT_GT(blocked, 300);
        world.removeCollisionObject(&twin);
        world.removeCollisionObject(&object);
    }
}

}  // namespace
}  // namespace engine::test
