// velrun --screenshot and --bench-render as a user runs them: a real picture of the
// race, the same one for the same flags, and clear refusals of bad flags.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/render/image.h"
#include "tests/game/app/velrun_process.h"

namespace Velrun::test {
namespace {

// The tag keeps the two pictures of one test apart, and the process id keeps test processes
// running at the same time from sharing a file: tag "first" in process 412 gives
// velrun_first_412.png.
std::filesystem::path TempPng(const char* tag) {
    return std::filesystem::temp_directory_path() / ("velrun_" + std::string(tag) + "_" + std::to_string(::getpid()) + ".png");
}

// A file that cannot be opened reads as an empty string, so equal results mean equal pictures only
// once one of the files is known to hold something.
std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The size and frame count are repeated in the expected output and the pixel loops below, so
// change them together.
const std::string kRace = "--scene HarbourLoop --opponents 1 --laps 1 --seed 5 --width 96 --height 64 --frames 40";

TEST(Screenshot, WritesAPictureOfTheRaceTheSameForTheSameFlags) {
    const auto first = TempPng("first"), second = TempPng("second");
    const VelrunOutcome a = RunVelrunProcess("--screenshot " + first.string() + " " + kRace);
    // Checked before the status, so a machine that cannot draw offscreen skips the test instead of
    // failing it.
    if (a.output.find("cannot draw offscreen") != std::string::npos) GTEST_SKIP() << a.output;
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_NE(a.output.find("HarbourLoop, 96x64, frame 40"), std::string::npos) << a.output;
    const VelrunOutcome b = RunVelrunProcess("--screenshot " + second.string() + " " + kRace);
    ASSERT_EQ(b.status, 0) << b.output;

    engine::Result<engine::Image> image = engine::Image::Load(first);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.value.width, 96);
    EXPECT_EQ(image.value.height, 64);
    std::set<uint32_t> colours;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const engine::Color32 c = image.value.Pixel(x, y);
            // Packs the channels into one key, leaving alpha out: r 1, g 2, b 3 becomes 0x010203.
            colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
        }
    // A blank picture would give a single colour.
    EXPECT_GT(colours.size(), 8u);
    // The first file has already loaded as an image, so this cannot pass by comparing two empty
    // strings.
    EXPECT_EQ(Bytes(first), Bytes(second));
    std::filesystem::remove(first);
    std::filesystem::remove(second);
}

TEST(Screenshot, BadPictureFlagsAreNamedAndExitWithTwo) {
    struct Case {
        const char* args;
        const char* named;
    };
    // Covers values out of range, flags that exclude each other and a flag without its value; the
    // second string must appear in the output.
    for (const Case& c : {Case{"--screenshot x.png --frames 0", "--frames"}, Case{"--screenshot x.png --width 8", "--width"},
                          Case{"--bench-render --height 100000", "--height"}, Case{"--headless --screenshot x.png", "--screenshot"},
                          Case{"--bench-render --bench", "--bench-render"}, Case{"--screenshot", "screenshot"}}) {
        const VelrunOutcome o = RunVelrunProcess(c.args);
        EXPECT_EQ(o.status, 2) << c.args << "\n" << o.output;
        EXPECT_NE(o.output.find(c.named), std::string::npos) << c.args << "\n" << o.output;
    }
}

TEST(Screenshot, AnUnknownSceneIsNamed) {
    const VelrunOutcome o = RunVelrunProcess("--screenshot x.png --scene NoSuchTrack --width 32 --height 32 --frames 1");
    if (o.output.find("cannot draw offscreen") != std::string::npos) GTEST_SKIP() << o.output;
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.output.find("NoSuchTrack"), std::string::npos) << o.output;
}

TEST(RenderBench, ReportsFrameRateCpuTimesAndMemory) {
    const VelrunOutcome o = RunVelrunProcess("--bench-render --width 64 --height 36 --frames 10 --scene HarbourLoop");
    if (o.output.find("cannot draw offscreen") != std::string::npos) GTEST_SKIP() << o.output;
    ASSERT_EQ(o.status, 0) << o.output;
    // No --opponents is passed, so the six racers are the count the program uses by itself. The
    // newline before the last entry requires it to start a line.
    for (const char* line : {"6 racers", "game code: ", "ms CPU per frame", "render submission: ", "waiting for the GL to finish: ",
                             "peak memory: ", "\nframes per second: "})
        EXPECT_NE(o.output.find(line), std::string::npos) << line << "\n" << o.output;
}

}  // namespace
}  // namespace Velrun::test
