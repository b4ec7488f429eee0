/*
 * These tests cover reading the input configuration from JSON and what Input does when that fails.
 * The first group parses text or files directly and checks the Result: either the filled entries
 * with their defaults, or an error with file, line and message. The last two go through Input and
 * check which configuration stays in use after a broken file, and that the content folder's file
 * is loaded on first use and again after a reset.
 */
#include "engine/input/input_configuration.h"

#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "tests/engine/input/input_test_support.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine::input_test {
namespace {

// One entry per line: error lines are easy to read off.
std::string FileWith(const std::string& entry) { return "{\n  \"axes\": [\n    " + entry + "\n  ]\n}\n"; }

struct ErrorCase {
    const char* what;
    std::string text;
    int line;
    const char* message;  // part of the message
};

TEST(InputConfiguration, BrokenFilesNameTheLineAndTheField) {
    const ErrorCase cases[] = {
        {"syntax error", FileWith(R"({ "name": "Jump" "type": "key" })"), 3, "JSON syntax error"},
        {"unknown field", "{\n  \"axes\": [\n    { \"name\": \"Horizontal\", \"type\": \"key\", \"positiveButton\": \"D\",\n      \"sensitivty\": 3 }\n  ]\n}\n",
         4, "entry 'Horizontal': unknown field \"sensitivty\""},
        {"bad key name", FileWith(R"({ "name": "Horizontal", "type": "key", "positiveButton": "LeftArow" })"), 3,
         "entry 'Horizontal': unknown key \"LeftArow\" in \"positiveButton\""},
        {"key names are case-sensitive", FileWith(R"({ "name": "Jump", "type": "key", "positiveButton": "space" })"), 3,
         "unknown key \"space\""},
        {"a key name that is not text", FileWith(R"({ "name": "Jump", "type": "key", "positiveButton": 32 })"), 3, "unknown key 32"},
        {"missing name", FileWith(R"({ "type": "key", "positiveButton": "Space" })"), 3, "the entry has no \"name\""},
        {"empty name", FileWith(R"({ "name": "", "type": "key", "positiveButton": "Space" })"), 3, "\"name\" must be a non-empty text"},
        {"missing type", FileWith(R"({ "name": "Jump", "positiveButton": "Space" })"), 3, "entry 'Jump': the entry has no \"type\""},
        {"unknown type", FileWith(R"({ "name": "Jump", "type": "button", "positiveButton": "Space" })"), 3,
         "\"type\" must be \"key\", \"mouseMovement\" or \"joystickAxis\", got \"button\""},
        {"a field of another type", FileWith(R"({ "name": "Jump", "type": "key", "positiveButton": "Space", "deadZone": 0.1 })"), 3,
         "\"deadZone\" does not apply to a key entry"},
        {"a key entry without keys", FileWith(R"({ "name": "Jump", "type": "key", "gravity": 3 })"), 3,
         "a key entry needs at least one of positiveButton"},
        {"joystick axis without an axis", FileWith(R"({ "name": "RT", "type": "joystickAxis" })"), 3,
         "a joystickAxis entry needs \"axis\" (0..5)"},
        {"joystick axis out of range", FileWith(R"({ "name": "RT", "type": "joystickAxis", "axis": 6 })"), 3,
         "\"axis\" must be a whole number 0..5"},
        {"mouse axis out of range", FileWith(R"({ "name": "Mouse X", "type": "mouseMovement", "axis": 3 })"), 3,
         "\"axis\" must be a whole number 0..2"},
        {"negative gravity", FileWith(R"({ "name": "Jump", "type": "key", "positiveButton": "Space", "gravity": -1 })"), 3,
         "\"gravity\" must be a number of 0 or more, got -1"},
        {"dead zone of 1", FileWith(R"({ "name": "RT", "type": "joystickAxis", "axis": 5, "deadZone": 1 })"), 3, "\"deadZone\" must be a number from 0"},
        {"snap not a bool", FileWith(R"({ "name": "Jump", "type": "key", "positiveButton": "Space", "snap": 1 })"), 3,
         "\"snap\" must be true or false"},
        {"an entry that is not an object", FileWith(R"("Jump")"), 3, "an entry must be an object"},
        {"unknown top-level member", "{\n  \"axes\": [],\n  \"buttons\": []\n}\n", 3, "unknown member 'buttons'"},
        {"no axes list", "{\n}\n", 1, "the member \"axes\" is missing"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The text is handed over directly; the path given here is what the error has to name.
        const Result<InputConfiguration> r = ParseInputConfiguration("content/input.json", c.text);
        // The checks below dereference the error, so the test stops here if parsing succeeded.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->file, "content/input.json");
        EXPECT_EQ(r.error->line, c.line);
        // Only a part of the message is matched, so the wording around it can change without
        // breaking the row.
        EXPECT_NE(r.error->message.find(c.message), std::string::npos) << r.error->ToString();
        EXPECT_NE(r.error->ToString().find("content/input.json:" + std::to_string(c.line)), std::string::npos) << r.error->ToString();
    }
}

TEST(InputConfiguration, ReadsEveryFieldAndGivesTheDocumentedDefaults) {
    // The text holds a // line, which plain JSON forbids, so the parser has to accept comments.
    // The entries cover all three types, and fields left out of the later ones show the defaults.
    const std::string text = R"({ "axes": [
        // comments are allowed
        { "name": "Horizontal", "type": "key", "negativeButton": "LeftArrow", "positiveButton": "RightArrow",
          "altNegativeButton": "A", "altPositiveButton": "D", "gravity": 3, "sensitivity": 2.5, "snap": true, "invert": true },
        { "name": "Jump", "type": "key", "positiveButton": "Space" },
        { "name": "Mouse Y", "type": "mouseMovement", "axis": 1 },
        { "name": "RT", "type": "joystickAxis", "axis": 5, "deadZone": 0.05, "sensitivity": 2 }
    ] })";
    const Result<InputConfiguration> r = ParseInputConfiguration("test.json", text);
    // The streamed part is evaluated only when the assertion fails, so the error is not
    // dereferenced after a successful parse.
    ASSERT_TRUE(r.ok()) << r.error->ToString();
    // Guards the indexing of the four entries below.
    ASSERT_EQ(r.value.axes.size(), 4u);
    const InputAxis& h = r.value.axes[0];
    EXPECT_EQ(h.name, "Horizontal");
    EXPECT_EQ(h.type, AxisType::Key);
    EXPECT_EQ(h.negativeButton, KeyCode::LeftArrow);
    EXPECT_EQ(h.positiveButton, KeyCode::RightArrow);
    EXPECT_EQ(h.altNegativeButton, KeyCode::A);
    EXPECT_EQ(h.altPositiveButton, KeyCode::D);
    EXPECT_EQ(h.gravity, 3);
    EXPECT_EQ(h.sensitivity, 2.5f);
    EXPECT_TRUE(h.snap);
    EXPECT_TRUE(h.invert);
    const InputAxis& jump = r.value.axes[1];
    EXPECT_EQ(jump.negativeButton, KeyCode::None);
    // At 1000 units per second a key covers the whole way from 0 to 1 in 1 ms, well within a
    // normal frame.
    EXPECT_EQ(jump.gravity, 1000) << "key entries without numbers act at once";
    EXPECT_EQ(jump.sensitivity, 1000);
    EXPECT_FALSE(jump.snap);
    EXPECT_FALSE(jump.invert);
    EXPECT_EQ(r.value.axes[2].type, AxisType::MouseMovement);
    EXPECT_EQ(r.value.axes[2].axis, 1);
    EXPECT_EQ(r.value.axes[2].sensitivity, 1);
    EXPECT_EQ(r.value.axes[3].type, AxisType::JoystickAxis);
    EXPECT_EQ(r.value.axes[3].axis, 5);
    // The exact comparison holds if the field stores the float nearest to 0.05, which is what the
    // literal gives.
    EXPECT_EQ(r.value.axes[3].deadZone, 0.05f);
    EXPECT_EQ(r.value.axes[3].sensitivity, 2);
}

