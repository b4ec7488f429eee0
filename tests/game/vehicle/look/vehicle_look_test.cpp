// VehicleLook on the shipped templates: every racer made from them is drawn, its parts
// hang on the nodes the drive component moves, and the wheels follow the wheel poses.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_clip_loader.h"
#include "engine/content/component_registry.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/math/vector_math.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/app/register_game_components.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/look/vehicle_look.h"
#include "game/vehicle/motorbike_controller.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {
namespace {

// Each test spawns vehicles from their templates, or builds a bare object, and then looks for
// drawn parts by name under the nodes that the drive component holds. The parts are there as soon
// as the vehicle exists, so most tests never step the world; the driving test does, to compare
// drawn wheels with collider poses. A fresh fixture, with its own world, is made for each test,
// while loaded templates are shared through Resources and are unloaded at the end.
class VehicleLookTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        // Engine components, the clip loader and the game's components are registered here, ahead
        // of the first Spawn, which loads a template.
        engine::RegisterEngineComponents();
        engine::RegisterAudioClipLoader();
        RegisterGameComponents();
        UseProjectSettings(world);
        FlatGround(world.activeScene(), 3000, 60);
    }
    // Runs before the world member is destroyed, so the spawned copies outlive the templates they
    // were made from for a moment.
    void TearDown() override { engine::Resources::UnloadAll(); }

    engine::GameObject& Spawn(const std::string& path) {
        const engine::GameObject* original = engine::Resources::Load<engine::GameObject>(path);
        EXPECT_NE(original, nullptr) << path;
        return world.activeScene().Instantiate(*original, {0, 0.45f, -1400}, engine::kQuatIdentity);
    }

    engine::World world;
};

// The drawn part of the given name directly under node, or null.
const engine::MeshRenderer* Part(const engine::Transform* node, std::string_view name) {
    // Lets callers pass an unset node straight in: the result is null and their own check fails,
    // in place of a crash here.
    if (node == nullptr) return nullptr;
    // Looks at direct children and no deeper, so a part hung on the wrong node is not found. A
    // child with the right name but no MeshRenderer also gives null.
    for (engine::Transform* child : node->children())
        if (child->gameObject().name == name) return child->gameObject().GetComponent<engine::MeshRenderer>();
    return nullptr;
}

bool HasPaint(const engine::MeshRenderer& part, engine::Color paint) {
    // The paint is converted to the bytes that the mesh stores, so the comparison can be exact.
    // One vertex in that colour is enough.
    const engine::Color32 want = engine::ToColor32(paint);
    for (const engine::Color32& c : part.gameObject().GetComponent<engine::MeshFilter>()->sharedMesh()->colors())
        if (c == want) return true;
    return false;
}

TEST_F(VehicleLookTemplates, EveryShippedVehicleIsDrawnOnTheNodesItsDriveComponentMoves) {
    for (const char* folder : {"Motorbikes/", "PlayerVehicles/", "OpponentVehicles/"})
        for (const char* name : {"Kestrel125", "Tempest1000"}) {
            SCOPED_TRACE(std::string(folder) + name);
            // No step is run between spawns, so it does not matter that all the vehicles stand on
            // the same spot.
            engine::GameObject& bike = Spawn(std::string(folder) + name);
            const auto* look = bike.GetComponent<VehicleLook>();
            const auto* drive = bike.GetComponent<Motorbike_Controller>();
            ASSERT_NE(look, nullptr);
            ASSERT_NE(drive, nullptr);
            // A motorbike's body hangs on its chassis node, whereas a car's, further down, hangs
            // on the root object.
            const engine::MeshRenderer* body = Part(&drive->chassis->transform(), VehicleLook::kBodyName);
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(HasPaint(*body, look->paintColor));
            // The rider is part of the motorbike's body mesh, so its colour is looked for there as
            // well; cars are checked for paint alone.
            EXPECT_TRUE(HasPaint(*body, look->riderColor));
            EXPECT_NE(Part(drive->frontWheelTransform.Get(), VehicleLook::kWheelName), nullptr);
            EXPECT_NE(Part(drive->rearWheelTransform.Get(), VehicleLook::kWheelName), nullptr);
            EXPECT_NE(Part(&drive->brakelightGroup->transform(), VehicleLook::kBrakeLampName), nullptr);
        }
    for (const char* folder : {"Cars/", "PlayerVehicles/", "OpponentVehicles/"})
        for (const char* name : {"Wren16", "SolanoGT"}) {
            SCOPED_TRACE(std::string(folder) + name);
            engine::GameObject& car = Spawn(std::string(folder) + name);
            const auto* look = car.GetComponent<VehicleLook>();
            const auto* drive = car.GetComponent<Car_Controller>();
            ASSERT_NE(look, nullptr);
            ASSERT_NE(drive, nullptr);
            const engine::MeshRenderer* body = Part(&car.transform(), VehicleLook::kBodyName);
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(HasPaint(*body, look->paintColor));
            for (const auto* wheel : {drive->FL_Wheel.Get(), drive->FR_Wheel.Get(), drive->RL_Wheel.Get(), drive->RR_Wheel.Get()})
                EXPECT_NE(Part(wheel, VehicleLook::kWheelName), nullptr);
            EXPECT_NE(Part(&drive->brakelightGroup->transform(), VehicleLook::kBrakeLampName), nullptr);
        }
}

