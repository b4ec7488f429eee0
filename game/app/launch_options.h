#pragma once
// The command line of the velrun program: which job to run and with what settings.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/command_line.h"

namespace Velrun {

// Headless steps a scene for a fixed time (--seconds without race flags); HeadlessRace
// runs one race to its end; Bench runs the standard benchmark race. Windowed is the
// game in its window (no --headless); Screenshot and BenchRender draw a race offscreen.
enum class LaunchMode { Help, ListScenes, Headless, HeadlessRace, Bench, ValidateTrack, Windowed, Screenshot, BenchRender };

// What an offscreen picture of a race is made of.
struct ViewChoice {
    std::filesystem::path file;  // PNG to write (Screenshot)
    long frames = 600;           // the frame drawn into the file, from 1 (default: 10 s into the scene)
    int width = 1280;            // pixels
    int height = 720;
};

// The race the menu would have set up; absent fields keep the race scene's values.
struct RaceChoice {
    std::string raceType = "Circuit";  // a RaceManager::RaceType name
    std::string vehicle;               // template name under PlayerVehicles/; "" = the first there
    std::optional<int> laps;           // >= 1
    std::optional<int> opponents;      // >= 0
    std::optional<std::string> difficulty;  // "Easy", "Meduim" or "Hard"
    float maxSeconds = 1800;           // simulated s before the race is given up
    bool json = false;                 // results as one JSON object instead of the table
};

struct LaunchOptions {
    LaunchMode mode = LaunchMode::Headless;
    std::string scene;                 // "" = the default scene
    float seconds = 10;                // simulated seconds of a headless run
    float frameTime = 1.0f / 60;       // s per frame of a headless run
    std::optional<long> seed;          // fixed random seed
    std::optional<std::filesystem::path> dataDir;  // preference store directory
    std::filesystem::path trackFile;   // the description to check, for ValidateTrack
    RaceChoice race;                   // for HeadlessRace and Bench
    ViewChoice view;                   // for Windowed, Screenshot and BenchRender
};

engine::CommandLine MakeCommandLine();

// False with a message naming the bad argument when the arguments do not make sense.
bool ReadLaunchOptions(int argc, const char* const* argv, LaunchOptions& out, std::string& error);

}  // namespace Velrun
