// The validator names the file's line and field for every kind of mistake a description
// can hold, and the command prints its report and exits 0 or 2.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "game/race/track/track_file.h"
#include "game/race/track/track_validator.h"

namespace Velrun::test {
namespace {

using Kind = TrackIssue::Kind;

// A valid rounded rectangle, one point per line: points[k] is on line 8 + k.
const std::string kValid = R"({
  "name": "Table Test",
  "defaultWidth": 12,
  "runoff": 6,
  "grid": {"slots": 8},
  "route": {"nodeSpacing": 40},
  "points": [
    {"x": -190, "z": 0},
    {"x": -190, "z": 100},
    {"x": -178, "z": 128},
    {"x": -150, "z": 140},
    {"x": 0, "z": 140},
    {"x": 150, "z": 140},
    {"x": 178, "z": 128},
    {"x": 190, "z": 100},
    {"x": 190, "z": 0},
    {"x": 190, "z": -100},
    {"x": 178, "z": -128},
    {"x": 150, "z": -140},
    {"x": 0, "z": -140},
    {"x": -150, "z": -140},
    {"x": -178, "z": -128},
    {"x": -190, "z": -100}
  ]
}
)";

// Changes only the first match, in its own copy of the text. When from is not there it records a
// failure but returns the text unchanged, so an edit that no longer fits kValid shows up as a
// failed test rather than as a silently untouched description.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// text is a function so that each edit runs only when the loop reaches its case. kind, field and
// line must all match one and the same issue.
struct Case {
    const char* what;
    std::function<std::string()> text;
    Kind kind;
    const char* field;
    int line;
};

std::string Describe(const TrackFile& f) {
    std::string out;
    for (const TrackIssue& i : f.issues) out += "\n  " + std::string(KindName(i.kind)) + ": " + i.ToString();
    return out;
}

// The table below edits this text, so it has to be valid by itself; otherwise an issue already in
// the base could be taken for the result of an edit.
TEST(TrackValidator, AcceptsTheTableBaseDescription) {
    const TrackFile f = ReadTrackText("base.json", kValid);
    EXPECT_TRUE(f.ok()) << Describe(f);
}

TEST(TrackValidator, NamesTheLineAndFieldOfEachKindOfMistake) {
    const Case cases[] = {
        {"JSON syntax error", [] { return Replace(kValid, R"("x": 0, "z": 140},)", R"("x": 0 "z": 140},)"); },
         Kind::Unreadable, "", 12},
        {"missing name", [] { return Replace(kValid, R"("name": "Table Test",)", R"("title": "Table Test",)"); },
         Kind::MissingField, "name", 1},
        {"misspelt top-level field", [] { return Replace(kValid, R"("name": "Table Test",)", R"("title": "Table Test",)"); },
         Kind::UnknownField, "title", 2},
        {"width given as text", [] { return Replace(kValid, R"("defaultWidth": 12,)", R"("defaultWidth": "12",)"); },
         Kind::WrongType, "defaultWidth", 3},
        {"coordinate given as text", [] { return Replace(kValid, R"({"x": 150, "z": 140})", R"({"x": "150", "z": 140})"); },
         Kind::WrongType, "points[5].x", 13},
        {"point without z", [] { return Replace(kValid, R"({"x": 190, "z": 100})", R"({"x": 190})"); },
         Kind::MissingField, "points[7].z", 15},
        {"misspelt point field", [] { return Replace(kValid, R"({"x": -178, "z": 128})", R"({"x": -178, "z": 128, "widht": 10})"); },
         Kind::UnknownField, "points[2].widht", 10},
        {"banking out of range", [] { return Replace(kValid, R"({"x": 190, "z": -100})", R"({"x": 190, "z": -100, "banking": 45})"); },
         Kind::BadValue, "points[9].banking", 17},
        {"unknown surface", [] { return Replace(kValid, R"("runoff": 6,)", R"("surfaces": {"verge": "Lava"},)"); },
         Kind::BadValue, "surfaces.verge", 4},
        {"fractional grid slots", [] { return Replace(kValid, R"("grid": {"slots": 8},)", R"("grid": {"slots": 8.5},)"); },
         Kind::WrongType, "grid.slots", 5},
        {"points on top of each other", [] { return Replace(kValid, R"({"x": -190, "z": 100})", R"({"x": -190, "z": 0.5})"); },
         Kind::BadValue, "points[1]", 9},
        {"two points only",
         [] { return kValid.substr(0, kValid.find(R"(    {"x": -190, "z": 100})")) + "    {\"x\": 0, \"z\": 300}\n  ]\n}\n"; },
         Kind::TooFewPoints, "points", 7},
        {"centre line crossing itself", [] { return Replace(kValid, R"({"x": 0, "z": 140})", R"({"x": 0, "z": -260})"); },
         Kind::CentreLineCrosses, "points[3]", 11},
        {"two sections too close", [] { return Replace(kValid, R"({"x": 0, "z": 140})", R"({"x": 0, "z": -124})"); },
         Kind::SectionsTooClose, "points[12]", 20},
        {"bend too tight for its width", [] { return Replace(kValid, R"({"x": 178, "z": 128})", R"({"x": 189, "z": 139})"); },
         Kind::BendTooTight, "points[6]", 14},
        {"route nodes too far apart", [] { return Replace(kValid, R"("nodeSpacing": 40)", R"("nodeSpacing": 900)"); },
         Kind::TooFewRouteNodes, "route.nodeSpacing", 6},
        {"grid reaching into a bend", [] { return Replace(kValid, R"("slots": 8)", R"("slots": 24)"); },
         Kind::GridDoesNotFit, "grid.slots", 5},
    };
    for (const Case& c : cases) {
        const TrackFile f = ReadTrackText("table.json", c.text());
        bool found = false;
        for (const TrackIssue& issue : f.issues) {
            EXPECT_EQ(issue.file, "table.json") << c.what;
            EXPECT_GT(issue.line, 0) << c.what << ": " << issue.ToString();
            found = found || (issue.kind == c.kind && issue.field == c.field && issue.line == c.line);
        }
        EXPECT_TRUE(found) << c.what << ": expected " << KindName(c.kind) << " at line " << c.line << " field '" << c.field
                           << "', got:" << Describe(f);
    }
}

