#include "engine/input/scripted_input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/engine/input/input_test_support.h"

namespace engine::input_test {
namespace {

// Notes, in Update, each frame on which its keys went down or up, and the axis value.
class InputWatcher : public Behaviour {
    ENGINE_COMPONENT(InputWatcher)
public:
    std::vector<std::string> events;
    std::vector<float> horizontal;

    void Update() override {
        const std::string at = "@" + std::to_string(Time::frameCount());
        for (KeyCode key : {KeyCode::Space, KeyCode::Escape, KeyCode::JoystickButton7}) {
            if (Input::GetKeyDown(key)) events.push_back(std::string(KeyCodeName(key)) + " down" + at);
            if (Input::GetKeyUp(key)) events.push_back(std::string(KeyCodeName(key)) + " up" + at);
        }
        horizontal.push_back(Input::GetAxis("Horizontal"));
    }
};

struct ScriptedWorld : InputTest {
    World world;
    InputWatcher* watcher = nullptr;
    void SetUp() override {
        InputTest::SetUp();
        world.AddFrameStartHook(&Input::BeginFrame);
        watcher = &world.activeScene().CreateGameObject("Watcher").AddComponent<InputWatcher>();
    }
};

TEST_F(ScriptedWorld, TimelineEntriesApplyOnTheFrameTheyFallDueIn) {
    ScriptedInput script;
    script.Hold(KeyCode::Space, 0.1, 0.16);  // frames 5 and 8 at 0.02 s
    script.AtFrame(3, [](ScriptedInput& s) { s.Press(KeyCode::JoystickButton7); });
    script.AtFrame(4, [](ScriptedInput& s) {
        s.Release(KeyCode::JoystickButton7);
        // An entry added by an action that is already due runs in the same frame.
        s.At(0, [](ScriptedInput& t) { t.Press(KeyCode::Escape); });
    });
    world.RunFor(0.2f, 0.02f);
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"JoystickButton7 down@3", "Escape down@4", "JoystickButton7 up@4",
                                                         "Space down@5", "Space up@8"}));
    EXPECT_EQ(script.frame(), 10);
    EXPECT_NEAR(script.clock(), 0.2, 1e-6);
    EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"Scripted Controller"})) << "connected by the first button";
}

TEST_F(ScriptedWorld, TheGamesSteeringAnswersToKeysAndStick) {
    // The project's own configuration: keyboard steering ramps at 3 units/s, the stick has
    // a 0.2 dead zone. Ten frames of 0.05 s.
    ScriptedInput script;
    script.Hold(KeyCode::RightArrow, 0, 0.2);
    script.At(0.3, [](ScriptedInput& s) { s.SetAxis(GamepadAxis::LeftX, -0.6f); });
    world.RunFor(0.5f, 0.05f);
    const std::vector<float> expected{0.15f, 0.3f, 0.45f, 0.3f, 0.15f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f};
    ASSERT_EQ(watcher->horizontal.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(watcher->horizontal[i], expected[i], 1e-5) << "frame " << i + 1;
}

TEST_F(ScriptedWorld, AScriptStopsFeedingWhenDestroyed) {
    {
        ScriptedInput script;
        script.At(0.1, [](ScriptedInput& s) { s.Press(KeyCode::Space); });
    }
    world.RunFor(0.2f, 0.02f);
    EXPECT_TRUE(watcher->events.empty());
}

}  // namespace
}  // namespace engine::input_test
