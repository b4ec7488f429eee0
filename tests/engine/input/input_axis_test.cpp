/*
 * These tests check how axis entries turn keys, sticks and the mouse into values. Most of them
 * install a configuration, feed events through ScriptedInput, call Input::BeginFrame to take them
 * in and then read GetAxis (smoothed) and GetAxisRaw. With a fixed frame of 0.1 s, a rate in units
 * per second divided by ten gives the change per frame. The dead zone test calls the shaping
 * function directly and needs no frames.
 */
#include "engine/input/input_axis.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/engine/input/input_test_support.h"

namespace engine::input_test {
namespace {

constexpr float kFrame = 0.1f;  // s

// Holds exactly the keys a frame letter names: R right, L left, B both, . none.
void HoldForFrame(ScriptedInput& script, char frame) {
    const bool right = frame == 'R' || frame == 'B';
    const bool left = frame == 'L' || frame == 'B';
    // Each key is set or released on every call, so what is held depends on this letter alone and
    // not on the frame before. The conditional is used only for its side effects.
    right ? script.Press(KeyCode::RightArrow) : script.Release(KeyCode::RightArrow);
    left ? script.Press(KeyCode::LeftArrow) : script.Release(KeyCode::LeftArrow);
}

struct RampCase {
    const char* what;
    bool snap;
    const char* frames;
    // One value per letter of frames; the test asserts that the lengths match.
    std::vector<float> values;  // GetAxis after each frame
};

TEST_F(InputTest, KeyAxesRampWithSensitivityFallWithGravityAndSnapOnReverse) {
    // Sensitivity 3 and gravity 2 units/s at 0.1 s frames: 0.3 a frame up, 0.2 back.
    const RampCase cases[] = {
        {"ramps up and stops at 1", false, "RRRRR", {0.3f, 0.6f, 0.9f, 1, 1}},
        {"falls back at the gravity and stops at 0", false, "RRRR......", {0.3f, 0.6f, 0.9f, 1, 0.8f, 0.6f, 0.4f, 0.2f, 0, 0}},
        {"with snap a reverse jumps to 0, then ramps", true, "RRLL", {0.3f, 0.6f, -0.3f, -0.6f}},
        {"without snap a reverse slides back through 0", false, "RRLLL", {0.3f, 0.6f, 0.3f, 0, -0.3f}},
        {"snap does not cut a release short", true, "RRR..", {0.3f, 0.6f, 0.9f, 0.7f, 0.5f}},
        {"both keys held fall back at the gravity", true, "RRRBB", {0.3f, 0.6f, 0.9f, 0.7f, 0.5f}},
        {"negative side mirrors the positive", false, "LLLL.", {-0.3f, -0.6f, -0.9f, -1, -0.8f}},
    };
    // On the reverse in "RRLL" with snap, 0.6 drops to 0 and moves 0.3 the other way within the
    // same frame, giving -0.3. Without snap the value travels back at the sensitivity, not the
    // gravity: 0.6, 0.3, 0, -0.3.
    for (const RampCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the ramp and the held keys left by the previous row, since each row starts from
        // 0.
        Input::Reset();
        InputAxis e = KeyEntry("Horizontal", KeyCode::RightArrow, KeyCode::LeftArrow);
        e.sensitivity = 3;
        e.gravity = 2;
        e.snap = c.snap;
        Input::SetConfiguration({{e}});
        ScriptedInput script;
        const std::string frames = c.frames;
        // Stops the test before values is indexed past its end.
        ASSERT_EQ(frames.size(), c.values.size());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            HoldForFrame(script, frames[f]);
            Input::BeginFrame(kFrame);
            EXPECT_NEAR(Input::GetAxis("Horizontal"), c.values[f], 1e-5) << "frame " << f + 1 << " '" << frames[f] << "'";
            // The raw reading follows the keys with no ramp: 1, -1, or 0 when both or neither are
            // held.
            const float raw = frames[f] == 'R' ? 1.0f : frames[f] == 'L' ? -1.0f : 0.0f;
            EXPECT_EQ(Input::GetAxisRaw("Horizontal"), raw) << "frame " << f + 1;
        }
    }
}

TEST_F(InputTest, InvertNegatesKeyAxesBothSmoothedAndRaw) {
    InputAxis e = KeyEntry("Vertical", KeyCode::UpArrow, KeyCode::DownArrow);
    e.sensitivity = 5;
    e.invert = true;
    Input::SetConfiguration({{e}});
    ScriptedInput script;
    script.Press(KeyCode::UpArrow);
    Input::BeginFrame(kFrame);
    // One frame at sensitivity 5 gives 5 * 0.1 = 0.5, negated by invert. The raw value skips the
    // ramp and is -1 at once.
    EXPECT_NEAR(Input::GetAxis("Vertical"), -0.5f, 1e-6);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1);
    EXPECT_TRUE(Input::GetButton("Vertical")) << "invert changes the value, not which key is the button";
}

