// Wheels: which surface a wheel stands on (physics material by name, terrain by its
// dominant splat layer) and what the surface then does: particles, skid sound, skid
// marks, the penalty flag, and the off-road effects above 5 m/s.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/physics/terrain.h"
#include "engine/physics/terrain_collider.h"
#include "engine/render/particle_system.h"
#include "game/vehicle/skidmark.h"
#include "game/vehicle/sound_synth.h"
#include "game/vehicle/surface_manager.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {
namespace {

// Makes a new object on each call, so a record and the ground share nothing but the name. A match
// between them therefore has to come from comparing names, not pointers.
std::shared_ptr<engine::PhysicMaterial> Material(const char* name) {
    auto m = std::make_shared<engine::PhysicMaterial>();
    m->name = name;
    return m;
}

// A test car with its controller switched off, so that nothing but the surfaces asks for
// effects; a skid audio source on every wheel; the scene's surface list and skid marks;
// particle templates kept in a scene that never runs.
struct SurfaceScene {
    engine::World world;
    engine::Scene templates{"Templates"};
    // Members are initialised in the order they are declared, and this initialiser creates an
    // object in the templates scene, so that scene has to be declared above it.
    engine::GameObject& dust = ParticleTemplate("Dust");
    engine::GameObject& spray = ParticleTemplate("Spray");
    SurfaceManager* surfaces = nullptr;
    Skidmark* marks = nullptr;
    TestCar t;
    // One clip shared by the material records, so that a test can tell by pointer whether a
    // record's sound reached the audio source.
    std::shared_ptr<engine::AudioClip> skid = SoundSynth::Make("Skid");

    SurfaceScene() {
        UseProjectSettings(world);
        engine::Scene& s = world.activeScene();
        surfaces = &s.CreateGameObject("Surfaces").AddComponent<SurfaceManager>();
        marks = &s.CreateGameObject("Skidmarks").AddComponent<Skidmark>();
    }

    engine::GameObject& ParticleTemplate(const char* name) {
        engine::GameObject& go = templates.CreateGameObject(name);
        go.AddComponent<engine::ParticleSystem>();
        return go;
    }

    // The returned reference points into the surface list, and adding another record may move the
    // earlier ones. Finish changing one record before adding the next, as the tests here do. Add
    // the records before the car's first frame too, because the wheels make their particle copies
    // from them at start.
    PhysicMaterialSurface& AddMaterialSurface(const char* name, SurfaceType type, engine::GameObject* particle = nullptr) {
        PhysicMaterialSurface& r = surfaces->physicMaterialSurface.emplace_back();
        r.surfaceName = name;
        r.surfaceType = type;
        r.physicMaterial.asset = Material(name);
        r.skidParticle = particle;
        r.skidSound.asset = skid;
        r.allowSkidmark = true;
        return r;
    }

    // The car on the ground at the origin, facing +Z.
    void PlaceCar(engine::Vec3 at = {0, 0, 0}) {
        t = BuildTestCar(world.activeScene(), at);
        // The sources go on before any frame runs, so the wheels pick them up in their set-up and
        // silence them.
        for (Wheels* w : t.effects) w->gameObject().AddComponent<engine::AudioSource>();
        t.car->SetEnabled(false);
    }

    // Frames at a steady speed along +Z (m/s), the wheels rolling with it.
    void Roll(float speed, float seconds) {
        // Rounding keeps the frame count right when the float division falls just short: a
        // quotient of 4.9999 gives 5 frames, where plain truncation would give 4.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i) {
            // Set again before each step, because friction and slopes would otherwise change the
            // speed. It also clears sideways and vertical speed, so a call with speed 0 holds the
            // car in place while its wheels find the ground.
            t.rb->SetVelocity({0, 0, speed});
            world.Tick(kStep);
        }
    }

