/*
 * Tries the possible data directories in order of precedence and appends the database's file name
 * to the first usable one.
 */
#include "engine/prefs/preference_path.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// The value is copied, so the result does not depend on later changes to the environment.
std::optional<std::string> NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::filesystem::path DataDirectory(const std::optional<std::string>& flagDir) {
    if (flagDir && !flagDir->empty()) return *flagDir;
    if (auto dir = NonEmptyEnv("VELRUN_DATA_DIR")) return *dir;
    // With XDG_DATA_HOME=data, a relative path, this test fails and HOME decides; with /data the
    // result is /data/velrun.
    if (auto xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
        return std::filesystem::path(*xdg) / "velrun";
    if (auto home = NonEmptyEnv("HOME")) return std::filesystem::path(*home) / ".local" / "share" / "velrun";
    // A relative path, so the preferences found depend on where the game is started.
    const std::filesystem::path fallback = "velrun";
    Log::Warning(fmt::format("none of --data-dir, VELRUN_DATA_DIR, XDG_DATA_HOME and HOME is set; keeping preferences in '{}' "
                             "under the working directory",
                             fallback.string()));
    return fallback;
}

}  // namespace

std::filesystem::path DefaultPreferencePath(std::optional<std::string> flagDir) {
    return DataDirectory(flagDir) / "preferences.db";
}

}  // namespace engine
