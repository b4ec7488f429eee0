// Wheels at start: the suspension set-up the drive components ask for, one particle
// copy per distinct surface template, the skid audio source, and a scene without
// surfaces.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/math/rotation.h"
#include "engine/render/particle_system.h"
#include "game/vehicle/surface_manager.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {
namespace {

// Counts direct children alone, by exact name, so a result of 2 means that a second copy was made
// under the same wheel.
int ChildrenNamed(const engine::Transform& parent, std::string_view name) {
    return static_cast<int>(std::count_if(parent.children().begin(), parent.children().end(),
                                          [&](const engine::Transform* c) { return c->gameObject().name == name; }));
}

TEST(WheelsSetup, SetupWheelColliderSetsSpringDamperMassAndSpinDampingKeepingTheTarget) {
    engine::World world;
    engine::GameObject& go = world.activeScene().CreateGameObject("Wheel");
    engine::WheelCollider& wheel = go.AddComponent<engine::WheelCollider>();
    // Set before the call to a value that the call is not given. Were the whole spring struct
    // overwritten with fresh values, the 0.3 would be lost and the check below would fail.
    wheel.suspensionSpring.targetPosition = 0.3f;
    Wheels& wheels = go.AddComponent<Wheels>();
    // The arguments are mass, spring and damper in that order: 150 ends up in mass, 60000 in
    // spring and 4500 in damper. The spin damping of 1 checked below is not passed in, so the
    // method supplies it. No frame has run yet, so the method also has to find the collider by
    // itself.
    wheels.SetupWheelCollider(150, 60000, 4500);
    EXPECT_EQ(wheels.wheelCollider.Get(), &wheel) << "found on the same object";
    EXPECT_FLOAT_EQ(wheel.suspensionSpring.spring, 60000);
    EXPECT_FLOAT_EQ(wheel.suspensionSpring.damper, 4500);
    EXPECT_FLOAT_EQ(wheel.suspensionSpring.targetPosition, 0.3f);
    EXPECT_FLOAT_EQ(wheel.mass, 150);
    EXPECT_FLOAT_EQ(wheel.wheelDampingRate, 1);

    // The capture has to exist before the call that logs. The object has no collider, so the call
    // must report that by the object's name and return without touching a suspension.
    engine::LogCapture log;
    world.activeScene().CreateGameObject("Hub").AddComponent<Wheels>().SetupWheelCollider(50, 25000, 2000);
    EXPECT_TRUE(log.Contains("Wheels on 'Hub' has no WheelCollider on its object; add one to set up the suspension"));
}

// Keeps the templates in a scene outside the ticked world. The surface records hold plain pointers
// to them, so this object must outlive the world that uses them, which is why the test declares it
// first.
struct Templates {
    engine::Scene scene{"Templates"};
    engine::GameObject& Add(const char* name) {
        engine::GameObject& go = scene.CreateGameObject(name);
        go.AddComponent<engine::ParticleSystem>();
        return go;
    }
};

TEST(WheelsSetup, SurfacesSharingATemplateShareOneParticleCopyOnEachWheel) {
    Templates templates;
    engine::GameObject& dust = templates.Add("Dust");
    engine::GameObject& spray = templates.Add("Spray");
    engine::World world;
    engine::Scene& s = world.activeScene();
    SurfaceManager& surfaces = s.CreateGameObject("Surfaces").AddComponent<SurfaceManager>();
    surfaces.terrainSurfaceTypes.resize(2);
    surfaces.terrainSurfaceTypes[0].skidParticle = &dust;
    surfaces.terrainSurfaceTypes[1].skidParticle = &spray;
    // With the two terrain records this makes five records, four of them with a particle but just
    // two distinct templates. One copy per record would give four children on a wheel instead of
    // two.
    surfaces.physicMaterialSurface.resize(3);
    surfaces.physicMaterialSurface[0].skidParticle = &dust;
    surfaces.physicMaterialSurface[2].skidParticle = &spray;  // the middle one has none
    // The offset and the 40 degree yaw make world and local placement differ: a copy that merely
    // took over its wheel's rotation would be 40 degrees off in the rotation check below.
    TestCar t = BuildTestCar(s, {3, 0, 7}, engine::Euler(0, 40, 0));
    world.Tick(kStep);

    for (Wheels* wheel : t.effects) {
        const engine::Transform& hub = wheel->transform();
        // Comparing the whole list also catches a repeated name or a changed order, which the
        // counts of children would not show.
        EXPECT_EQ(wheel->wheelParticleChildren, (std::vector<std::string>{"Dust(Clone)", "Spray(Clone)"}));
        EXPECT_EQ(ChildrenNamed(hub, "Dust(Clone)"), 1);
        EXPECT_EQ(ChildrenNamed(hub, "Spray(Clone)"), 1);
        for (engine::Transform* child : hub.children()) {
            const auto* particles = child->gameObject().GetComponent<engine::ParticleSystem>();
            ASSERT_NE(particles, nullptr);
            EXPECT_FALSE(particles->emission.enabled) << "emitted by hand only";
            EXPECT_LT(engine::Distance(child->position(), hub.position()), 1e-4f);
            EXPECT_LT(engine::QuatAngle(child->rotation(), engine::kQuatIdentity), 0.01f) << "placed with no rotation";
        }
    }
    EXPECT_EQ(dust.transform().childCount(), 0) << "the templates stay as they are";

    // A copy of the running car (a ghost, say) brings its wheels' copies along and adds none.
    engine::GameObject& ghost = s.Instantiate(*t.root, {20, 0, 0}, engine::kQuatIdentity);
    // This is the first frame of the ghost's wheels, which already have both children and both
    // names from the copied car. Adding copies again would give two children named Dust(Clone) and
    // four names in the list.
    world.Tick(kStep);
    for (const engine::Transform* hub : ghost.transform().children()) {
        const auto* wheel = hub->gameObject().GetComponent<Wheels>();
        if (wheel == nullptr) continue;
        EXPECT_EQ(ChildrenNamed(*hub, "Dust(Clone)"), 1);
        EXPECT_EQ(wheel->wheelParticleChildren.size(), 2u);
    }
}

TEST(WheelsSetup, SkidAudioSourceIsMadeA3DLoopThatStartsSilent) {
    engine::World world;
    engine::Scene& s = world.activeScene();
    s.CreateGameObject("Surfaces").AddComponent<SurfaceManager>();
    TestCar t = BuildTestCar(s);
    // Added before the first tick, so that the wheel finds it during its set-up. Wheel 1 gets none
    // and serves as the counter-example at the end.
    engine::AudioSource& source = t.effects[0]->gameObject().AddComponent<engine::AudioSource>();
    world.Tick(kStep);
    EXPECT_EQ(t.effects[0]->skidAudioSource.Get(), &source);
    EXPECT_FLOAT_EQ(source.spatialBlend, 1);
    EXPECT_TRUE(source.loop);
    EXPECT_FLOAT_EQ(source.volume, 0) << "heard only once a surface asks for it";
    EXPECT_FALSE(t.effects[1]->skidAudioSource) << "optional";
}

TEST(WheelsSetup, WithoutASurfaceManagerTheWheelsDoNothing) {
    engine::World world;
    engine::Scene& s = world.activeScene();
    FlatGround(s);
    TestCar t = BuildTestCar(s);
    engine::AudioSource& source = t.effects[3]->gameObject().AddComponent<engine::AudioSource>();
    // Raises a request for effects by hand, so that the checks below show it being ignored and not
    // merely absent.
    t.effects[3]->shouldEmit = true;
    world.RunFor(0.5f, kStep);
    const Wheels& wheel = *t.effects[3];
    EXPECT_FALSE(wheel.surfaceManager);
    // The car stands on solid ground, so an empty hit means that the wheel did not even ask its
    // collider for the contact.
    EXPECT_EQ(wheel.wheelHit.collider, nullptr);
    // A wheel that had gone through its audio set-up would have turned this down to 0, as the test
    // above shows.
    EXPECT_FLOAT_EQ(source.volume, 1) << "the source is left as the content has it";
    EXPECT_EQ(wheel.lastSkid, -1);
}

}  // namespace
}  // namespace Velrun::test