TEST(TrackValidator, ReportsEveryProblemOfAFileAtOnce) {
    std::string text = Replace(kValid, R"("defaultWidth": 12,)", R"("defaultWidth": "wide",)");
    text = Replace(text, R"({"x": 190, "z": 0})", R"({"x": 190, "zz": 0})");
    const TrackFile f = ReadTrackText("two.json", text);
    ASSERT_GE(f.issues.size(), 3u) << Describe(f);  // wrong type, missing z, unknown zz
    EXPECT_FALSE(f.ok());
}

class ValidateTrackCommandTest : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const auto path = std::filesystem::temp_directory_path() / ("velrun_track_" + name);
        // The stream is a temporary, closed at the end of its statement, so the text is written
        // out before the command opens the file. The path is then recorded for TearDown, which
        // runs even when a check in the test body fails.
        std::ofstream(path) << text;
        written_.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const auto& p : written_) std::filesystem::remove(p);
    }
    std::vector<std::filesystem::path> written_;
};

TEST_F(ValidateTrackCommandTest, ExitsZeroAndSummarisesAValidTrack) {
    const auto file = Write("valid.json", kValid);
    ::testing::internal::CaptureStdout();
    const int rc = ValidateTrackCommand(file);
    // Ends the capture before the first expectation, so that any failure message goes to the real
    // output instead of into out.
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("valid: \"Table Test\""), std::string::npos) << out;
    EXPECT_NE(out.find("route nodes"), std::string::npos) << out;
}

TEST_F(ValidateTrackCommandTest, ExitsTwoAndPrintsFileLineAndField) {
    const auto file = Write("bad.json", Replace(kValid, R"({"x": 150, "z": 140})", R"({"x": "150", "z": 140})"));
    ::testing::internal::CaptureStdout();
    const int rc = ValidateTrackCommand(file);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 2);
    EXPECT_NE(out.find(file.string() + ":13:"), std::string::npos) << out;
    EXPECT_NE(out.find("points[5].x: expected a number"), std::string::npos) << out;
    // Expects a single problem, so a mistyped coordinate must not set off further issues about the
    // points around it.
    EXPECT_NE(out.find("invalid: 1 problem"), std::string::npos) << out;
}

TEST_F(ValidateTrackCommandTest, ExitsTwoForAMissingFile) {
    ::testing::internal::CaptureStdout();
    // Write() would create this very path for the name "absent.json", so no test here may use that
    // name.
    const int rc = ValidateTrackCommand(std::filesystem::temp_directory_path() / "velrun_track_absent.json");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 2);
    EXPECT_NE(out.find("cannot open"), std::string::npos) << out;
}

}  // namespace
}  // namespace Velrun::test