TEST(InputConfiguration, TheGamesFileSetsUpEveryNameTheGameReads) {
    // This reads the real content file from the folder fixed at build time, so an edit to that
    // file can fail the test.
    const auto file = std::filesystem::path(VELRUN_CONTENT_DIR) / "input.json";
    const Result<InputConfiguration> r = LoadInputConfiguration(file);
    ASSERT_TRUE(r.ok()) << r.error->ToString();
    // The list is kept by hand: a name that the game starts to read is checked only once it is
    // added here.
    const char* names[] = {"Vertical", "Horizontal", "Jump", "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Fire1", "Fire2",
                           "RT", "LT", "LeftAnalogHorizontal", "LeftAnalogVertical", "Triggers", "RightAnalogHorizontal",
                           "RightAnalogVertical", "A", "B", "Y", "Start", "Back", "LB", "RB", "RightAnalogueClick"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // One entry with the name is enough. Several may share it, and entries not listed above
        // are ignored.
        EXPECT_TRUE(std::any_of(r.value.axes.begin(), r.value.axes.end(), [&](const InputAxis& e) { return e.name == name; }));
    }
}

TEST(InputConfiguration, AMissingFileIsReportedByName) {
    const Result<InputConfiguration> r = LoadInputConfiguration("/nonexistent/velrun/input.json");
    ASSERT_FALSE(r.ok());
    // The whole text is compared: with nothing parsed there is no line to report, so the message
    // follows the path directly.
    EXPECT_EQ(r.error->ToString(), "/nonexistent/velrun/input.json: cannot open the file");
}