    // Index 3 in both the effects and the wheel colliders is the rear-right wheel, the one the car
    // takes its penalty flag from.
    Wheels& RearRight() const { return *t.effects[3]; }
    engine::AudioSource& SkidSource(std::size_t wheel) const { return *t.effects[wheel]->GetComponent<engine::AudioSource>(); }
};

engine::GameObject& GroundWith(engine::Scene& s, const std::shared_ptr<engine::PhysicMaterial>& material) {
    engine::GameObject& ground = FlatGround(s, 400, 20);
    ground.GetComponent<engine::MeshCollider>()->SetSharedMaterial(material);
    return ground;
}

TEST(WheelsSurface, MaterialInstanceMatchesTheRecordOfTheSharedMaterialsName) {
    SurfaceScene scene;
    PhysicMaterialSurface& gravel = scene.AddMaterialSurface("Gravel", SurfaceType::OnRoad);
    gravel.isPenaltySurface = true;
    // A second record whose name merely begins with the ground's name. It comes later in the list,
    // so if it matched by prefix its ban on skid marks would win, and the useSkidmarks check below
    // would fail.
    PhysicMaterialSurface& longer = scene.AddMaterialSurface("Gravel Pit", SurfaceType::OnRoad);
    longer.allowSkidmark = false;
    // The ground uses its own copy, as a collider does once its material is touched.
    engine::GameObject& ground = GroundWith(scene.world.activeScene(), Material("Gravel"));
    engine::MeshCollider& collider = *ground.GetComponent<engine::MeshCollider>();
    // Asking for the material is what gives the collider its own copy with the suffix. From here
    // on the wheels see "Gravel (Instance)" and still have to find the record called "Gravel".
    ASSERT_EQ(collider.material()->name, "Gravel (Instance)");
    scene.PlaceCar();
    scene.Roll(0, 0.5f);

    const Wheels& wheel = scene.RearRight();
    ASSERT_TRUE(wheel.currentPhysicMaterial);
    EXPECT_EQ(wheel.currentPhysicMaterial->name, "Gravel (Instance)");
    EXPECT_TRUE(wheel.wheelOnPenaltySurface);
    EXPECT_TRUE(wheel.useSkidmarks) << "the longer name is another surface";
    EXPECT_EQ(scene.SkidSource(3).clip.get(), scene.skid.get());

    // The car reads its penalty flag from the rear-right wheel.
    scene.t.car->SetEnabled(true);
    // The controller was off until now, so it needs a few frames to take the flag over from the
    // wheel.
    scene.Roll(0, 0.1f);
    EXPECT_TRUE(scene.t.car->onPenaltySurface);
}

TEST(WheelsSurface, RenamedGroundMaterialIsMatchedByItsNewName) {
    SurfaceScene scene;
    scene.AddMaterialSurface("Gravel", SurfaceType::OnRoad).isPenaltySurface = true;
    // This record leaves the penalty flag unset, and applying it is what clears the flag once the
    // ground is renamed.
    scene.AddMaterialSurface("Asphalt", SurfaceType::OnRoad);
    engine::GameObject& ground = GroundWith(scene.world.activeScene(), Material("Gravel"));
    scene.PlaceCar();
    scene.Roll(0, 0.5f);
    ASSERT_TRUE(scene.RearRight().wheelOnPenaltySurface);

    // Renames the collider's own copy while the wheel is standing on it. The material object stays
    // the same, so a match remembered per object would keep the gravel penalty; the name has to be
    // looked at again.
    ground.GetComponent<engine::MeshCollider>()->material()->name = "Asphalt (Instance)";
    scene.Roll(0, 0.1f);
    EXPECT_FALSE(scene.RearRight().wheelOnPenaltySurface);
}

