/*
 * Checks that an edit to a collider is noticed, first in the description of its shape and then in
 * what a ray hits. Both tests walk a table whose rows carry the edit as a lambda, so a new case
 * needs only a new row. The first compares descriptions taken before and after the edit and never
 * steps the world. The second steps a fresh world for each row and measures the distance to a box
 * before and after the edit.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/internal/shape_desc.h"
#include "engine/physics/physics.h"
#include "engine/physics/terrain_collider.h"
#include "engine/physics/terrain_data.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::test {
namespace {

using physics_internal::ShapeDesc;

// Each call returns a new asset with the same four heights, so putting one in place of another
// changes which asset is used but not the ground it describes.
std::shared_ptr<TerrainData> FlatData() {
    auto data = std::make_shared<TerrainData>();
    data->SetHeights(2, {0, 0, 0, 0});
    return data;
}

// One row: add puts a collider on a new object, and edit then changes one thing about its shape.
struct ShapeEdit {
    const char* what;
    std::function<Collider&(GameObject&)> add;
    std::function<void(Collider&)> edit;
};

// The cast is unchecked, so the type named in a row's edit must be the one that the row's add
// creates.
template <class C>
C& As(Collider& c) {
    return static_cast<C&>(c);
}

TEST(ColliderSameShape, NoticesAChangeOfEachOwnShapeField) {
    const auto box = [](GameObject& go) -> Collider& { return go.AddComponent<BoxCollider>(); };
    const auto sphere = [](GameObject& go) -> Collider& { return go.AddComponent<SphereCollider>(); };
    const auto capsule = [](GameObject& go) -> Collider& { return go.AddComponent<CapsuleCollider>(); };
    const auto mesh = [](GameObject& go) -> Collider& {
        auto& c = go.AddComponent<MeshCollider>();
        c.SetSharedMesh(GridMesh(10, 2));
        return c;
    };
    const auto terrain = [](GameObject& go) -> Collider& {
        auto& c = go.AddComponent<TerrainCollider>();
        c.terrainData.asset = FlatData();
        return c;
    };
    // The replacement mesh and terrain data are built with the same arguments as the ones they
    // replace, so these two rows fail if shapes are compared by content alone. The terrain heights
    // row is the reverse: the asset stays the same and its contents change.
    const ShapeEdit edits[] = {
        {"box centre", box, [](Collider& c) { As<BoxCollider>(c).center.y = 0.5f; }},
        {"box size", box, [](Collider& c) { As<BoxCollider>(c).size.z = 2; }},
        {"sphere centre", sphere, [](Collider& c) { As<SphereCollider>(c).center.x = -1; }},
        {"sphere radius", sphere, [](Collider& c) { As<SphereCollider>(c).radius = 0.75f; }},
        {"capsule centre", capsule, [](Collider& c) { As<CapsuleCollider>(c).center.z = 1; }},
        {"capsule radius", capsule, [](Collider& c) { As<CapsuleCollider>(c).radius = 0.25f; }},
        {"capsule height", capsule, [](Collider& c) { As<CapsuleCollider>(c).height = 3; }},
        {"capsule direction", capsule, [](Collider& c) { As<CapsuleCollider>(c).direction = 2; }},
        {"mesh made convex", mesh, [](Collider& c) { As<MeshCollider>(c).convex = true; }},
        {"mesh swapped", mesh, [](Collider& c) { As<MeshCollider>(c).SetSharedMesh(GridMesh(10, 2)); }},
        {"terrain heights", terrain, [](Collider& c) { As<TerrainCollider>(c).terrainData.asset->SetHeights(2, {0, 1, 0, 1}); }},
        {"terrain data swapped", terrain, [](Collider& c) { As<TerrainCollider>(c).terrainData.asset = FlatData(); }},
    };
    World world;
    for (const ShapeEdit& e : edits) {
        SCOPED_TRACE(e.what);
        Collider& c = e.add(world.activeScene().CreateGameObject(e.what));
        ShapeDesc before;
        c.DescribeShape(before);
        // Without this check, a SameShape that always said no would pass the check after the edit.
        EXPECT_TRUE(c.SameShape(before));
        e.edit(c);
        ShapeDesc after;
        c.DescribeShape(after);
        EXPECT_FALSE(after == before) << "the edit changes the described shape";
        EXPECT_FALSE(c.SameShape(before));
        // The collider must match its new description, so that one edit counts as a single change
        // and not as a change at each later comparison.
        EXPECT_TRUE(c.SameShape(after));
    }
}

// A box of edge 1 on a post at x = 5, and a ray from the origin along +x.
struct PostEdit {
    const char* what;
    std::function<void(World&, GameObject& post, GameObject& box)> edit;
    float distance;  // m to the first hit after the edit; negative for none
};

// A miss gives -1, which no real hit distance can equal, so callers test the sign.
float HitDistance() {
    RaycastHit hit;
    return Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100) ? hit.distance : -1.0f;
}

TEST(PhysicsColliderChanges, TakeEffectAtTheNextStep) {
    // The box's near face starts at 5 - 0.5 = 4.5. An edge of 3 puts it at 5 - 1.5 = 3.5, and a
    // centre moved by -1 puts it at 4 - 0.5 = 3.5 too. The scale rows stretch the box about x = 5
    // and give the same 3.5.
    const PostEdit edits[] = {
        {"size", [](World&, GameObject&, GameObject& box) { box.GetComponent<BoxCollider>()->size = {3, 1, 1}; }, 3.5f},
        {"centre", [](World&, GameObject&, GameObject& box) { box.GetComponent<BoxCollider>()->center = {-1, 0, 0}; }, 3.5f},
        {"own scale", [](World&, GameObject&, GameObject& box) { box.transform().SetLocalScale({3, 1, 1}); }, 3.5f},
        {"parent's scale", [](World&, GameObject& post, GameObject&) { post.transform().SetLocalScale({3, 1, 1}); }, 3.5f},
        {"resized a step after a move",
         [](World& world, GameObject& post, GameObject& box) {
             // The step in between lets the move take effect by itself, so the resize meets a
             // collider that has already been moved once. The face ends at 7 - 1.5 = 5.5.
             post.transform().SetPosition({7, 0, 0});
             world.Tick(kStep);
             box.GetComponent<BoxCollider>()->size = {3, 1, 1};
         },
         5.5f},
        {"made a trigger", [](World&, GameObject&, GameObject& box) { box.GetComponent<BoxCollider>()->isTrigger = true; }, -1.0f},
        {"moved to a layer rays skip", [](World&, GameObject&, GameObject& box) { box.SetLayer(2); }, -1.0f},
    };
    for (const PostEdit& e : edits) {
        SCOPED_TRACE(e.what);
        World world;
        Scene& s = world.activeScene();
        GameObject& post = s.CreateGameObject("Post");
        post.transform().SetPosition({5, 0, 0});
        GameObject& box = s.CreateGameObject("Box");
        box.transform().SetParent(&post.transform(), false);
        box.AddComponent<BoxCollider>();
        world.Tick(kStep);
        world.Tick(kStep);
        // Proves that the ray meets the unedited box, so a later miss or new distance comes from
        // the edit. A failure here ends the whole test, not just this row.
        ASSERT_FLOAT_EQ(HitDistance(), 4.5f);
        e.edit(world, post, box);
        world.Tick(kStep);
        if (e.distance < 0) EXPECT_LT(HitDistance(), 0.0f);
        else EXPECT_NEAR(HitDistance(), e.distance, 1e-4f);
    }
}

}  // namespace
}  // namespace engine::test
