/*
 * Drives the player camera frame by frame behind a test vehicle and checks chase smoothing, look
 * flags, pausing, first-person look-around, stepping through viewpoints and the handover to the
 * cinematic camera in playback. CameraScene builds the camera and vehicle, and viewpoints hang
 * below the vehicle; ReplayScene adds a CameraManager and a ReplayManager around it. Tests write
 * input straight into the view's fields, advance with Frames or RunFor, then read its fields or
 * the camera's transform. Viewpoints are added before the frame in which the camera attaches to
 * the vehicle, because that frame collects them, and SwitchCameras is called only after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/camera/camera_manager.h"
#include "game/camera/child_camera_position.h"
#include "game/camera/player_camera.h"
#include "game/replay/replay_manager.h"

namespace Velrun::test {
namespace {

using Mode = PlayerCamera::CameraMode;
constexpr float kFrame = 0.02f;  // s

// The player camera (a Camera with a PlayerCamera, starting at cameraStart) and, when
// asked, the player's vehicle: an object tagged "Player" at vehicleStart, heading
// vehicleHeading degrees, optionally with a body coasting at a set velocity.
struct CameraScene {
    struct Options {
        bool vehicle = true;
        engine::Vec3 vehicleStart{10, 2, -5};
        float vehicleHeading = 0;
        bool body = false;
        engine::Vec3 cameraStart{0, 10, -20};
    };

    explicit CameraScene(Options o) {
        // Makes a physics step as long as a frame. The speed test compares distances to within
        // 1e-3 m, where a body moving in some frames and not in others would show.
        world.time.fixedDeltaTime = kFrame;
        engine::Scene& s = world.activeScene();
        s.BeginBatch();
        engine::GameObject& cameraObject = s.CreateGameObject("Player Camera");
        cameraObject.transform().SetPosition(o.cameraStart);
        camera = &cameraObject.AddComponent<engine::Camera>();
        view = &cameraObject.AddComponent<PlayerCamera>();
        if (o.vehicle) AddVehicle(o.vehicleStart, o.vehicleHeading, o.body);
        s.EndBatch();
    }
    CameraScene() : CameraScene(Options{}) {}

    engine::GameObject& AddVehicle(engine::Vec3 at, float heading, bool withBody) {
        vehicle = &world.activeScene().CreateGameObject("Bike");
        // The tag is how the camera finds its target, so a vehicle without it would never be
        // followed.
        vehicle->tag = "Player";
        vehicle->transform().SetPositionAndRotation(at, engine::Euler(0, heading, 0));
        if (withBody) {
            body = &vehicle->AddComponent<engine::Rigidbody>();
            // Without gravity or angular drag the body keeps its height and heading, so a set
            // velocity gives one constant distance to settle at.
            body->useGravity = false;
            body->angularDrag = 0;
        }
        return *vehicle;
    }
    // A viewpoint under parent (the vehicle when null) at a local pose.
    engine::GameObject& AddViewpoint(const char* name, Mode mode, engine::Vec3 at, engine::Vec3 euler = {0, 0, 0},
                                     engine::GameObject* parent = nullptr) {
        // Needs a parent or an existing vehicle. The order of calls matters to the tests, as
        // viewpoints are stepped through in hierarchy order.
        engine::GameObject& go = world.activeScene().CreateGameObject(name, &(parent ? parent : vehicle)->transform());
        go.transform().SetLocalPosition(at);
        go.transform().SetLocalRotation(engine::Euler(euler));
        go.AddComponent<ChildCameraPosition>().mode = mode;
        return go;
    }

    void Frames(int n) {
        for (int k = 0; k < n; ++k) world.Tick(kFrame);
    }
    // Rounds instead of truncating: 0.9f / 0.02f may come out just below 45 in float, and a cast
    // alone would then lose a frame.
    void RunFor(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }

    engine::Transform& Cam() const { return camera->transform(); }
    // Compare this through DeltaAngle, since -60 and 300 are the same heading but differ as
    // numbers.
    float CameraHeading() const { return Cam().eulerAngles().y; }

    engine::World world;
    engine::Camera* camera = nullptr;
    PlayerCamera* view = nullptr;
    engine::GameObject* vehicle = nullptr;
    engine::Rigidbody* body = nullptr;
};

void ExpectNear(engine::Vec3 actual, engine::Vec3 expected, float tolerance, const std::string& what = {}) {
    EXPECT_LT(engine::Distance(actual, expected), tolerance)
        << what << " at (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// The unit direction of a heading in degrees: 0 is +Z and 90 is +X. Subtracting it times the
// distance gives the chase position behind a vehicle.
engine::Vec3 Along(float heading) { return engine::Rotate(engine::Euler(0, heading, 0), engine::kVecForward); }

TEST(PlayerCamera, StartsInTheChaseViewInFrontOfTheOtherCameras) {
    CameraScene scene;
    // An index of -1 stands for the chase view; 0 and up are positions in fixedCamPosition.
    EXPECT_EQ(scene.view->index, -1);
    EXPECT_EQ(scene.view->cameraMode, Mode::Chase);
    scene.Frames(1);
    EXPECT_FLOAT_EQ(scene.camera->depth, -1);
}

TEST(PlayerCamera, WaitsForThePlayerAndAttachesOnTheFirstFrameOneExists) {
    CameraScene scene({.vehicle = false});
    // The camera is already awake and running when the bike appears, so the search for a player
    // has to be repeated and not done once at the start.
    scene.Frames(20);
    EXPECT_FALSE(scene.view->target);
    EXPECT_EQ(scene.Cam().position(), (engine::Vec3{0, 10, -20})) << "no player: the camera does not move";

    engine::GameObject& bike = scene.AddVehicle({0, 0, 50}, 0, true);
    scene.AddViewpoint("Nose", Mode::Fixed, {0, 0.5f, 0.9f});
    scene.AddViewpoint("Helmet", Mode::FirstPerson, {0, 0.9f, 0.3f});
    scene.Frames(1);
    EXPECT_EQ(scene.view->target.Get(), &bike.transform());
    EXPECT_EQ(scene.view->rigid.Get(), scene.body);
    EXPECT_EQ(scene.view->fixedCamPosition.size(), 2u);
    EXPECT_NE(scene.Cam().position(), (engine::Vec3{0, 10, -20})) << "placed in the same frame";
}

TEST(PlayerCamera, FirstChaseFrameMovesByTheSmoothingRates) {
    // Camera at (0, 10, -20) facing +Z; the bike at the origin heading 90, standing.
    CameraScene scene({.vehicleStart = {0, 0, 0}, .vehicleHeading = 90});
    scene.Frames(1);
    const PlayerCamera& v = *scene.view;
    EXPECT_FLOAT_EQ(v.wantedHeight, 1.5f);
    // Height closes 5 * 0.02 = 10 % of the gap in a frame: 10 - 8.5 * 0.1 = 9.15.
    EXPECT_FLOAT_EQ(v.currentHeight, 10 + (1.5f - 10) * 5 * kFrame);
    EXPECT_FLOAT_EQ(v.wantedRotationAngle, 90);
    // Heading closes 2.5 * 0.02 = 5 % of the gap in a frame, so 4.5 of the 90 degrees.
    EXPECT_NEAR(v.currentRotationAngle, 90 * 2.5f * kFrame, 1e-4f);
    // Distance builds up from 0, not from the 20 m the camera really starts away: 10 % of 5 m is
    // 0.5 m.
    EXPECT_FLOAT_EQ(v.currentDistance, 5 * 5 * kFrame);
    ExpectNear(v.wantedPosition, {0, v.currentHeight, 0}, 1e-5f, "wanted position");
    // In numbers, (0, 9.15, 0) less 0.5 m along heading 4.5 puts the camera near (-0.04, 9.15,
    // -0.50). Only the distance, height and heading are smoothed; the position itself jumps in
    // from z = -20.
    ExpectNear(scene.Cam().position(), engine::Vec3{0, v.currentHeight, 0} - Along(v.currentRotationAngle) * v.currentDistance, 1e-4f,
               "camera");
    // The aim is taken from the position reached in this frame, so the camera must be moved before
    // it is turned.
    const engine::Vec3 aim = engine::Normalized(engine::Vec3{0, 0.5f, 0} - scene.Cam().position());
    ExpectNear(scene.Cam().forward(), aim, 1e-4f, "looks at the point 0.5 m above the bike");
}

TEST(PlayerCamera, ChaseSettlesBehindTheTargetAtItsDistanceAndHeight) {
    // 180 and -135 are included so that turning across the wrap of the angle is covered. Heading
    // 90 should end at (5, 3.5, -5).
    for (float heading : {0.0f, 90.0f, -135.0f, 180.0f}) {
        CameraScene scene({.vehicleHeading = heading});
        // After 500 frames at 5 % each, 0.95^500 of the turn is left, far below the tolerances.
        scene.RunFor(10);
        const engine::Vec3 bike{10, 2, -5};
        ExpectNear(scene.Cam().position(), bike + engine::Vec3{0, 1.5f, 0} - Along(heading) * 5.0f, 1e-3f,
                   "heading " + std::to_string(heading));
        EXPECT_NEAR(engine::Mathf::DeltaAngle(scene.CameraHeading(), heading), 0, 1e-2f);
        ExpectNear(scene.Cam().forward(), engine::Normalized(bike + engine::Vec3{0, 0.5f, 0} - scene.Cam().position()), 1e-4f);
    }
}

TEST(PlayerCamera, WantedDistanceGrowsWithTheTargetsSpeed) {
    struct Case {
        const char* what;
        engine::Vec3 velocity;  // world, m/s; the bike heads 90 (along +X)
        bool basedOnVelocity;
        float distance;         // m
        engine::Vec3 velocityDir;
    };
    // The distance is 5 m plus 0.05 m for each m/s of speed, whatever its direction: 30 gives 6.5,
    // rolling back at 4 gives 5.2 and sliding at 10 gives 5.5. velocityDir is the velocity in the
    // bike's own axes, so at heading 90 world +X becomes local +Z and world +Z becomes local -X.
    const Case cases[] = {
        {"30 m/s ahead", {30, 0, 0}, true, 6.5f, {0, 0, 30}},
        {"30 m/s, speed ignored", {30, 0, 0}, false, 5, {0, 0, 30}},
        {"standing", {0, 0, 0}, true, 5, {0, 0, 0}},
        {"rolling back at 4 m/s", {-4, 0, 0}, true, 5.2f, {0, 0, -4}},
        {"sliding left at 10 m/s", {0, 0, 10}, true, 5.5f, {-10, 0, 0}},
    };
    for (const Case& c : cases) {
        CameraScene scene({.vehicleHeading = 90, .body = true});
        scene.view->distanceBasedOnVelocity = c.basedOnVelocity;
        scene.body->SetVelocity(c.velocity);
        scene.RunFor(3);
        EXPECT_NEAR(scene.view->currentDistance, c.distance, 1e-3f) << c.what;
        engine::Vec3 apart = scene.vehicle->transform().position() - scene.Cam().position();
        // The 1.5 m of height is taken out first; left in, a 6.5 m pull-back would measure about
        // 6.67 m.
        apart.y = 0;
        EXPECT_NEAR(engine::Magnitude(apart), c.distance, 1e-3f) << c.what << ": pulled back horizontally";
        ExpectNear(scene.view->velocityDir, c.velocityDir, 1e-3f, c.what);
    }
}

TEST(PlayerCamera, LookFlagsSetTheHeadingTurnedTowardsFromTheNextFrame) {
    struct Case {
        bool left, right, back;
        float offset;  // degrees from the bike's heading
    };
    // When several flags are set, back wins over right and right wins over left.
    const Case cases[] = {
        {false, false, false, 0}, {true, false, false, -90}, {false, true, false, 90},
        {true, true, false, 90},  {false, false, true, 180}, {true, true, true, 180},
    };
    constexpr float kHeading = 30;
    for (const Case& c : cases) {
        const std::string what = std::string(c.left ? "L" : "") + (c.right ? "R" : "") + (c.back ? "B" : "");
        CameraScene scene({.vehicleHeading = kHeading});
        scene.RunFor(5);
        scene.view->lookLeft = c.left;
        scene.view->lookRight = c.right;
        scene.view->lookBack = c.back;
        scene.Frames(1);
        EXPECT_NEAR(engine::Mathf::DeltaAngle(scene.view->wantedRotationAngle, kHeading + c.offset), 0, 1e-3f) << what;
        // The flag changes the wanted angle only after this frame's turn was worked out. Had it
        // counted at once, a look to the side would already show 4.5 degrees here.
        EXPECT_NEAR(engine::Mathf::DeltaAngle(scene.CameraHeading(), kHeading), 0, 1e-2f) << what << ": no turn yet";
        scene.RunFor(8);
        EXPECT_NEAR(engine::Mathf::DeltaAngle(scene.CameraHeading(), kHeading + c.offset), 0, 0.05f) << what;
        // The orbit is centred 1.5 m above the bike at (10, 2, -5). An error of 0.05 degrees at 5
        // m is about 4.4 mm, which fits the 5e-3 tolerance.
        ExpectNear(scene.Cam().position(), engine::Vec3{10, 3.5f, -5} - Along(kHeading + c.offset) * 5.0f, 5e-3f, what);
    }
}

TEST(PlayerCamera, ReleasingALookControlTurnsBackSmoothly) {
    CameraScene scene({.vehicleHeading = 30});
    scene.view->lookLeft = true;
    scene.RunFor(8);
    ASSERT_NEAR(engine::Mathf::DeltaAngle(scene.CameraHeading(), -60), 0, 0.05f);
    scene.view->lookLeft = false;
    scene.Frames(1);
    // Releasing acts in the same frame, unlike setting a flag: -60 + 4.5 = -55.5 degrees.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(scene.CameraHeading(), -60 + 90 * 2.5f * kFrame), 0, 0.05f) << "one frame's share of the way back";
    scene.RunFor(8);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(scene.CameraHeading(), 30), 0, 0.05f);
}

TEST(PlayerCamera, TheChaseHeightFollowsAClimbAtItsDampingRate) {
    CameraScene scene({.vehicleStart = {0, 0, 0}});
    scene.RunFor(5);
    scene.vehicle->transform().SetPosition({0, 10, 0});
    scene.Frames(1);
    // The wanted height jumps from 1.5 to 11.5, and one frame closes 10 % of that gap, giving 2.5.
    EXPECT_NEAR(scene.Cam().position().y, 1.5f + 10 * 5 * kFrame, 1e-3f);
    scene.RunFor(3);
    EXPECT_NEAR(scene.Cam().position().y, 11.5f, 1e-3f);
}

TEST(PlayerCamera, WhilePausedTheChaseAndFirstPersonViewsHoldAndTheFixedViewFollows) {
    CameraScene scene;
    scene.AddViewpoint("Nose", Mode::Fixed, {0, 0.5f, 0.9f});
    scene.AddViewpoint("Helmet", Mode::FirstPerson, {0, 0.9f, 0.3f});
    scene.RunFor(3);
    engine::Transform& bike = scene.vehicle->transform();

    bike.SetRotation(engine::Euler(0, 70, 0));  // turned in place: the chase would swing round
    // The time scale is set through a static call and not on this scene, so it is put back to 1 at
    // the end of the test.
    engine::Time::SetTimeScale(0);
    const engine::Vec3 chasePosition = scene.Cam().position();
    const engine::Quat chaseRotation = scene.Cam().rotation();
    scene.Frames(10);
    ExpectNear(scene.Cam().position(), chasePosition, 1e-5f, "chase");
    EXPECT_LT(engine::QuatAngle(scene.Cam().rotation(), chaseRotation), 1e-2f);

    scene.view->SwitchCameras();  // the nose
    bike.SetPositionAndRotation({20, 2, 0}, engine::Euler(0, -40, 0));
    // The fixed view copies the viewpoint's pose without any smoothing over time, so a single
    // frame with zero elapsed time is enough to bring it along.
    scene.Frames(1);
    const engine::Transform& nose = *scene.view->fixedCamPosition[0];
    ExpectNear(scene.Cam().position(), nose.position(), 1e-5f, "fixed");
    EXPECT_LT(engine::QuatAngle(scene.Cam().rotation(), nose.rotation()), 1e-2f);

    scene.view->SwitchCameras();  // the helmet
    scene.view->orbitX = 1;
    scene.Frames(10);
    // The axis is held at full deflection, but its turn is scaled by elapsed time, which is zero;
    // the same goes for the snap timer.
    EXPECT_EQ(scene.view->x, 0) << "no look-around while paused";
    EXPECT_EQ(scene.view->autoSnapTimer, 0);
    engine::Time::SetTimeScale(1);
}

TEST(PlayerCamera, FirstPersonLookAroundStopsAtItsLimits) {
    struct Case {
        float orbitX, orbitY;
        float x, y;  // degrees
    };
    // A full axis turns 100 degrees a second, so two seconds would give 200 and the limits cut it
    // to 60 sideways and to -20 or 30 in pitch. A positive orbitY lowers y. The last row stays
    // inside the limits: 0.25 * 100 * 2 = 50 and -0.05 * 100 * 2 = -10.
    const Case cases[] = {{1, 0, 60, 0}, {-1, 0, -60, 0}, {0, 1, 0, -20}, {0, -1, 0, 30}, {0.25f, 0.05f, 50, -10}};
    for (const Case& c : cases) {
        CameraScene scene({.vehicleHeading = 45});
        const engine::GameObject& helmet = scene.AddViewpoint("Helmet", Mode::FirstPerson, {0, 0.9f, 0.3f}, {5, 0, 0});
        scene.Frames(1);
        scene.view->SwitchCameras();
        ASSERT_EQ(scene.view->cameraMode, Mode::FirstPerson);
        scene.view->orbitX = c.orbitX;
        scene.view->orbitY = c.orbitY;
        scene.RunFor(2);
        EXPECT_NEAR(scene.view->x, c.x, 1e-3f) << c.orbitX << ", " << c.orbitY;
        EXPECT_NEAR(scene.view->y, c.y, 1e-3f) << c.orbitX << ", " << c.orbitY;
        ExpectNear(scene.Cam().position(), helmet.transform().position(), 1e-5f);
        // The offset is multiplied on the right, so it turns within the viewpoint's own axes, on
        // top of its 5 degree tilt and the bike's heading.
        const engine::Quat expected = helmet.transform().rotation() * engine::Euler(c.y, c.x, 0);
        EXPECT_LT(engine::QuatAngle(scene.Cam().rotation(), expected), 1e-2f);
    }
}

TEST(PlayerCamera, FirstPersonDriftsBackToCentreOneSecondAfterTheAxesRest) {
    struct Case {
        bool autoSnap;
        float after5s;  // yaw offset 5 s after release
    };
    for (const Case& c : {Case{true, 0}, Case{false, 60}}) {
        CameraScene scene;
        scene.AddViewpoint("Helmet", Mode::FirstPerson, {0, 0.9f, 0.3f});
        scene.view->autoSnapRotation = c.autoSnap;
        scene.Frames(1);
        scene.view->SwitchCameras();
        scene.view->orbitX = 1;
        // The limit of 60 is reached after 0.6 s, so the offset is at rest on it when the axis is
        // released.
        scene.RunFor(1);
        scene.view->orbitX = 0;
        scene.RunFor(0.9f);
        EXPECT_FLOAT_EQ(scene.view->x, 60) << "held for the first second";
        // Now 1.1 s after release, about five frames past the wait: 60 * 0.95^5 is roughly 46,
        // between the two bounds below.
        scene.RunFor(0.2f);
        if (c.autoSnap) {
            EXPECT_LT(scene.view->x, 60);
            EXPECT_GT(scene.view->x, 40) << "drifting (5 % a frame), not snapping";
        }
        scene.RunFor(4);
        EXPECT_NEAR(scene.view->x, c.after5s, 0.5f);
    }
}

TEST(PlayerCamera, AxesHeldWithoutOrbitKeepTheOffsetButDelayTheDrift) {
    CameraScene scene;
    scene.AddViewpoint("Helmet", Mode::FirstPerson, {0, 0.9f, 0.3f});
    scene.Frames(1);
    scene.view->SwitchCameras();
    scene.view->allowOrbit = false;
    scene.view->x = 40;
    scene.view->orbitX = 1;
    // Three seconds is well past the one-second wait. The offset would have begun to drift if a
    // held axis did not keep restarting the timer.
    scene.RunFor(3);
    EXPECT_FLOAT_EQ(scene.view->x, 40) << "the axis does not turn the view";
    scene.view->orbitX = 0;
    scene.RunFor(0.9f);
    EXPECT_FLOAT_EQ(scene.view->x, 40) << "but it counts as moving: the drift waits a second";
    // 3.9 s after release leaves about 145 frames of drift, enough to take 40 down to almost
    // nothing.
    scene.RunFor(3);
    EXPECT_LT(scene.view->x, 5);
}

TEST(PlayerCamera, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    // One turn at most is added or taken away, then the limits apply. -725 becomes -365, still out
    // of range, and ends at -60; 800 becomes 440, which the wide limits let through. Exactly -360
    // is not wrapped.
    const Case cases[] = {
        {45, -20, 30, 30},   {-30, -20, 30, -20}, {10, -20, 30, 10},      {-370, -60, 60, -10},
        {370, -60, 60, 10},  {-725, -60, 60, -60}, {800, -1000, 1000, 440}, {-800, -1000, 1000, -440},
        {-360, -400, 400, -360},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PlayerCamera::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle << " in " << c.min << ".." << c.max;
}

TEST(PlayerCamera, CameraButtonStepsThroughTheViewpointsInHierarchyOrder) {
    CameraScene scene({.vehicleHeading = 120});
    engine::GameObject& bonnet = scene.AddViewpoint("Bonnet", Mode::Fixed, {0, 0.6f, 1.2f}, {4, 0, 0});
    scene.AddViewpoint("Mirror", Mode::FirstPerson, {0.3f, 0.3f, -0.4f}, {0, 180, 0}, &bonnet);
    // Inactive when the camera attaches, so it is left out of the list and never takes up a press.
    scene.AddViewpoint("Parked", Mode::Fixed, {0, 3, 0}).SetActive(false);
    scene.AddViewpoint("Tail", Mode::Chase, {0, 1, -2});  // not FirstPerson: rigid
    scene.Frames(1);

    std::vector<std::string> names;
    for (const auto& node : scene.view->fixedCamPosition) names.push_back(node->name());
    // A parent comes first, then its children, then its next sibling: Mirror, below Bonnet, is
    // listed ahead of Tail although both hang somewhere under the bike.
    EXPECT_EQ(names, (std::vector<std::string>{"Bonnet", "Mirror", "Tail"}));

    const struct {
        int index;
        Mode mode;
    } presses[] = {{0, Mode::Fixed}, {1, Mode::FirstPerson}, {2, Mode::Fixed}, {-1, Mode::Chase}, {0, Mode::Fixed}};
    // A viewpoint marked Chase is shown as Fixed, because Mode::Chase belongs to index -1 alone.
    // The fourth press runs past index 2 and returns there, and the fifth starts over at 0.
    for (const auto& press : presses) {
        scene.view->SwitchCameras();
        scene.Frames(1);
        EXPECT_EQ(scene.view->index, press.index);
        EXPECT_EQ(scene.view->cameraMode, press.mode);
        if (press.index >= 0) {
            const engine::Transform& at = *scene.view->fixedCamPosition[static_cast<std::size_t>(press.index)];
            ExpectNear(scene.Cam().position(), at.position(), 1e-5f, at.name());
            EXPECT_LT(engine::QuatAngle(scene.Cam().rotation(), at.rotation()), 1e-2f) << at.name();
        }
    }
}

TEST(PlayerCamera, WithoutViewpointsTheButtonKeepsTheChaseView) {
    CameraScene scene;
    scene.Frames(1);
    for (int press = 0; press < 3; ++press) {
        // The list is empty, so the next index, 0, is already past its end and each press lands on
        // -1 again.
        scene.view->SwitchCameras();
        EXPECT_EQ(scene.view->index, -1);
        EXPECT_EQ(scene.view->cameraMode, Mode::Chase);
    }
}

TEST(PlayerCamera, TheLookAroundOffsetCarriesOverToTheNextViewpoint) {
    CameraScene scene;
    scene.AddViewpoint("Left Eye", Mode::FirstPerson, {-0.3f, 0.9f, 0});
    const engine::GameObject& right = scene.AddViewpoint("Right Eye", Mode::FirstPerson, {0.3f, 0.9f, 0}, {0, 10, 0});
    scene.Frames(1);
    scene.view->SwitchCameras();
    scene.view->orbitX = 0.5f;
    // 0.5 * 100 degrees a second * 0.4 s = 20. The switch comes right after release, well inside
    // the one-second wait, so no drift has touched the offset yet.
    scene.RunFor(0.4f);
    ASSERT_NEAR(scene.view->x, 20, 1e-3f);
    scene.view->orbitX = 0;
    scene.view->SwitchCameras();
    scene.Frames(1);
    EXPECT_EQ(scene.view->index, 1);
    EXPECT_NEAR(scene.view->x, 20, 1e-3f);
    // The kept offset adds to the new viewpoint's own yaw: 10 + 20 = 30 degrees.
    EXPECT_NEAR(engine::Mathf::DeltaAngle(scene.CameraHeading(), right.transform().eulerAngles().y + 20), 0, 1e-2f);
}

// The player camera under a CameraManager with a cinematic camera, and a replay
// manager in the given state.
struct ReplayScene {
    explicit ReplayScene(ReplayManager::ReplayState state, int viewpoints) {
        engine::Scene& s = scene.world.activeScene();
        s.BeginBatch();
        for (int k = 0; k < viewpoints; ++k) scene.AddViewpoint("View", Mode::Fixed, {0, 1, static_cast<float>(k)});
        cinematic = &s.CreateGameObject("Cinematic Camera").AddComponent<engine::Camera>();
        manager = &s.CreateGameObject("Cameras").AddComponent<CameraManager>();
        manager->playerCamera = scene.camera;
        manager->cinematicCamera = cinematic;
        replay = &s.CreateGameObject("Replay").AddComponent<ReplayManager>();
        s.EndBatch();
        // Set after EndBatch, so that nothing done on waking can overwrite the state the test
        // asked for.
        replay->replayState = state;
        // Lets the camera attach and collect the viewpoints; without this frame the first press
        // would find an empty list.
        scene.Frames(1);
    }
    // If both cameras were on, this would read "PlayerCinematic" and match no expected value.
    std::string Enabled() const { return std::string(scene.camera->enabled() ? "Player" : "") + (cinematic->enabled() ? "Cinematic" : ""); }

    CameraScene scene;
    engine::Camera* cinematic = nullptr;
    CameraManager* manager = nullptr;
    ReplayManager* replay = nullptr;
};

TEST(PlayerCamera, PassingTheLastViewpointHandsOverToTheCinematicCameraOnlyDuringPlayback) {
    using State = ReplayManager::ReplayState;
    struct Case {
        State state;
        int viewpoints;
        std::string after;  // the enabled cameras once the chase view is reached again
    };
    // With no viewpoints the very first press already passes the end, so playback hands over at
    // once. Outside playback the same press only returns to the chase view.
    const Case cases[] = {
        {State::Playing, 2, "Cinematic"}, {State::Playing, 0, "Cinematic"},
        {State::Recording, 2, "Player"},  {State::NONE, 0, "Player"},
    };
    for (const Case& c : cases) {
        ReplayScene r(c.state, c.viewpoints);
        r.manager->ActivatePlayerCamera();
        for (int press = 0; press < c.viewpoints; ++press) {
            r.scene.view->SwitchCameras();
            EXPECT_EQ(r.Enabled(), "Player");
        }
        // No frame runs between the presses, so the handover has to happen inside SwitchCameras
        // itself.
        r.scene.view->SwitchCameras();
        EXPECT_EQ(r.scene.view->index, -1);
        EXPECT_EQ(r.scene.view->cameraMode, Mode::Chase);
        EXPECT_EQ(r.Enabled(), c.after) << engine::EnumName(c.state) << " with " << c.viewpoints << " viewpoints";
    }
}

TEST(PlayerCamera, TheReplaySwitchCyclesCinematicPlayerViewpointsAndCinematicAgain) {
    ReplayScene r(ReplayManager::ReplayState::Playing, 2);
    r.manager->ActivateCinematicCamera();
    const struct {
        std::string enabled;
        int index;
    } presses[] = {{"Player", -1}, {"Player", 0}, {"Player", 1}, {"Cinematic", -1}, {"Player", -1}, {"Player", 0}};
    // From the cinematic view a press only enables the player camera and leaves its index alone;
    // from the player view it steps the index. Passing index 1 resets it to -1 and hands over,
    // which is why the fifth press finds the chase view again.
    for (const auto& press : presses) {
        r.manager->SwicthBetweenReplayCameras();
        r.scene.Frames(1);
        EXPECT_EQ(r.Enabled(), press.enabled);
        EXPECT_EQ(r.scene.view->index, press.index);
    }
    r.manager->ActivateCinematicCamera();  // playback restarted: the player camera keeps its view
    r.manager->SwicthBetweenReplayCameras();
    EXPECT_EQ(r.Enabled(), "Player");
    // Still 0 from the last press in the loop: neither activating the cinematic camera nor coming
    // back from it moves the index.
    EXPECT_EQ(r.scene.view->index, 0);
}

}  // namespace
}  // namespace Velrun::test