TEST(WheelsSurface, EveryMatchingRecordAppliesInOrderSoTheLastWins) {
    SurfaceScene scene;
    scene.AddMaterialSurface("Asphalt", SurfaceType::OnRoad).isPenaltySurface = true;
    PhysicMaterialSurface& later = scene.AddMaterialSurface("Asphalt", SurfaceType::OnRoad);
    // The two records disagree on both flags: the first gives penalty and marks, this one neither.
    // Stopping at the first match would turn both expectations below around.
    later.allowSkidmark = false;
    GroundWith(scene.world.activeScene(), Material("Asphalt"));
    scene.PlaceCar();
    scene.Roll(0, 0.5f);
    EXPECT_FALSE(scene.RearRight().wheelOnPenaltySurface);
    EXPECT_FALSE(scene.RearRight().useSkidmarks);
}

struct OffRoadCase {
    float speed;  // m/s
    bool effects;
};

TEST(WheelsSurface, OffRoadShowsParticlesMarksAndSoundAboveFiveMetresPerSecondWithoutSlip) {
    // The two speeds lie 0.1 m/s on either side of the 5 m/s limit, and everything else is the
    // same, so speed alone decides the outcome.
    for (const OffRoadCase& c : {OffRoadCase{5.1f, true}, OffRoadCase{4.9f, false}}) {
        SCOPED_TRACE(c.speed);
        SurfaceScene scene;
        scene.AddMaterialSurface("Grass", SurfaceType::OffRoad, &scene.dust);
        GroundWith(scene.world.activeScene(), Material("Grass"));
        scene.PlaceCar({0, 0, -150});
        scene.Roll(c.speed, 1);
        Wheels& wheel = scene.RearRight();
        engine::WheelHit hit;
        // Reads the slip straight from the collider, to show that the effects come from the
        // off-road rule and not from a skid.
        scene.t.wheels[3]->GetGroundHit(hit);
        EXPECT_LT(std::fabs(hit.forwardSlip), 0.4f) << "rolling, not skidding";
        EXPECT_LT(std::fabs(hit.sidewaysSlip), 0.35f);
        // The particle system is chosen from the surface at both speeds. What depends on the speed
        // is whether it emits.
        ASSERT_TRUE(wheel.particleToEmit);
        EXPECT_EQ(wheel.particleToEmit->gameObject().name, "Dust(Clone)");
        EXPECT_EQ(wheel.shouldEmit, c.effects);
        EXPECT_EQ(wheel.particleToEmit->particleCount() > 0, c.effects);
        EXPECT_EQ(!scene.marks->calls.empty(), c.effects);
        if (c.effects) {
            // The volume is a base of 0.5 plus the size of both slips. Slips of -0.03 and 0.01,
            // for example, give 0.54, since their signs are dropped.
            EXPECT_NEAR(scene.SkidSource(3).volume, 0.5f + std::fabs(hit.forwardSlip) + std::fabs(hit.sidewaysSlip), 1e-4f);
            EXPECT_TRUE(scene.SkidSource(3).isPlaying());
            ASSERT_FALSE(scene.marks->calls.empty());
            EXPECT_FLOAT_EQ(scene.marks->calls.back().intensity, 0.5f);
            // Each mark is handed the index of the wheel's previous one, and -1 stands for no
            // previous mark. Seeing -1 here after a second of rolling would mean that the trail
            // had been cut into separate pieces.
            EXPECT_NE(scene.marks->calls.back().lastIndex, -1) << "one trail while the wheel keeps skidding";
        } else {
            EXPECT_FLOAT_EQ(scene.SkidSource(3).volume, 0);
            EXPECT_EQ(wheel.lastSkid, -1);
        }
    }
}