TEST_F(InputTest, KeyAxesMoveOnUnscaledTimeWhileTheGameIsPaused) {
    InputAxis e = KeyEntry("Horizontal", KeyCode::D);
    e.sensitivity = 3;
    Input::SetConfiguration({{e}});
    World world;
    // The world calls BeginFrame at the start of each tick, so the test never calls it itself.
    world.AddFrameStartHook(&Input::BeginFrame);
    world.time.timeScale = 0;
    ScriptedInput script;
    script.Press(KeyCode::D);
    world.Tick(kFrame);
    world.Tick(kFrame);
    EXPECT_EQ(Time::deltaTime(), 0);
    // Scaled time stands still, yet two ticks add 2 * 3 * 0.1 = 0.6, so the hook has to be given
    // the unscaled frame time.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.6f, 1e-5);
}

struct DeadZoneCase {
    const char* what;
    float raw, deadZone, sensitivity;
    bool invert;
    float expected;
};

// Outside the dead zone the expected values follow (|raw| - deadZone) / (1 - deadZone) with the
// sign put back, then sensitivity and invert. For 0.6 with a dead zone of 0.2 that is 0.4 / 0.8 =
// 0.5, and sensitivity 2 makes it 1.0. Stretching the rest means the value grows from 0 at the
// edge instead of jumping to 0.2.
TEST(JoystickAxis, DeadZoneIsCutOutAndTheRestStretchedToFullTravel) {
    const DeadZoneCase cases[] = {
        {"inside the dead zone", 0.15f, 0.2f, 1, false, 0},
        {"on its edge", 0.2f, 0.2f, 1, false, 0},
        {"halfway through the live range", 0.6f, 0.2f, 1, false, 0.5f},
        {"full travel", 1, 0.2f, 1, false, 1},
        {"negative side", -0.6f, 0.2f, 1, false, -0.5f},
        {"inverted", 0.6f, 0.2f, 1, true, -0.5f},
        {"inverted negative", -1, 0.2f, 1, true, 1},
        {"sensitivity scales after the dead zone", 0.6f, 0.2f, 2, false, 1.0f},
        {"no dead zone passes the reading on", 0.01f, 0, 1, false, 0.01f},
        {"a resting stick reads exactly 0", 0, 0, 1, false, 0},
    };
    for (const DeadZoneCase& c : cases) {
        SCOPED_TRACE(c.what);
        InputAxis e = JoystickEntry("Stick", GamepadAxis::LeftX, c.deadZone, c.invert);
        e.sensitivity = c.sensitivity;
        EXPECT_NEAR(ShapeJoystickValue(c.raw, e), c.expected, 1e-6);
    }
}

TEST_F(InputTest, JoystickAxesReadTheFirstControllerThroughTheDeadZone) {
    Input::SetConfiguration({{JoystickEntry("LeftAnalogVertical", GamepadAxis::LeftY, 0.2f, true),
                              JoystickEntry("RT", GamepadAxis::RightTrigger)}});
    Input::BeginFrame(kFrame);
    EXPECT_EQ(Input::GetAxis("LeftAnalogVertical"), 0) << "no controller";
    ScriptedInput script;
    script.SetAxis(GamepadAxis::LeftY, -0.6f);  // pushed up
    script.SetAxis(GamepadAxis::RightTrigger, 0.75f);
    // The script has already sent the value, but readings change only in BeginFrame, so they hold
    // still within a frame.
    EXPECT_EQ(Input::GetAxis("RT"), 0) << "not before the next frame";
    Input::BeginFrame(kFrame);
    // -0.6 is pushed up, the dead zone of 0.2 leaves -0.5, and invert makes up positive.
    EXPECT_NEAR(Input::GetAxis("LeftAnalogVertical"), 0.5f, 1e-6);
    // Stick values have no ramp, so the raw reading is the same and has the dead zone and invert
    // applied too.
    EXPECT_NEAR(Input::GetAxisRaw("LeftAnalogVertical"), 0.5f, 1e-6);
    EXPECT_NEAR(Input::GetAxis("RT"), 0.75f, 1e-6);
    EXPECT_FALSE(Input::GetButton("RT")) << "an axis entry is never a button";
}

