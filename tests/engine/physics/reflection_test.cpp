/*
 * Pins down what the physics components expose to reflection, the wheel's default tuning, and the
 * copying of a vehicle from a separate scene. A visitor gathers field names while a component's
 * Reflect walks its fields, and NamesOf returns that list for a freshly built component. The last
 * test goes further: it tunes a car outside the world, instantiates it twice and simulates the
 * copies.
 */
#include <gtest/gtest.h>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/terrain.h"
#include "engine/physics/terrain_collider.h"
#include "tests/engine/physics/test_vehicles.h"

namespace engine::test {
namespace {

// Lists every field a component reflects, nested structs as "outer.inner".
class FieldNames final : public FieldVisitorBase {
public:
    std::vector<std::string> names;
    void Visit(std::string_view n, bool&) override { Add(n); }
    void Visit(std::string_view n, int&) override { Add(n); }
    void Visit(std::string_view n, float&) override { Add(n); }
    void Visit(std::string_view n, Vec3&) override { Add(n); }
    void Visit(std::string_view n, AssetField) override { Add(n); }
    void Visit(std::string_view n, StructField f) override {
        // The prefix must be set before the nested struct reflects into this same visitor, so that
        // Add sees it: "suspensionSpring" and then "spring" give "suspensionSpring.spring". It
        // holds one level of nesting, and clearing it lets the next plain field go unprefixed.
        prefix_ = std::string(n) + ".";
        f.reflect(f.object, *this);
        prefix_.clear();
    }
    using FieldVisitorBase::Visit;

private:
    void Add(std::string_view n) { names.push_back(prefix_ + std::string(n)); }
    std::string prefix_;
};

template <class T>
std::vector<std::string> NamesOf() {
    // The component stands alone without a GameObject, so T needs a default constructor and its
    // Reflect must work unattached.
    T component;
    FieldNames v;
    component.Reflect(v);
    return v.names;
}

using Names = std::vector<std::string>;

TEST(PhysicsReflection, EveryComponentListsItsTuningFieldsOnceInOrder) {
    // Comparing whole vectors makes a missing, extra, repeated or reordered field fail, so adding
    // a reflected field means updating its list here.
    EXPECT_EQ(NamesOf<Rigidbody>(), (Names{"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints", "maxAngularVelocity"}));
    EXPECT_EQ(NamesOf<BoxCollider>(), (Names{"isTrigger", "material", "center", "size"}));
    EXPECT_EQ(NamesOf<SphereCollider>(), (Names{"isTrigger", "material", "center", "radius"}));
    EXPECT_EQ(NamesOf<CapsuleCollider>(), (Names{"isTrigger", "material", "center", "radius", "height", "direction"}));
    EXPECT_EQ(NamesOf<MeshCollider>(), (Names{"isTrigger", "material", "convex", "sharedMesh"}));
    EXPECT_EQ(NamesOf<TerrainCollider>(), (Names{"isTrigger", "material", "terrainData"}));
    EXPECT_EQ(NamesOf<Terrain>(), (Names{"terrainData"}));
    const Names curve{"extremumSlip", "extremumValue", "asymptoteSlip", "asymptoteValue", "stiffness"};
    Names wheel{"center", "radius", "mass", "wheelDampingRate", "suspensionDistance", "suspensionSpring.spring", "suspensionSpring.damper",
                "suspensionSpring.targetPosition"};
    // Both friction curves reflect the same five names, so the 8 names above grow to 18.
    for (const char* group : {"forwardFriction.", "sidewaysFriction."})
        for (const auto& c : curve) wheel.push_back(group + c);
    EXPECT_EQ(NamesOf<WheelCollider>(), wheel);
}

TEST(PhysicsReflection, WheelDefaultsAreTheDocumentedOnes) {
    const WheelCollider w;
    EXPECT_EQ(w.mass, 20.0f);
    EXPECT_EQ(w.radius, 0.5f);
    EXPECT_EQ(w.wheelDampingRate, 0.25f);
    EXPECT_EQ(w.suspensionDistance, 0.3f);
    EXPECT_EQ(w.suspensionSpring, (JointSpring{35000, 4500, 0.5f}));
    EXPECT_EQ(w.forwardFriction, (WheelFrictionCurve{0.4f, 1, 0.8f, 0.5f, 1}));
    EXPECT_EQ(w.sidewaysFriction, (WheelFrictionCurve{0.2f, 1, 0.5f, 0.75f, 1}));
}

TEST(PhysicsReflection, TemplateInAnAssetSceneMakesLiveCopiesWithItsTuning) {
    World world;
    Scene assets("Assets");
    Car car = MakeCar(assets);
    // Tuning is changed before Instantiate, so the copies can only have it by taking the
    // template's current values rather than the defaults.
    for (WheelCollider* w : car.wheels) w->sidewaysFriction.stiffness = 1.5f;
    car.rb->mass = 1200;
    MeshGround(world.activeScene());
    GameObject& a = world.activeScene().Instantiate(car.rb->gameObject(), {-4, kRideHeight, 0}, kQuatIdentity);
    GameObject& b = world.activeScene().Instantiate(car.rb->gameObject(), {4, kRideHeight, 0}, kQuatIdentity);
    world.RunFor(1.0f, kStep);
    for (GameObject* copy : {&a, &b}) {
        EXPECT_EQ(copy->GetComponent<Rigidbody>()->mass, 1200.0f);
        std::vector<WheelCollider*> wheels;
        copy->GetComponentsInChildren(wheels);
        // Stops the test here on a wrong count, since wheels[0] is read next.
        ASSERT_EQ(wheels.size(), 4u);
        EXPECT_EQ(wheels[0]->sidewaysFriction.stiffness, 1.5f);
        EXPECT_TRUE(wheels[0]->isGrounded());
        EXPECT_NEAR(copy->transform().position().y, kRideHeight, 0.005f);
    }
    EXPECT_FALSE(car.wheels[0]->isGrounded()) << "the template itself never simulates";
}

}  // namespace
}  // namespace engine::test