TEST(WheelsSurface, SkidSoundFadesAtOneVolumeUnitPerSecondOnceTheEffectsStop) {
    SurfaceScene scene;
    scene.AddMaterialSurface("Grass", SurfaceType::OffRoad);
    GroundWith(scene.world.activeScene(), Material("Grass"));
    scene.PlaceCar({0, 0, -150});
    scene.Roll(8, 1);
    engine::AudioSource& source = scene.SkidSource(0);
    const float loud = source.volume;
    // The fade check below takes off 0.2, so the start must be well above that or the floor at 0
    // would hide the rate.
    ASSERT_GE(loud, 0.5f);
    scene.Roll(4, kStep);  // below 5 m/s: nothing more is asked for
    // The test withdraws the request itself instead of relying on the drop in speed, and the
    // controller is off, so nothing raises it again.
    scene.t.effects[0]->shouldEmit = false;
    scene.Roll(4, 0.2f);
    // At one unit per second, 0.2 s takes off 0.2, so 0.54 would become 0.34. The tolerance allows
    // for 0.021 s of fading more or less, since the exact frame in which the fade begins is not
    // fixed here.
    EXPECT_NEAR(source.volume, loud - 0.2f, 0.021f);
    // By now the fade has had at least 1.2 s. From 0.54 that would lead to -0.66 without a floor,
    // so the exact 0 also shows that the volume is clamped.
    scene.Roll(4, 1);
    EXPECT_FLOAT_EQ(source.volume, 0);
    EXPECT_TRUE(source.isPlaying()) << "the loop runs on, silent";
}

TEST(WheelsSurface, MarksArePlacedWhereTheContactWillBeAtTheNextStep) {
    SurfaceScene scene;
    scene.AddMaterialSurface("Grass", SurfaceType::OffRoad);
    GroundWith(scene.world.activeScene(), Material("Grass"));
    scene.PlaceCar({0, 0, -150});
    scene.Roll(10, 0.5f);
    // Counted just before a single frame, so that the difference is what that one frame added:
    // four wheels, four marks.
    const std::size_t before = scene.marks->calls.size();
    scene.Roll(10, kStep);
    ASSERT_EQ(scene.marks->calls.size(), before + 4) << "one mark per wheel per frame";
    const Wheels& wheel = scene.RearRight();
    // The wheels run in order, so the last call recorded in a frame belongs to wheel 3, the one
    // whose contact is used below.
    const Skidmark::Call& mark = scene.marks->calls.back();
    // The mark lies ahead of the measured contact by one step of travel, here 10 * kStep metres
    // along +Z. The tight tolerance would reject a mark placed at the contact itself.
    const engine::Vec3 expected = wheel.wheelHit.point + scene.t.rb->velocity() * kStep;
    EXPECT_NEAR(engine::Distance(mark.pos, expected), 0, 1e-4f);
    EXPECT_NEAR(mark.normal.y, 1, 1e-4f);
}

TEST(WheelsSurface, AWheelThatLeavesTheGroundForOneFrameStartsANewTrail) {
    SurfaceScene scene;
    scene.AddMaterialSurface("Grass", SurfaceType::OffRoad);
    GroundWith(scene.world.activeScene(), Material("Grass"));
    scene.PlaceCar({0, 0, -150});
    scene.Roll(8, 0.5f);
    Wheels& wheel = scene.RearRight();
    ASSERT_NE(wheel.lastSkid, -1);
    // A disabled collider reports no ground hit, which to the wheel is the same as being in the
    // air. The car need not be lifted, so the other three wheels keep their trails.
    scene.t.wheels[3]->SetEnabled(false);  // no ground under it for a step
    scene.Roll(8, kStep);
    EXPECT_EQ(wheel.lastSkid, -1);
    scene.t.wheels[3]->SetEnabled(true);
    const std::size_t before = scene.marks->calls.size();
    scene.Roll(8, kStep);
    int fresh = 0;
    // A call with a last index of -1 starts a trail. Of the marks made in this frame, three should
    // carry on from an earlier index and one should not.
    for (std::size_t i = before; i < scene.marks->calls.size(); ++i) fresh += scene.marks->calls[i].lastIndex == -1 ? 1 : 0;
    EXPECT_EQ(fresh, 1) << "only the landed wheel starts over";
    EXPECT_NE(wheel.lastSkid, -1);
}

