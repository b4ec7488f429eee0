// InputManager: the binding tables, their names in the project's input configuration,
// the class-wide instance and loading from a scene file.

#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/json_document.h"
#include "engine/content/scene_file.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/control/input_manager.h"
#include "game/control/register_control_components.h"

namespace Velrun::test {
namespace {

// Input is held in static state shared by the whole process, so it is reset both before and after
// each test. Without that, a test would see whatever the one before it left behind.
struct InputManagerTest : ::testing::Test {
    void SetUp() override { engine::Input::Reset(); }
    void TearDown() override { engine::Input::Reset(); }
};

// Every name the player's controls read is in content/input.json; buttons must be key
// entries, the only kind that reads as a button.
TEST_F(InputManagerTest, DefaultBindingsNameEntriesOfTheProjectsInputConfiguration) {
    std::set<std::string> axes, buttons;
    for (const engine::InputAxis& e : engine::Input::Configuration().axes) {
        // Every entry goes into `axes`, and a key entry also into `buttons`. A name the player
        // reads as a button fails the second loop if it exists only as an analog axis.
        axes.insert(e.name);
        if (e.type == engine::AxisType::Key) buttons.insert(e.name);
    }
    // Both tables are default-constructed, so the names checked are the ones used when a scene
    // overrides nothing.
    const KeyboardInput keys;
    const XboxControllerInput pad;
    for (const std::string& name : {keys.verticalAxis, keys.horizontalAxis, keys.handbrakeAxis, keys.orbitXaxis, keys.orbitYaxis,
                                    pad.verticalAxis, pad.negativeVerticalAxis, pad.horizontalAxis, pad.orbitXaxis, pad.orbitYaxis,
                                    // read by the controller auto-detection
                                    std::string("LeftAnalogVertical"), std::string("Triggers")})
        EXPECT_TRUE(axes.contains(name)) << name;
    for (const std::string& name : {pad.handbrakeButton, pad.nitroButton, pad.respawnButton, pad.pauseButton, pad.switchCamera,
                                    pad.cameraLookLEFT, pad.cameraLookRIGHT, pad.cameraLookBACK})
        EXPECT_TRUE(buttons.contains(name)) << name;
}

// The newest manager takes over `instance` although the first is still in the scene. When the
// second is destroyed the pointer becomes empty and does not fall back to the first. The tick
// gives the destruction a frame to take effect before the check.
TEST_F(InputManagerTest, InstanceIsTheLastCreatedAndGoesWithIt) {
    engine::World world;
    engine::Scene& s = world.activeScene();
    s.CreateGameObject("First").AddComponent<InputManager>();
    InputManager& second = s.CreateGameObject("Second").AddComponent<InputManager>();
    EXPECT_EQ(InputManager::instance.Get(), &second);
    engine::Destroy(second.gameObject());
    world.Tick(0.02f);
    EXPECT_FALSE(InputManager::instance);
}

TEST_F(InputManagerTest, KeptAcrossSceneLoadsOnlyWhenAskedFor) {
    for (const bool keep : {false, true}) {
        engine::World world;
        engine::Scene& s = world.activeScene();
        s.BeginBatch();
        // The flag is set before the batch ends, so it already has its final value when the batch
        // closes.
        s.CreateGameObject("Input Manager").AddComponent<InputManager>().dontDestroyOnLoad = keep;
        s.EndBatch();
        // Replacing the active scene plays the part of a scene load. After the tick the manager
        // must be gone in the first pass and still reachable through `instance` in the second.
        world.SetActiveScene(std::make_unique<engine::Scene>("Next"));
        world.Tick(0.02f);
        EXPECT_EQ(static_cast<bool>(InputManager::instance), keep) << keep;
    }
}

// The component types are registered before the scene is built, since the file names them only as
// strings. The manager comes before the HUD in the document, so its path to the button points at
// an object listed later and must still resolve.
TEST_F(InputManagerTest, TablesLoadFromASceneFileWithKeysByName) {
    RegisterControlComponents();
    auto doc = engine::ParseJson("Controls.json", R"({
  "objects": [
    { "name": "Input Manager",
      "components": [ { "type": "InputManager", "dontDestroyOnLoad": true,
        "keyboardInput": { "nitroKey": "RightShift", "verticalAxis": "Throttle" },
        "xboxControllerInput": { "nitroButton": "X" },
        "mobileInput": { "accelerate": "HUD/Accelerate" } } ] },
    { "name": "HUD", "children": [
      { "name": "Accelerate", "components": [ { "type": "UIButton", "buttonAction": "Accelerate", "inputSensitivity": 3 } ] } ] }
  ]
})");
    // This must stop the test on failure, because `doc.value` is used next. The error is
    // dereferenced only when the check fails, as gtest evaluates the streamed message only then.
    ASSERT_TRUE(doc.ok()) << doc.error->ToString();
    engine::ProjectSettings settings;
    auto scene = engine::BuildScene(doc.value, "Controls", 0, settings);
    ASSERT_TRUE(scene.ok()) << scene.error->ToString();
    const InputManager* manager = scene.value->FindObjectOfType<InputManager>(true);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->keyboardInput.nitroKey, engine::KeyCode::RightShift);
    EXPECT_EQ(manager->keyboardInput.verticalAxis, "Throttle");
    EXPECT_EQ(manager->keyboardInput.respawnKey, engine::KeyCode::Return) << "absent fields keep their defaults";
    EXPECT_EQ(manager->xboxControllerInput.nitroButton, "X");
    EXPECT_TRUE(manager->dontDestroyOnLoad);
    // `Get()` gives null if the path was not resolved, hence the fatal check before the
    // sensitivity is read. The value 3 then shows that the reference reached the button described
    // in the file.
    const UIButton* accelerate = manager->mobileInput.accelerate.Get();
    ASSERT_NE(accelerate, nullptr);
    EXPECT_EQ(accelerate->inputSensitivity, 3);
}

TEST_F(InputManagerTest, MisspeltKeyInASceneFileIsReportedWithItsField) {
    RegisterControlComponents();
    // "Esc" is well-formed JSON, so parsing succeeds. The mistake can only show up when BuildScene
    // turns the string into a key code.
    auto doc = engine::ParseJson("Controls.json", R"({ "objects": [ { "name": "Input Manager",
      "components": [ { "type": "InputManager", "keyboardInput": { "pauseKey": "Esc" } } ] } ] })");
    ASSERT_TRUE(doc.ok());
    engine::ProjectSettings settings;
    auto scene = engine::BuildScene(doc.value, "Controls", 0, settings);
    ASSERT_FALSE(scene.ok());
    // The message has to name both the field and the bad value, so that whoever edits the scene
    // file can find the entry.
    EXPECT_NE(scene.error->ToString().find("pauseKey"), std::string::npos) << scene.error->ToString();
    EXPECT_NE(scene.error->ToString().find("Esc"), std::string::npos) << scene.error->ToString();
}

}  // namespace
}  // namespace Velrun::test
