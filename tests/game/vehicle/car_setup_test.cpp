// Car_Controller's first frame: wheel lists and suspensions, body, gear table, the
// drift-race set-up, the race freeze, and content that lacks required parts.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/race/race_manager.h"
#include "tests/game/vehicle/test_grounds.h"

namespace Velrun::test {
namespace {

// A race manager that never wakes (it lives in a scene that does not run), published as
// the scene's race manager for as long as this lives.
struct PublishedRace {
    // Must stay above race: members are initialised in the order they are declared, and race is
    // created inside this scene, which owns it.
    engine::Scene holder{"Race holder"};
    RaceManager& race = holder.CreateGameObject("Race Manager").AddComponent<RaceManager>();
    explicit PublishedRace(RaceManager::RaceType type) {
        // The type is set before the manager is published, so whoever finds it through instance
        // sees the right kind of race.
        race._raceType = type;
        RaceManager::instance = &race;
    }
    // The instance pointer is static and would otherwise carry the race into later tests. The
    // destructor's body runs before the members are destroyed, so the pointer is cleared while the
    // manager still exists.
    ~PublishedRace() { RaceManager::instance.Reset(); }
};

TEST(CarSetup, ListsTheWheelsAndSetsTheirSuspensionAndTheBody) {
    TestScene scene;
    engine::World& world = scene.world;
    engine::Scene& s = scene.s;
    TestCar t = BuildTestCar(s);
    // Set before the first step, on one wheel, to show that the setup fills in spring and damper
    // without replacing the whole suspension struct.
    t.wheels[2]->suspensionSpring.targetPosition = 0.4f;
    t.car->centerOfMass = {0, -0.1f, 0.2f};
    world.Tick(kStep);

    const Car_Controller& car = *t.car;
    // The sizes are asserted, not just expected, because the loop below indexes the lists and must
    // not run past a short one.
    ASSERT_EQ(car.wheelcolliderList.size(), 4u);
    ASSERT_EQ(car.wheelsComponent.size(), 4u);
    ASSERT_EQ(car.wheeltransformList.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(car.wheelcolliderList[i].Get(), t.wheels[i]) << "FL, FR, RL, RR";
        EXPECT_EQ(car.wheelsComponent[i].Get(), t.effects[i]);
        EXPECT_FLOAT_EQ(t.wheels[i]->mass, 50);
        EXPECT_FLOAT_EQ(t.wheels[i]->suspensionSpring.spring, 25000);
        EXPECT_FLOAT_EQ(t.wheels[i]->suspensionSpring.damper, 2000);
        EXPECT_FLOAT_EQ(t.wheels[i]->wheelDampingRate, 1);
    }
    EXPECT_FLOAT_EQ(t.wheels[2]->suspensionSpring.targetPosition, 0.4f) << "the target position is content";
    EXPECT_EQ(car.rigid.Get(), t.rb);
    EXPECT_FLOAT_EQ(t.rb->drag, 0.01f);
    EXPECT_FLOAT_EQ(t.rb->angularDrag, 0);
    EXPECT_EQ(t.rb->centerOfMass(), engine::Vec3(0, -0.1f, 0.2f));
    EXPECT_EQ(t.rb->constraints, engine::RigidbodyConstraints::None) << "a car may roll and pitch";
    EXPECT_FLOAT_EQ(car.speedLimit, 150);
    EXPECT_FLOAT_EQ(car.topspeedCache, 150);
    EXPECT_FLOAT_EQ(car.nitroTopSpeed, 170);
    EXPECT_TRUE(car.controllable) << "outside a race the car drives at once";
}

TEST(CarSetup, GearTableFollowsTheTopSpeed) {
    engine::World world;
    engine::Scene& s = world.activeScene();
    TestCar t = BuildTestCar(s);
    // Top speed and gear count must be in place before the first step, which is when the table is
    // worked out.
    t.car->topSpeed = 120;
    t.car->numberOfGears = 5;
    world.Tick(kStep);
    // 120 over 5 gears gives steps of 24, hence 0, 24, 48 and 72. The last entry leaves the
    // pattern: it is 180, one and a half times the top speed, and not 96, so a car at its top
    // speed of 120 is still below it. These values are whole numbers, so the floats can be
    // compared exactly.
    EXPECT_EQ(t.car->gearSpeeds, (std::vector<float>{0, 24, 48, 72, 180}));
    EXPECT_EQ(t.car->currentGear, 1);
}

TEST(CarSetup, InARaceTheCarWaitsForTheStart) {
    // Published before the world takes its first step, since the car looks for a race during its
    // setup.
    PublishedRace published(RaceManager::RaceType::Circuit);
    engine::World world;
    TestCar t = BuildTestCar(world.activeScene());
    // Front drive is chosen because a drift race would change it; a car with rear drive would look
    // the same either way.
    t.car->_propulsion = Car_Controller::Propulsion::FWD;
    world.Tick(kStep);
    EXPECT_FALSE(t.car->controllable);
    EXPECT_EQ(t.car->_propulsion, Car_Controller::Propulsion::FWD) << "only drift races change the drive";
    EXPECT_FLOAT_EQ(t.car->steerHelper, 0.8f);
}

TEST(CarSetup, DriftRaceMakesAFrontDriveCarRearDriveWithoutAssistance) {
    PublishedRace published(RaceManager::RaceType::Drift);
    engine::LogCapture log;
    engine::World world;
    TestCar t = BuildTestCar(world.activeScene());
    t.car->_propulsion = Car_Controller::Propulsion::FWD;
    world.Tick(kStep);
    EXPECT_EQ(t.car->_propulsion, Car_Controller::Propulsion::RWD);
    EXPECT_TRUE(log.Contains("Setting propulsion to RWD for the drift race"));
    EXPECT_FLOAT_EQ(t.car->steerHelper, 0);
    EXPECT_FLOAT_EQ(t.car->traction, 0);

    // A second world under the same published drift race, with the test car's drive left as built.
    // Its first step runs the setup afresh.
    engine::World again;
    TestCar rear = BuildTestCar(again.activeScene());
    // Drops the first car's message, which would otherwise be found again by the check below.
    log.Clear();
    again.Tick(kStep);
    EXPECT_FALSE(log.Contains("Setting propulsion to RWD for the drift race")) << "a rear-drive car has nothing to change";
    // The assistance goes even where the drive needed no change, so the two steps do not depend on
    // each other.
    EXPECT_FLOAT_EQ(rear.car->traction, 0);
}

struct MissingPart {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; what they change
    // reaches them through the TestCar.
    void (*remove)(TestCar&);
    const char* message;
};

TEST(CarSetup, MissingRequiredPartsAreReportedAndTheCarLeavesItsFieldsAlone) {
    const MissingPart cases[] = {
        {"rigid body", [](TestCar& t) { t.root->scene().Destroy(*t.rb); },
         "Car_Controller on 'Test Car' needs a Rigidbody on its object; the car will not drive"},
        {"wheel collider", [](TestCar& t) { t.car->RL_WheelCollider.Reset(); },
         "Car_Controller on 'Test Car': RL_WheelCollider is not set; assign the wheel's WheelCollider. The car will not drive"},
        {"Wheels component", [](TestCar& t) { t.root->scene().Destroy(*t.effects[1]); },
         "Car_Controller on 'Test Car': the FR_WheelCollider object 'FR' has no Wheels component; add one. The car will not drive"},
    };
    for (const MissingPart& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        engine::World world;
        engine::Scene& s = world.activeScene();
        FlatGround(s);
        TestCar t = BuildTestCar(s);
        // Held inactive for a frame so that the removal (at the frame's end) comes first.
        t.root->SetActive(false);
        c.remove(t);
        // The car is inactive, so this step completes the removal without running the car's first
        // frame. That frame comes after the object is switched on again, with the part already
        // gone.
        world.Tick(kStep);
        t.root->SetActive(true);
        // A value the stationary car would never measure. If the controller still updated its
        // read-out, 88 would be overwritten within the next second.
        t.car->currentSpeed = 88;  // as a test of another component might set it
        t.car->motorInput = 1;
        world.RunFor(1, kStep);
        // Exactly one after a whole second of steps: the fault is reported once and not on each
        // step.
        EXPECT_EQ(log.Count(c.message), 1);
        EXPECT_FLOAT_EQ(t.car->currentSpeed, 88);
        // A completed setup puts the car in gear 1, so 0 shows that it stopped before that.
        EXPECT_EQ(t.car->currentGear, 0);
        // None of the cases destroys a wheel collider; the second merely clears the car's handle
        // to one. All four pointers can therefore still be read here, unlike the rigid body or the
        // removed Wheels component.
        for (engine::WheelCollider* w : t.wheels) EXPECT_FLOAT_EQ(w->motorTorque, 0);
    }
}

}  // namespace
}  // namespace Velrun::test