TEST(WheelsSurface, SurfacesWithoutSkidMarksBreakTheTrail) {
    SurfaceScene scene;
    scene.AddMaterialSurface("Sand", SurfaceType::OffRoad).allowSkidmark = false;
    GroundWith(scene.world.activeScene(), Material("Sand"));
    scene.PlaceCar({0, 0, -150});
    scene.Roll(8, 0.5f);
    EXPECT_TRUE(scene.marks->calls.empty());
    EXPECT_EQ(scene.RearRight().lastSkid, -1);
    // Shows that the effects really were asked for at 8 m/s, so the missing marks are due to the
    // record and not to a wheel that was doing nothing.
    EXPECT_GT(scene.SkidSource(3).volume, 0) << "the sound plays on";
}

// A flat 200 × 200 m terrain centred on the origin whose 2 × 2 splat map has these
// weights in the cell around (+50, +50) and grass everywhere else.
engine::Terrain& MakeTerrain(engine::Scene& s, std::array<float, 3> northEast) {
    auto data = std::make_shared<engine::TerrainData>();
    data->name = "Field";
    data->SetSize({200, 10, 200});
    data->SetHeights(2, {0, 0, 0, 0});
    data->terrainLayers = {{"Grass", "grass.png"}, {"Mud", "mud.png"}, {"Road", "road.png"}};
    std::vector<float> weights;
    // The weights are listed cell by cell, three per cell, twelve in all. The last cell is the one
    // at +X and +Z; the other three are alike, so their order does not matter.
    for (int cell = 0; cell < 4; ++cell) {
        if (cell == 3) weights.insert(weights.end(), northEast.begin(), northEast.end());
        else weights.insert(weights.end(), {1, 0, 0});
    }
    data->SetAlphamaps(2, 2, weights);
    engine::GameObject& go = s.CreateGameObject("Terrain");
    // A terrain extends from its corner, not its centre. Moving a 200 m square by -100 on both
    // axes makes it reach from -100 to +100.
    go.transform().SetPosition({-100, 0, -100});
    // A negative result means that the settings have no such layer, and the terrain then keeps its
    // default one.
    if (const int track = engine::Settings().NameToLayer("Track"); track >= 0) go.SetLayer(track);
    engine::Terrain& terrain = go.AddComponent<engine::Terrain>();
    terrain.terrainData.asset = data;
    go.AddComponent<engine::TerrainCollider>();
    return terrain;
}

struct MixCase {
    std::array<float, 3> weights;
    int layer;
};

TEST(WheelsSurface, DominantTerrainLayerIsTheLargestWeightTiesToTheLowerIndex) {
    // The layer is the index of the first largest weight. In the first case 0.5 at index 1 beats
    // 0.2, and the equal 0.5 at index 2 does not replace it. With all weights at 0 nothing beats
    // the start value, so the answer is 0.
    const MixCase cases[] = {{{0.2f, 0.5f, 0.5f}, 1}, {{0.1f, 0.2f, 0.7f}, 2}, {{0, 0, 0}, 0}, {{0.4f, 0.4f, 0.2f}, 0}};
    for (const MixCase& c : cases) {
        engine::World world;
        MakeTerrain(world.activeScene(), c.weights);
        Wheels& wheels = world.activeScene().CreateGameObject("Wheel").AddComponent<Wheels>();
        // The weights come back as they were stored, not scaled to a sum of 1. No frame has run,
        // so both methods must find the terrain when they are called.
        EXPECT_EQ(wheels.GetTextureMix({50, 0, 50}), std::vector<float>(c.weights.begin(), c.weights.end()));
        EXPECT_EQ(wheels.GetTerrainTexture({50, 0, 50}), c.layer);
        EXPECT_EQ(wheels.GetTerrainTexture({-50, 0, 50}), 0);
    }
    engine::World bare;
    Wheels& wheels = bare.activeScene().CreateGameObject("Wheel").AddComponent<Wheels>();
    // The empty mix is what tells a missing terrain from grass, because the layer index is 0 in
    // both cases.
    EXPECT_TRUE(wheels.GetTextureMix({0, 0, 0}).empty()) << "no terrain";
    EXPECT_EQ(wheels.GetTerrainTexture({0, 0, 0}), 0);
}

