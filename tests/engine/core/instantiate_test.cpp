/*
 * Checks how Instantiate copies a hierarchy and how lookups by type, tag and name walk one. The
 * fixture builds a Bike with a Wheel child in a scene that never runs and wires them with handles
 * that point inside and outside the pair. Each fixture test makes a copy and examines its handles,
 * pose or awake counts, while the query test builds its own small hierarchy.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/math/rotation.h"

namespace engine::test {
namespace {

// A component with references inside and outside its own hierarchy.
class Wiring : public Behaviour {
    ENGINE_COMPONENT(Wiring)
public:
    float tuning = 1;
    Handle<Transform> wheel;        // a child of the template
    Handle<GameObject> outside;     // an object that is not part of the template
    std::vector<Handle<Wiring>> peers;  // components inside the template
    // Puts a handle one level below the component's own fields, so that remapping is also checked
    // inside a nested struct.
    struct Slot {
        Handle<Transform> point;
        void Reflect(FieldVisitor& v) { Field(v, "point", point); }
    } slot;
    // Left out of Reflect, since it counts the wakes of this one instance and is not part of its
    // declared data.
    int awakeCount = 0;

    void Reflect(FieldVisitor& v) override {
        Field(v, "tuning", tuning);
        Field(v, "wheel", wheel);
        Field(v, "outside", outside);
        Field(v, "peers", peers);
        Field(v, "slot", slot);
    }
    void Awake() override { ++awakeCount; }
};

struct TemplateFixture : ::testing::Test {
    World world;
    Scene assets{"Assets"};  // never started: its components never wake
    GameObject* root = nullptr;
    GameObject* wheel = nullptr;
    GameObject* other = nullptr;

    void SetUp() override {
        root = &assets.CreateGameObject("Bike");
        wheel = &assets.CreateGameObject("Wheel", &root->transform());
        wheel->transform().SetLocalPosition({0, 0.5f, 1});
        other = &world.activeScene().CreateGameObject("Track");
        auto& w = root->AddComponent<Wiring>();
        w.tuning = 7;
        w.wheel = &wheel->transform();
        w.outside = other;
        auto& childWiring = wheel->AddComponent<Wiring>();
        // One handle refers to the component that holds it and one to a component on the child, so
        // a copy has to redirect both kinds.
        w.peers = {Handle<Wiring>(&w), Handle<Wiring>(&childWiring)};
        w.slot.point = &wheel->transform();
        root->tag = "Player";
    }
};

TEST_F(TemplateFixture, CopyRemapsReferencesIntoTheCopiedHierarchy) {
    GameObject& copy = Instantiate(*root, {10, 0, 0}, Euler(0, 90, 0));
    auto* w = copy.GetComponent<Wiring>();
    ASSERT_NE(w, nullptr);
    // Reached through the copy's own transform, because the template's wheel has the same name.
    GameObject* copiedWheel = &copy.transform().GetChild(0)->gameObject();
    // Only the root's name gets the suffix; the wheel keeps its own.
    EXPECT_EQ(copy.name, "Bike(Clone)");
    EXPECT_EQ(copiedWheel->name, "Wheel");
    EXPECT_EQ(copy.tag, "Player");
    EXPECT_EQ(w->tuning, 7);
    EXPECT_EQ(w->wheel.Get(), &copiedWheel->transform());
    EXPECT_EQ(w->slot.point.Get(), &copiedWheel->transform());
    EXPECT_EQ(w->outside.Get(), other);  // outside references are kept
    ASSERT_EQ(w->peers.size(), 2u);
    EXPECT_EQ(w->peers[0].Get(), w);
    EXPECT_EQ(w->peers[1].Get(), copiedWheel->GetComponent<Wiring>());
    // The template itself is untouched and never woke.
    EXPECT_EQ(root->GetComponent<Wiring>()->wheel.Get(), &wheel->transform());
    EXPECT_EQ(root->GetComponent<Wiring>()->awakeCount, 0);
    EXPECT_EQ(w->awakeCount, 1);
}

// The wheel's offset (0, 0.5, 1) turned by 90 degrees about Y becomes (1, 0.5, 0), and adding the
// position (10, 0, 0) gives (11, 0.5, 0).
TEST_F(TemplateFixture, CopyIsPlacedAtTheGivenPoseWithChildrenFollowing) {
    GameObject& copy = Instantiate(*root, {10, 0, 0}, Euler(0, 90, 0));
    const Vec3 p = copy.transform().GetChild(0)->position();
    // The child sat 1 m ahead of the root; yawed right by 90 degrees that is +X.
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.y, 0.5f, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
}

TEST_F(TemplateFixture, HandlesToADestroyedCopyReadAsAbsent) {
    GameObject& copy = Instantiate(*root);
    Handle<GameObject> h(copy);
    Handle<Wiring> hw(copy.GetComponent<Wiring>());
    Handle<Transform> hc(copy.transform().GetChild(0));
    EXPECT_TRUE(h && hw && hc);
    // Only the root is named here, but its component and its child go with it, so all three
    // handles end up empty.
    Destroy(copy);
    EXPECT_TRUE(h);  // still there until the frame ends
    world.Tick(0.02f);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hw);
    EXPECT_FALSE(hc);
    // A new object reusing the slot does not revive the old handle.
    GameObject& fresh = world.activeScene().CreateGameObject("Fresh");
    EXPECT_FALSE(h);
    EXPECT_TRUE(Handle<GameObject>(fresh));
}

TEST_F(TemplateFixture, InactiveTemplateChildStaysInactiveInCopy) {
    // Set on the template before copying, so the copy has to take over the child's own active
    // flag.
    wheel->SetActive(false);
    GameObject& copy = Instantiate(*root);
    GameObject& copiedWheel = copy.transform().GetChild(0)->gameObject();
    EXPECT_FALSE(copiedWheel.activeSelf());
    EXPECT_EQ(copiedWheel.GetComponent<Wiring>()->awakeCount, 0);
    // The first activation wakes the component during this call, with no Tick needed.
    copiedWheel.SetActive(true);
    EXPECT_EQ(copiedWheel.GetComponent<Wiring>()->awakeCount, 1);
}

TEST(SceneQueries, FindsByTypeTagAndNameInHierarchyOrderSkippingInactive) {
    World world;
    Scene& s = world.activeScene();
    GameObject& a = s.CreateGameObject("A");
    GameObject& b = s.CreateGameObject("B", &a.transform());
    GameObject& c = s.CreateGameObject("C");
    b.AddComponent<Wiring>();
    c.AddComponent<Wiring>();
    b.tag = "Player";
    c.tag = "Player";
    // The walk visits A, its child B and then C. A has no Wiring, so B is the first match.
    EXPECT_EQ(FindObjectOfType<Wiring>()->gameObject().name, "B");
    EXPECT_EQ(FindObjectsOfType<Wiring>().size(), 2u);
    EXPECT_EQ(FindWithTag("Player"), &b);
    EXPECT_EQ(FindGameObject("C"), &c);
    // B's own flag is unchanged, but an inactive parent hides it from the queries as well.
    a.SetActive(false);
    EXPECT_EQ(FindObjectOfType<Wiring>()->gameObject().name, "C");
    // Passing true includes inactive objects, so B is counted again.
    EXPECT_EQ(FindObjectsOfType<Wiring>(true).size(), 2u);
    EXPECT_EQ(FindGameObject("B"), nullptr);
    EXPECT_EQ(a.GetComponentInChildren<Wiring>(true), b.GetComponent<Wiring>());
    // The search upwards starts at the object itself, so B's own Transform is found before that of
    // its parent.
    EXPECT_EQ(b.GetComponentInParent<Transform>(), &b.transform());
    // Looking up a child through its parent's transform still finds B while it is inactive, unlike
    // FindGameObject above.
    EXPECT_EQ(a.transform().Find("B"), &b.transform());
}

}  // namespace
}  // namespace engine::test