TEST_F(VehicleLookTemplates, TheDrawnWheelsFollowTheWheelPosesWhileTheCarDrives) {
    engine::GameObject& car = Spawn("Cars/Wren16");
    auto* drive = car.GetComponent<Car_Controller>();
    ASSERT_NE(drive, nullptr);
    // Gives the car a second to settle on its wheels before the throttle opens.
    world.RunFor(1, kStep);
    drive->controllable = true;
    drive->motorInput = 1;
    drive->steerInput = 0.5f;
    world.RunFor(1.5f, kStep);
    // Makes sure that the wheels have really rolled; on a car at rest, wheels that never moved
    // could pass the checks below.
    ASSERT_GT(engine::Magnitude(car.GetComponent<engine::Rigidbody>()->velocity()), 3);
    const engine::Transform* nodes[] = {drive->FL_Wheel.Get(), drive->FR_Wheel.Get(), drive->RL_Wheel.Get(), drive->RR_Wheel.Get()};
    const engine::WheelCollider* colliders[] = {drive->FL_WheelCollider.Get(), drive->FR_WheelCollider.Get(), drive->RL_WheelCollider.Get(),
                                                drive->RR_WheelCollider.Get()};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The drawn part is measured, not the node, so an offset or turn between the two would
        // show up as well.
        const engine::MeshRenderer* wheel = Part(nodes[i], VehicleLook::kWheelName);
        ASSERT_NE(wheel, nullptr);
        engine::Vec3 position;
        engine::Quat rotation;
        colliders[i]->GetWorldPose(position, rotation);
        EXPECT_LT(engine::Magnitude(wheel->transform().position() - position), 0.001f);
        // The tyre's axle is the pose's axle: steer and spin show.
        EXPECT_GT(std::fabs(engine::Dot(wheel->transform().right(), rotation * engine::kVecRight)), 0.999f);
        // Here the sign counts: the up axis goes round with the spin, so the drawn wheel must have
        // the same spin angle as the pose, not just the same axle.
        EXPECT_LT(std::fabs(engine::Dot(wheel->transform().up(), rotation * engine::kVecUp) - 1), 0.001f);
    }
}

TEST_F(VehicleLookTemplates, AVehicleWithoutADriveComponentIsReportedAndStaysUndrawn) {
    // Must exist before the component is added, since the message comes during AddComponent and no
    // step follows.
    engine::LogCapture log;
    engine::GameObject& crate = world.activeScene().CreateGameObject("Crate");
    crate.AddComponent<VehicleLook>();
    EXPECT_EQ(log.Count("VehicleLook on 'Crate' finds no Motorbike_Controller or Car_Controller to measure; add one, or remove the look"), 1);
    EXPECT_EQ(crate.transform().childCount(), 0);
}

TEST_F(VehicleLookTemplates, ACopyOfADrawnRacerIsNotDrawnTwice) {
    engine::GameObject& bike = Spawn("Motorbikes/Kestrel125");
    // The source is a racer that is already drawn, so its parts are copied along as children. The
    // copy's look has to accept these and not build a second set.
    engine::GameObject& copy = engine::Instantiate(bike);
    const auto* drive = copy.GetComponent<Motorbike_Controller>();
    int bodies = 0;
    for (engine::Transform* child : drive->chassis->transform().children()) bodies += child->gameObject().name == VehicleLook::kBodyName;
    // Two would mean drawn again; none would mean that the copy lost its body.
    EXPECT_EQ(bodies, 1);
}

}  // namespace
}  // namespace Velrun::test
