/*
 * Sends each message to every live LogCapture, or to stderr when there is none. Captures form a
 * stack linked through outer_ with g_capture at its top, so they must be destroyed in reverse
 * order of creation.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {
LogCapture* g_capture = nullptr;
LogLevel g_consoleLevel = LogLevel::Info;

const char* LevelPrefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    // Each enclosing capture gets its own copy, whatever the level; the console filter applies
    // only when nothing is capturing.
    for (LogCapture* c = g_capture; c != nullptr; c = c->outer_) c->entries_.push_back({level, std::string(text)});
    if (g_capture == nullptr && level >= g_consoleLevel)
        std::fprintf(stderr, "[%s] %.*s\n", LevelPrefix(level), static_cast<int>(text.size()), text.data());
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::SetConsoleLevel(LogLevel minimum) { g_consoleLevel = minimum; }

LogCapture::LogCapture() : outer_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = outer_; }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts entries, not occurrences: one entry "lap lap" adds 1 for "lap".
int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
