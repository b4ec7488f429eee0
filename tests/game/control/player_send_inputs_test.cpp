// PlayerControl::SendInputs and who receives the drive inputs: the motorbike, the car,
// the package car, and nobody while the AI driver has the vehicle.

#include <string>

#include <gtest/gtest.h>

#include "game/control/opponent_control.h"
#include "tests/game/control/player_control_scene.h"

namespace Velrun::test {
namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
struct PlayerSendInputs : ControlTest {};

// A common shape for the inputs of the three drive components, whose fields differ in name and
// number.
struct Inputs {
    float motor, brake, steer, handbrake;
    bool nitro;
};

// Looks for the bike first, then the car, and otherwise takes the package car to exist. A scene
// with both bike and car therefore reports the bike only. Inputs that a component lacks read as 0
// or false: the bike's handbrake and the package car's nitro.
Inputs Read(const PlayerScene& s) {
    if (s.bike) return {s.bike->motorInput, s.bike->brakeInput, s.bike->steerInput, 0, s.bike->usingNitro};
    if (s.car) return {s.car->motorInput, s.car->brakeInput, s.car->steerInput, s.car->handbrakeInput, s.car->usingNitro};
    return {s.packageCar->throttleInput, s.packageCar->brakeInput, s.packageCar->steerInput, s.packageCar->handbrakeInput, false};
}

TEST_F(PlayerSendInputs, ReachesEachOfTheThreeDriveComponents) {
    struct Case {
        const char* name;
        PlayerScene::Options options;
        bool takesHandbrake, takesNitro;
    };
    // The bike is on by default, so the other two rows have to switch it off, or Read would return
    // the bike's inputs.
    const Case cases[] = {
        {"motorbike", {.bike = true}, false, true},
        {"car", {.bike = false, .car = true}, true, true},
        {"package car", {.bike = false, .packageCar = true}, true, false},
    };
    for (const Case& c : cases) {
        PlayerScene scene(c.options);
        // The brake stays 0 here because any brake would turn the expected 0.8 of throttle into 0.
        scene.control->SendInputs(0.8f, 0, -0.3f, 0.6f, true);
        const Inputs in = Read(scene);
        EXPECT_FLOAT_EQ(in.motor, 0.8f) << c.name;
        EXPECT_FLOAT_EQ(in.brake, 0) << c.name;
        EXPECT_FLOAT_EQ(in.steer, -0.3f) << c.name;
        EXPECT_FLOAT_EQ(in.handbrake, c.takesHandbrake ? 0.6f : 0) << c.name;
        EXPECT_EQ(in.nitro, c.takesNitro) << c.name;
    }
}

TEST_F(PlayerSendInputs, AnyBrakeReplacesTheThrottleByZero) {
    struct Case {
        float accel, brake, throttle;
    };
    PlayerScene scene(PlayerScene::Options{.car = true});
    // One scene serves all the cases, so each call has to overwrite the last one's values. With
    // throttle 1, a brake of 0.01 already gives motor 0, and in the final case throttle 0.3 comes
    // back once the brake is 0 again.
    for (const Case c : {Case{1, 0, 1}, Case{1, 0.01f, 0}, Case{0.5f, 1, 0}, Case{0, 0.4f, 0}, Case{0.3f, 0, 0.3f}}) {
        scene.control->SendInputs(c.accel, c.brake, 0, 0, false);
        EXPECT_EQ(scene.bike->motorInput, c.throttle) << c.accel << " / " << c.brake;
        EXPECT_EQ(scene.car->motorInput, c.throttle) << c.accel << " / " << c.brake;
        EXPECT_EQ(scene.bike->brakeInput, c.brake);
    }
}

TEST_F(PlayerSendInputs, PackageCarDrivenFromOutsideIsLeftAlone) {
    PlayerScene scene(PlayerScene::Options{.bike = false, .packageCar = true});
    // While this flag is set SendInputs writes nothing, so the fields keep their initial 0. It is
    // checked on every call: once it is cleared, the same arguments arrive.
    scene.packageCar->externalController = true;
    scene.control->SendInputs(1, 0, 1, 1, false);
    EXPECT_EQ(scene.packageCar->throttleInput, 0);
    EXPECT_EQ(scene.packageCar->steerInput, 0);
    scene.packageCar->externalController = false;
    scene.control->SendInputs(1, 0, 1, 1, false);
    EXPECT_EQ(scene.packageCar->throttleInput, 1);
}

TEST_F(PlayerSendInputs, KeyboardLeavesTheVehicleToAnEnabledAiDriver) {
    PlayerScene scene;
    OpponentControl& ai = scene.racer->AddComponent<OpponentControl>();
    scene.script.Press(engine::KeyCode::W);
    scene.Frames(25);
    EXPECT_EQ(scene.bike->motorInput, 0) << "the AI has the vehicle";
    // W has been held all along, so a single frame without the AI must bring the full throttle of
    // 1, with no new press.
    ai.SetEnabled(false);
    scene.Frames(1);
    EXPECT_EQ(scene.bike->motorInput, 1) << "back with the player";
}

}  // namespace
}  // namespace Velrun::test