struct SharedNameCase {
    const char* what;
    bool right, left;  // keys held
    float stick;       // left stick X
    float expected;
};

TEST_F(InputTest, EntriesSharingANameGiveTheLargerReading) {
    // Keyboard first, stick second: a tie goes to the keyboard entry.
    InputAxis keys = KeyEntry("Horizontal", KeyCode::RightArrow, KeyCode::LeftArrow);
    // The order of the entries matters here, because it decides a tie.
    Input::SetConfiguration({{keys, JoystickEntry("Horizontal", GamepadAxis::LeftX)}});
    const SharedNameCase cases[] = {
        {"keys alone", true, false, 0, 1},
        {"stick alone", false, false, -0.5f, -0.5f},
        {"full key beats half stick the other way", true, false, -0.5f, 1},
        {"full stick beats nothing on the keys", false, false, 1, 1},
        {"a tie goes to the earlier entry", false, true, 1, -1},
    };
    ScriptedInput script;
    for (const SharedNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.right ? script.Press(KeyCode::RightArrow) : script.Release(KeyCode::RightArrow);
        c.left ? script.Press(KeyCode::LeftArrow) : script.Release(KeyCode::LeftArrow);
        script.SetAxis(GamepadAxis::LeftX, c.stick);
        Input::BeginFrame(kFrame);
        // Larger means by magnitude, with the sign kept: -0.5 beats an idle 0, and in the tie -1
        // from the keys wins over 1 from the stick. The keys must also reach full value within the
        // single frame that each row gets.
        EXPECT_EQ(Input::GetAxis("Horizontal"), c.expected);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.expected);
    }
}

TEST_F(InputTest, ARampingKeyLosesToAStickPushedFurther) {
    InputAxis keys = KeyEntry("Horizontal", KeyCode::RightArrow);
    keys.sensitivity = 3;
    Input::SetConfiguration({{keys, JoystickEntry("Horizontal", GamepadAxis::LeftX)}});
    ScriptedInput script;
    script.Press(KeyCode::RightArrow);
    script.SetAxis(GamepadAxis::LeftX, -0.5f);
    Input::BeginFrame(kFrame);
    // The winner is chosen separately for each kind of reading. Smoothed, the key is at 3 * 0.1 =
    // 0.3 and loses to 0.5; raw, it is at 1 and wins.
    EXPECT_EQ(Input::GetAxis("Horizontal"), -0.5f) << "smoothed: the key is only at 0.3";
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1) << "raw: the key is at 1";
}

TEST_F(InputTest, MouseAxesReadThisFramesMovementTimesTheSensitivity) {
    InputAxis x, y, wheel;
    x.name = "Mouse X", y.name = "Mouse Y", wheel.name = "Mouse ScrollWheel";
    // The loop goes over pointers so that it edits the three entries themselves and not copies.
    for (InputAxis* e : {&x, &y, &wheel}) {
        e->type = AxisType::MouseMovement;
        e->sensitivity = 0.1f;
    }
    // The axis number picks the source: 1 is vertical movement and 2 is the wheel, while x keeps
    // its default and reads horizontal movement.
    y.axis = 1;
    wheel.axis = 2;
    y.invert = true;
    Input::SetConfiguration({{x, y, wheel}});
    ScriptedInput script;
    // Moves within one frame add up: 10 + 20 = 30 across and 5 - 25 = -20 down the other axis.
    // Times 0.1 that gives 3 and -2, and the inverted Y reads 2. The frame time plays no part.
    script.MoveMouse({10, 5});
    script.MoveMouse({20, -25});
    script.Scroll(-2);
    Input::BeginFrame(kFrame);
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 3, 1e-5);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), 2, 1e-5) << "inverted";
    EXPECT_NEAR(Input::GetAxis("Mouse ScrollWheel"), -0.2f, 1e-6);
    EXPECT_EQ(Input::mousePosition(), Vec2(30, -20));
    EXPECT_EQ(Input::mouseDelta(), Vec2(30, -20));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, -2));
    // A frame without events clears the movement and the wheel, while the position persists.
    Input::BeginFrame(kFrame);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0) << "no movement in this frame";
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);
    EXPECT_EQ(Input::mousePosition(), Vec2(30, -20)) << "the pointer stays where it went";
}

}  // namespace
}  // namespace engine::input_test
