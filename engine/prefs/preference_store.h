#pragma once
// The player's persistent preferences: integers, floats and texts by key.
//
// Every Set and Delete is written through to disk before it returns; there is no save step, and
// a process killed right after a call keeps the change. Reads come from an in-memory mirror of
// the table, so game code may read keys every frame.
//
// Values are typed. A key holds the type of its last Set, and a Get of another type returns the
// caller's default (an int stored under "Currency" reads as the default through GetFloat). A Set
// of another type replaces both value and type. Floats read back bit-exact (NaN payloads and -0
// included).
//
// Use from the main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/preference_value.h"

namespace engine {

class PreferenceDatabase;

class PreferenceStore {
public:
    // A store that lives only as long as the object; nothing persists.
    static std::unique_ptr<PreferenceStore> OpenInMemory();

    // Opens or creates the database at `file`, creating missing directories. Never fails:
    // - a file that is not a preference database (not SQLite, malformed, another schema) is
    //   logged, moved aside to "<file>.corrupt-<N>" with the lowest free N, and a fresh store is
    //   created in its place;
    // - if the file cannot be used at all (directory not writable, file unreadable, or a damaged
    //   file that cannot be moved), the error is logged and the store is in memory only.
    static std::unique_ptr<PreferenceStore> OpenFile(const std::filesystem::path& file);

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // False for in-memory stores, including the fallback after a file could not be used.
    bool IsPersistent() const { return database_ != nullptr; }

private:
    PreferenceStore(std::unique_ptr<PreferenceDatabase> database, std::filesystem::path file, PreferenceMap values);
    void Set(std::string_view key, PreferenceValue value);
    void ReportWriteFailure(std::string_view change) const;

    std::unique_ptr<PreferenceDatabase> database_;  // null: in memory only
    std::filesystem::path file_;
    PreferenceMap values_;  // mirror of every stored row
};

// The store game code uses (engine::Prefs().GetInt("Currency")). Until SetCurrentPrefs is
// called, an in-memory store is created on first use.
PreferenceStore& Prefs();
// Replaces the current store; the previous one is closed. Passing null goes back to the
// lazily created in-memory store.
void SetCurrentPrefs(std::unique_ptr<PreferenceStore> store);

}  // namespace engine
