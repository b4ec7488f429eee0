#pragma once
// The command line of the velrun program: which job to run and with what settings.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/command_line.h"

namespace Velrun {

enum class LaunchMode { Help, ListScenes, Headless, ValidateTrack };

struct LaunchOptions {
    LaunchMode mode = LaunchMode::Headless;
    std::string scene;                 // "" = the default scene
    float seconds = 10;                // simulated seconds of a headless run
    float frameTime = 1.0f / 60;       // s per frame of a headless run
    std::optional<long> seed;          // fixed random seed
    std::optional<std::filesystem::path> dataDir;  // preference store directory
    std::filesystem::path trackFile;   // the description to check, for ValidateTrack
};

engine::CommandLine MakeCommandLine();

// False with a message naming the bad argument when the arguments do not make sense.
bool ReadLaunchOptions(int argc, const char* const* argv, LaunchOptions& out, std::string& error);

}  // namespace Velrun
