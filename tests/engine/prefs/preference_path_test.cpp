/*
 * Checks which path DefaultPreferencePath builds from a flag and three environment variables, and
 * whether it logs while doing so. The variables belong to the whole process, so the tests change
 * them through guard objects that put the old values back when a case ends. The log is captured
 * around each call, since staying silent is part of the expected result in every case but the one
 * with nothing set.
 */
#include "engine/prefs/preference_path.h"

#include <stdlib.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// Sets or unsets one environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // Copied before the change below, because setenv or unsetenv may invalidate the pointer
        // getenv returned. A variable that was unset leaves old_ empty, which the destructor keeps
        // apart from one set to "".
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

struct PathCase {
    const char* what;
    // nullopt removes the variable, while "" sets it to an empty value.
    std::optional<std::string> flag, velrunDataDir, xdgDataHome, home;
    std::string expected;
};

TEST(PreferenceStorePath, PrefersFlagThenEnvironmentThenXdgThenHome) {
    const PathCase cases[] = {
        {"flag wins", "/flag", "/velrun", "/xdg", "/home/kit", "/flag/preferences.db"},
        {"VELRUN_DATA_DIR next", std::nullopt, "/velrun", "/xdg", "/home/kit", "/velrun/preferences.db"},
        {"XDG_DATA_HOME next", std::nullopt, std::nullopt, "/xdg", "/home/kit", "/xdg/velrun/preferences.db"},
        {"HOME last", std::nullopt, std::nullopt, std::nullopt, "/home/kit", "/home/kit/.local/share/velrun/preferences.db"},
        {"empty values count as unset", "", "", "", "/home/kit", "/home/kit/.local/share/velrun/preferences.db"},
        {"a relative XDG_DATA_HOME is ignored", std::nullopt, std::nullopt, "relative/xdg", "/home/kit",
         "/home/kit/.local/share/velrun/preferences.db"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv velrun("VELRUN_DATA_DIR", c.velrunDataDir);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedEnv home("HOME", c.home);
        LogCapture log;
        EXPECT_EQ(DefaultPreferencePath(c.flag).string(), c.expected);
        // Skipping an empty or relative value must be silent too.
        EXPECT_TRUE(log.Entries().empty());
    }
}

TEST(PreferenceStorePath, WarnsAndUsesTheWorkingDirectoryWithNothingSet) {
    ScopedEnv velrun("VELRUN_DATA_DIR", std::nullopt);
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    LogCapture log;
    EXPECT_EQ(DefaultPreferencePath(std::nullopt).string(), "velrun/preferences.db");
    // Stops the test here on a mismatch, since the next line indexes the first entry.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.Contains("HOME"));
}

}  // namespace
}  // namespace engine
