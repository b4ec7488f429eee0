#pragma once
// The SQLite file behind a PreferenceStore (internal to engine/prefs). It checks that a file
// really is a preference database, loads every row, and commits each change on its own, so a
// change is on disk by the time the call returns.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/preference_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceDatabase {
public:
    enum class OpenStatus {
        Opened,       // database and values are set
        Damaged,      // not a SQLite file, malformed, or not our schema: only moving it aside helps
        Unavailable,  // cannot be opened right now (permissions, I/O, locked); the file is left alone
    };

    struct OpenResult {
        OpenStatus status = OpenStatus::Unavailable;
        std::unique_ptr<PreferenceDatabase> database;
        PreferenceMap values;
        std::string problem;  // why it did not open, for the log
    };

    // Opens or creates `file`; a missing or empty file becomes a fresh store. The file is only
    // written to once it has been recognised, so a damaged one keeps its bytes; when the open
    // fails, the file is closed again before this returns and may be moved.
    static OpenResult Open(const std::filesystem::path& file);

    ~PreferenceDatabase();
    PreferenceDatabase(const PreferenceDatabase&) = delete;
    PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;

    // Each is one transaction; false means nothing changed on disk and LastError() says why.
    bool Write(std::string_view key, const PreferenceValue& value);
    bool Delete(std::string_view key);
    bool DeleteAll();
    std::string LastError() const;

private:
    explicit PreferenceDatabase(sqlite3* db) : db_(db) {}
    int PrepareStatements();  // the first SQLite error, or SQLITE_OK
    bool Run(sqlite3_stmt* statement);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* write_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace engine