TEST_F(InputTest, ABrokenFileKeepsTheConfigurationInUse) {
    prefs_test::TempDir dir;
    const auto file = dir.Path() / "input.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded below.
    std::ofstream(file) << FileWith(R"({ "name": "Jump", "type": "key", "positiveButton": "Spcae" })");
    // Puts a known configuration in use first, so that there is something the failed load could
    // have overwritten.
    Input::SetConfiguration({{KeyEntry("Jump", KeyCode::Space)}});
    const Result<> r = Input::LoadConfiguration(file);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->line, 3);
    // Checks the size before the index, then that the entry is still the one set above and not the
    // one from the file.
    ASSERT_EQ(Input::Configuration().axes.size(), 1u);
    EXPECT_EQ(Input::Configuration().axes[0].positiveButton, KeyCode::Space);
}

TEST_F(InputTest, TheGamesFileIsLoadedOnFirstUseAndABrokenOneIsLogged) {
    prefs_test::TempDir dir;
    std::ofstream(dir.Path() / "input.json") << "{ \"axes\": [ ] ";
    Resources::SetContentRoot(dir.Path());
    LogCapture log;
    // This first read is what triggers the load, so it must come after the content root is set and
    // with no SetConfiguration before it. With no usable entries the axis reads 0.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    // Leaves the temporary folder before the assertions, because a failing ASSERT returns at once
    // and would leave later tests pointing at a deleted folder.
    Resources::SetContentRoot({});
    ASSERT_GE(log.Entries().size(), 1u);
    // The load error has to be the first thing logged during that read.
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    EXPECT_NE(log.Entries()[0].text.find((dir.Path() / "input.json").string() + ":1:"), std::string::npos) << log.Entries()[0].text;
    EXPECT_TRUE(Input::Configuration().axes.empty());

    // Reset drops the empty result of the failed load, so the next use loads again, this time from
    // the folder in force since the root was set back.
    Input::Reset();
    EXPECT_FALSE(Input::Configuration().axes.empty()) << "after a reset the content folder's file is read again";
}

}  // namespace
}  // namespace engine::input_test