TEST(WheelsSurface, OnTheTerrainTheDominantLayersRecordOverridesTheMaterial) {
    SurfaceScene scene;
    // Mud and road tie at 0.5, so the lower index makes mud the dominant layer here.
    engine::Terrain& terrain = MakeTerrain(scene.world.activeScene(), {0.2f, 0.5f, 0.5f});
    terrain.GetComponent<engine::TerrainCollider>()->SetSharedMaterial(Material("Soil"));
    // The material's record raises the penalty flag and the terrain's record leaves it off. The
    // final value therefore shows which of the two was applied last.
    scene.AddMaterialSurface("Soil", SurfaceType::OnRoad).isPenaltySurface = true;
    TerrainSurface& mud = scene.surfaces->terrainSurfaceTypes.emplace_back();
    mud.surfaceName = "Mud";
    mud.surfaceType = SurfaceType::OffRoad;
    mud.texture = "mud.png";
    mud.skidParticle = &scene.spray;
    mud.allowSkidmark = false;
    scene.PlaceCar({50, 0, 5});  // the mud cell begins at z = 0
    scene.Roll(6, 0.5f);
    const Wheels& wheel = scene.RearRight();
    EXPECT_EQ(wheel.currentTexture, "mud.png");
    EXPECT_EQ(wheel.currentPhysicMaterial->name, "Soil (Instance)");
    EXPECT_FALSE(wheel.wheelOnPenaltySurface) << "the terrain record comes last";
    EXPECT_FALSE(wheel.useSkidmarks);
    ASSERT_TRUE(wheel.particleToEmit);
    EXPECT_EQ(wheel.particleToEmit->gameObject().name, "Spray(Clone)");
    EXPECT_TRUE(wheel.shouldEmit) << "mud is off-road";

    // Rolling back into grass: the grass layer has no record, so the mud's effects stay.
    scene.Roll(-6, 2);
    // The car started at z = 5, went 3 m forward and then 12 m back, which puts it near z = -4,
    // with its rear wheels further back still and inside the grass cell.
    EXPECT_EQ(wheel.currentTexture, "grass.png");
    EXPECT_EQ(wheel.particleToEmit->gameObject().name, "Spray(Clone)");
}

TEST(WheelsSurface, LeavingTheTerrainForAMeshClearsTheTextureAndAWheelInTheAirKeepsItsSurface) {
    SurfaceScene scene;
    MakeTerrain(scene.world.activeScene(), {0, 1, 0});
    scene.PlaceCar({50, 0, 50});
    scene.Roll(0, 0.5f);
    Wheels& wheel = scene.RearRight();
    EXPECT_EQ(wheel.currentTexture, "mud.png");
    scene.t.wheels[3]->SetEnabled(false);
    scene.Roll(0, kStep);
    // Without a hit there is no new surface to read, so the wheel keeps the last one and does not
    // fall back to an empty texture.
    EXPECT_EQ(wheel.currentTexture, "mud.png") << "in the air";

    SurfaceScene road;
    GroundWith(road.world.activeScene(), Material("Asphalt"));
    engine::Terrain& terrain = MakeTerrain(road.world.activeScene(), {0, 1, 0});
    // The terrain still covers the car's position in x and z, where its dominant layer is mud. A
    // wheel that looked only at the position would report mud.png; it has to go by the collider it
    // actually touches.
    terrain.transform().SetPosition({-100, -5, -100});  // below the road
    road.PlaceCar({50, 0, 50});
    // Planted by hand in place of a drive across a terrain, so that the empty string below proves
    // that the texture was cleared and not just never set.
    road.RearRight().currentTexture = "left over";
    road.Roll(0, 0.5f);
    EXPECT_EQ(road.RearRight().currentTexture, "");
}

}  // namespace
}  // namespace Velrun::test
