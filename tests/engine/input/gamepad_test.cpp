/*
 * These tests follow controller input from SDL's numbers to what the game reads. The first takes
 * each SDL button through the layout mapping, feeds the result into InputSource and checks the key
 * and, where there is one, the named button. The second checks the axis mapping and value scaling
 * alone, and the third checks which of two connected controllers counts. Events sent to
 * InputSource become visible to Input only at the next BeginFrame, so the calls come in that
 * order.
 */
#include "engine/input/gamepad_layout.h"

#include <SDL2/SDL_gamecontroller.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input_source.h"
#include "tests/engine/input/input_test_support.h"

namespace engine::input_test {
namespace {

struct ButtonCase {
    int sdl;
    int button;              // JoystickButton index, -1 for none
    const char* configName;  // the name in content/input.json, if any
};

// SDL's numbers come from its own header, so a change on either side shows up here.
TEST_F(InputTest, ControllerButtonsFollowTheStandardLayoutFromSdlToNamedButtons) {
    const ButtonCase cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 0, "A"},
        {SDL_CONTROLLER_BUTTON_B, 1, "B"},
        {SDL_CONTROLLER_BUTTON_X, 2, nullptr},
        {SDL_CONTROLLER_BUTTON_Y, 3, "Y"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4, "LB"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5, "RB"},
        {SDL_CONTROLLER_BUTTON_BACK, 6, "Back"},
        {SDL_CONTROLLER_BUTTON_START, 7, "Start"},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 8, nullptr},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 9, "RightAnalogueClick"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 10, nullptr},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 11, nullptr},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 12, nullptr},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 13, nullptr},
        {SDL_CONTROLLER_BUTTON_GUIDE, 14, nullptr},
        {SDL_CONTROLLER_BUTTON_MISC1, 15, nullptr},
        {SDL_CONTROLLER_BUTTON_PADDLE1, 16, nullptr},
        {SDL_CONTROLLER_BUTTON_PADDLE4, 19, nullptr},
        {SDL_CONTROLLER_BUTTON_TOUCHPAD, -1, nullptr},
        {SDL_CONTROLLER_BUTTON_INVALID, -1, nullptr},
    };
    // The events below carry the same id, 3, and this is the only controller connected, so it is
    // the one that drives the input.
    InputSource::ControllerConnected(3, "Pad");
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE("SDL button " + std::to_string(c.sdl));
        const std::optional<GamepadButton> b = GamepadButtonFromSdl(c.sdl);
        // Rows with -1 have no key to press, so they end once the mapping has given no value.
        if (c.button < 0) {
            EXPECT_FALSE(b.has_value());
            continue;
        }
        // ASSERT leaves the test on failure, which keeps the next line from dereferencing an empty
        // optional.
        ASSERT_TRUE(b.has_value());
        ASSERT_EQ(static_cast<int>(*b), c.button);
        InputSource::ControllerButton(3, c.button, true);
        Input::BeginFrame(0.02f);
        EXPECT_TRUE(Input::GetKeyDown(JoystickButtonKey(c.button)));
        // No configuration is set in this test, so the names are looked up in the content folder's
        // file, which is loaded on first use.
        if (c.configName != nullptr) {
            EXPECT_TRUE(Input::GetButtonDown(c.configName));
        }
        // Releasing the button and running another frame checks the key-up edge and leaves nothing
        // held when the next row presses its own button.
        InputSource::ControllerButton(3, c.button, false);
        Input::BeginFrame(0.02f);
        EXPECT_TRUE(Input::GetKeyUp(JoystickButtonKey(c.button)));
    }
}

TEST(GamepadLayout, AxesKeepSdlsOrderAndScaleToTheirRanges) {
    EXPECT_EQ(GamepadAxisFromSdl(SDL_CONTROLLER_AXIS_LEFTX), GamepadAxis::LeftX);
    EXPECT_EQ(GamepadAxisFromSdl(SDL_CONTROLLER_AXIS_RIGHTY), GamepadAxis::RightY);
    EXPECT_EQ(GamepadAxisFromSdl(SDL_CONTROLLER_AXIS_TRIGGERLEFT), GamepadAxis::LeftTrigger);
    EXPECT_EQ(GamepadAxisFromSdl(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), GamepadAxis::RightTrigger);
    // Both ends outside the axis range give no value: INVALID lies below the first axis and MAX is
    // one past the last.
    EXPECT_FALSE(GamepadAxisFromSdl(SDL_CONTROLLER_AXIS_INVALID).has_value());
    EXPECT_FALSE(GamepadAxisFromSdl(SDL_CONTROLLER_AXIS_MAX).has_value());

    // SDL's range is uneven, -32768 to 32767, yet both ends must give exactly -1 and 1.
    EXPECT_EQ(GamepadAxisValueFromSdl(GamepadAxis::LeftX, -32768), -1);
    EXPECT_EQ(GamepadAxisValueFromSdl(GamepadAxis::LeftX, 32767), 1);
    EXPECT_EQ(GamepadAxisValueFromSdl(GamepadAxis::LeftY, 0), 0);
    // The tolerance admits either divisor: -16384 / 32768 is exactly -0.5, and -16384 / 32767 is
    // about -0.50002.
    EXPECT_NEAR(GamepadAxisValueFromSdl(GamepadAxis::RightX, -16384), -0.5f, 1e-4);
    EXPECT_EQ(GamepadAxisValueFromSdl(GamepadAxis::RightTrigger, 32767), 1);
    EXPECT_EQ(GamepadAxisValueFromSdl(GamepadAxis::LeftTrigger, -5), 0) << "a trigger never reads below rest";
}

TEST_F(InputTest, OnlyTheFirstControllerDrivesTheGameAndItsButtonsReleaseWhenItGoes) {
    Input::SetConfiguration({{JoystickEntry("LeftAnalogHorizontal", GamepadAxis::LeftX)}});
    InputSource::ControllerConnected(10, "First");
    InputSource::ControllerConnected(11, "Second");
    // Both controllers send a different button and a different value for axis 0 (LeftX), so the
    // assertions can tell whose state is being read.
    InputSource::ControllerButton(10, 1, true);
    InputSource::ControllerButton(11, 0, true);
    InputSource::ControllerAxis(10, 0, 0.25f);
    InputSource::ControllerAxis(11, 0, -0.75f);
    Input::BeginFrame(0.02f);
    EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton1));
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton0)) << "the second controller's button";
    EXPECT_EQ(Input::GetAxis("LeftAnalogHorizontal"), 0.25f);

    // The second controller sends nothing after this point. Its held button 0 and its -0.75 must
    // therefore have been kept while it was not in charge, and they surface as a new press and a
    // new axis value in the frame where it takes over.
    InputSource::ControllerDisconnected(10);
    Input::BeginFrame(0.02f);
    EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"Second"}));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickButton1)) << "nothing stays stuck down";
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton1));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton0)) << "the second controller takes over";
    EXPECT_EQ(Input::GetAxis("LeftAnalogHorizontal"), -0.75f);

    InputSource::ControllerDisconnected(11);
    // The event must neither press a key nor bring the controller back into the list of names.
    InputSource::ControllerButton(11, 2, true);  // a late event of a controller already gone
    Input::BeginFrame(0.02f);
    EXPECT_TRUE(Input::GetJoystickNames().empty());
    EXPECT_FALSE(Input::anyKey());
    EXPECT_EQ(Input::GetAxis("LeftAnalogHorizontal"), 0);
}

}  // namespace
}  // namespace engine::input_test
