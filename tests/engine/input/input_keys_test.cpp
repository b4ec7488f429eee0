/*
 * Checks how Input's keys, named buttons and axes change from one frame to the next. Events are
 * reported through a ScriptedInput or straight to InputSource, Input::BeginFrame then takes them
 * in, and only after that do the queries show them. Input is shared static state, so the tests run
 * on the InputTest fixture, whose resets keep keys and configuration from leaking into the next
 * test.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input_source.h"
#include "tests/engine/input/input_test_support.h"

namespace engine::input_test {
namespace {

// One row of the edge table: the events to report ahead of a frame and the answers the five
// queries must give once that frame has begun.
struct EdgeStep {
    const char* what;
    std::function<void(ScriptedInput&)> before;  // reported before the frame
    bool held, down, up, anyKey, anyKeyDown;
};

TEST_F(InputTest, KeyDownAndUpLastExactlyOneFrame) {
    const auto press = [](ScriptedInput& s) { s.Press(KeyCode::Space); };
    const auto release = [](ScriptedInput& s) { s.Release(KeyCode::Space); };
    const auto nothing = [](ScriptedInput&) {};
    // The rows are one continuous history of a single key, so moving or inserting a row changes
    // what the later ones start from. In the tap row both events arrive before the same
    // BeginFrame: the key ends up released, so held and anyKey are false, yet down, up and
    // anyKeyDown are all true for that one frame.
    const EdgeStep steps[] = {
        {"at rest", nothing, false, false, false, false, false},
        {"pressed", press, true, true, false, true, true},
        {"still held", nothing, true, false, false, true, false},
        {"auto-repeat is not a new press", press, true, false, false, true, false},
        {"released", release, false, false, true, false, false},
        {"at rest again", nothing, false, false, false, false, false},
        {"tapped between two frames", [&](ScriptedInput& s) { press(s), release(s); }, false, true, true, false, true},
        {"after the tap", nothing, false, false, false, false, false},
    };
    ScriptedInput script;
    for (const EdgeStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.before(script);
        Input::BeginFrame(0.02f);
        EXPECT_EQ(Input::GetKey(KeyCode::Space), step.held);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), step.down);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), step.up);
        EXPECT_EQ(Input::anyKey(), step.anyKey);
        EXPECT_EQ(Input::anyKeyDown(), step.anyKeyDown);
        EXPECT_FALSE(Input::GetKey(KeyCode::Return)) << "other keys stay up";
    }
}

TEST_F(InputTest, EventsAreSeenOnlyFromTheNextFrame) {
    Input::BeginFrame(0.02f);
    // Reported after the frame has begun, so both queries below must still read false until the
    // next BeginFrame.
    InputSource::KeyDown(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    Input::BeginFrame(0.02f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(InputTest, AnyKeyDownCountsMouseAndControllerButtons) {
    ScriptedInput script;
    const KeyCode buttons[] = {KeyCode::Mouse0, KeyCode::Mouse2, KeyCode::JoystickButton0, KeyCode::JoystickButton19, KeyCode::F12};
    for (KeyCode key : buttons) {
        SCOPED_TRACE(std::string(KeyCodeName(key)));
        script.Press(key);
        Input::BeginFrame(0.02f);
        EXPECT_TRUE(Input::anyKeyDown());
        EXPECT_TRUE(Input::GetKeyDown(key));
        // Releasing here leaves nothing held, so the anyKeyDown of the next round can only come
        // from that round's key.
        script.Release(key);
        Input::BeginFrame(0.02f);
        EXPECT_FALSE(Input::anyKey());
        EXPECT_TRUE(Input::GetKeyUp(key));
    }
}

TEST_F(InputTest, ButtonsByNameAnswerToTheirPositiveKeysAndAlternates) {
    InputAxis fire = KeyEntry("Fire1", KeyCode::LeftControl, KeyCode::RightControl);
    // Fire1 now has two positive keys, LeftControl and Mouse0, while RightControl is its negative
    // one.
    fire.altPositiveButton = KeyCode::Mouse0;
    Input::SetConfiguration({{fire}});
    ScriptedInput script;

    script.Press(KeyCode::Mouse0);
    Input::BeginFrame(0.02f);
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_FALSE(Input::GetButtonUp("Fire1"));

    // Mouse0 is still held, so this shows that GetButtonDown follows the edge of each key, not the
    // change of the button as a whole.
    script.Press(KeyCode::LeftControl);
    Input::BeginFrame(0.02f);
    EXPECT_TRUE(Input::GetButtonDown("Fire1")) << "the second key of a held button still goes down";

    script.Release(KeyCode::Mouse0);
    script.Release(KeyCode::LeftControl);
    Input::BeginFrame(0.02f);
    EXPECT_FALSE(Input::GetButton("Fire1"));
    EXPECT_TRUE(Input::GetButtonUp("Fire1"));

    script.Press(KeyCode::RightControl);
    Input::BeginFrame(0.02f);
    EXPECT_FALSE(Input::GetButton("Fire1")) << "a negative key is not the button";
    // The same key does count for the axis, where it pulls the raw value to -1.
    EXPECT_EQ(Input::GetAxisRaw("Fire1"), -1);
}

TEST_F(InputTest, ANameNotSetUpReadsAtRestAndIsLoggedOnce) {
    Input::SetConfiguration({{KeyEntry("Jump", KeyCode::Space)}});
    // Capturing starts after the configuration is set, so the counts below cover the queries
    // alone.
    LogCapture log;
    EXPECT_EQ(Input::GetAxis("Nitro"), 0);
    EXPECT_FALSE(Input::GetButton("Nitro"));
    EXPECT_FALSE(Input::GetButtonDown("Nitro"));
    // Three lookups of the unknown name, by axis and by button, share one entry. This is an ASSERT
    // because reading Entries()[0] needs an element to be there.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Entries()[0].text, "Input axis 'Nitro' is not set up; add an entry named 'Nitro' to input.json");
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_EQ(log.Entries().size(), 1u) << "known names log nothing";
}

}  // namespace
}  // namespace engine::input_test
