/*
 * Keeps every preference in a map that answers all reads, and passes each change to the SQLite
 * database first when there is one. Opening a file loads the map from it; a damaged file is moved
 * aside and replaced by a fresh one, and any other failure falls back to a store with no database.
 * Failed writes are logged and not returned to the caller. Prefs() hands out one process-wide
 * store, which SetCurrentPrefs() replaces.
 */
#include "engine/prefs/preference_store.h"

#include <array>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/prefs/preference_database.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMemoryOnly =
    "preferences are kept in memory only and will not persist after the game exits";

// SQLite keeps a file's uncommitted or uncheckpointed pages beside it under these suffixes. They
// move with the file: left behind, they would be replayed into the fresh database.
constexpr std::array<std::string_view, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

// Looks at the link and not its target, so a dangling symbolic link still counts as a taken name.
bool Exists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// The destination is filled in on failure too, so the log can say where the file was meant to go.
struct MoveResult {
    fs::path destination;
    std::string error;  // empty on success
};

// Moves `file` and its companions to "<file>.corrupt-<N>", N the lowest number whose name (and
// companions' names) nothing has taken yet, so an earlier moved file is never overwritten.
MoveResult MoveAside(const fs::path& file) {
    MoveResult result;
    for (int n = 1;; ++n) {
        result.destination = WithSuffix(file, fmt::format(".corrupt-{}", n));
        bool taken = Exists(result.destination);
        // If only preferences.db.corrupt-1-wal is present, number 1 still counts as taken and 2 is
        // tried.
        for (std::string_view suffix : kCompanionSuffixes) taken = taken || Exists(WithSuffix(result.destination, suffix));
        if (!taken) break;
    }
    std::error_code ec;
    fs::rename(file, result.destination, ec);
    for (std::string_view suffix : kCompanionSuffixes) {
        // Stops at the first error, because a later successful rename would clear ec and hide it.
        if (ec) break;
        const fs::path companion = WithSuffix(file, suffix);
        if (Exists(companion)) fs::rename(companion, WithSuffix(result.destination, suffix), ec);
    }
    if (ec) result.error = ec.message();
    return result;
}

}  // namespace

// A null database marks a memory-only store; the methods that change values test for it before
// saving.
PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceDatabase> database, fs::path file, PreferenceMap values)
    : database_(std::move(database)), file_(std::move(file)), values_(std::move(values)) {}

// Defined here, where PreferenceDatabase is a complete type, as deleting it through the unique_ptr
// requires.
PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(nullptr, {}, {}));
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const fs::path& file) {
    // A bare file name has no parent, and asking to create an empty path would be an error.
    if (file.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            Log::Error(fmt::format("cannot create the preference directory '{}' ({}); choose a writable one with --data-dir or VELRUN_DATA_DIR. "
                                   "Until then {}",
                                   file.parent_path().string(), ec.message(), kMemoryOnly));
            return OpenInMemory();
        }
    }

    PreferenceDatabase::OpenResult opened = PreferenceDatabase::Open(file);
    // Only damage justifies moving the file. One that is merely locked or unreadable stays in
    // place and may open on the next run.
    if (opened.status == PreferenceDatabase::OpenStatus::Damaged) {
        const MoveResult moved = MoveAside(file);
        if (!moved.error.empty()) {
            Log::Error(fmt::format("preference database '{}' is damaged ({}) and could not be moved to '{}' ({}); it was left untouched and {}",
                                   file.string(), opened.problem, moved.destination.string(), moved.error, kMemoryOnly));
            return OpenInMemory();
        }
        Log::Error(fmt::format("preference database '{}' is damaged ({}); moved it to '{}' and started a fresh one", file.string(),
                               opened.problem, moved.destination.string()));
        // The failed open has already closed the file, which let it be moved. This second attempt
        // is the last: whatever its failure, the check below settles for memory.
        opened = PreferenceDatabase::Open(file);
    }
    if (opened.status != PreferenceDatabase::OpenStatus::Opened) {
        Log::Error(fmt::format("cannot open preference database '{}' ({}); {}", file.string(), opened.problem, kMemoryOnly));
        return OpenInMemory();
    }
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(opened.database), file, std::move(opened.values)));
}

// True for a value of any type, so a key can exist while a getter of another type still returns
// its default.
bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Types are not converted: after SetInt("volume", 3), GetFloat("volume", 0.5f) returns 0.5. The
// other getters work the same way.
int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    const int* value = it != values_.end() ? std::get_if<int>(&it->second) : nullptr;
    return value != nullptr ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    const float* value = it != values_.end() ? std::get_if<float>(&it->second) : nullptr;
    return value != nullptr ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    const std::string* value = it != values_.end() ? std::get_if<std::string>(&it->second) : nullptr;
    return value != nullptr ? *value : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, value); }
// The text is copied into a std::string because that is the type the value variant holds.
void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void PreferenceStore::Set(std::string_view key, PreferenceValue value) {
    // The write comes before the map update, which moves the value away.
    if (database_ != nullptr && !database_->Write(key, value)) ReportWriteFailure(fmt::format("the value of '{}'", key));
    // The mirror takes the change even when the disk did not: the rest of this run stays consistent.
    const auto it = values_.find(key);
    // An existing key keeps its entry and takes the new value, even one of another type; a key
    // string is built only for a new entry.
    if (it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(key), std::move(value));
}

void PreferenceStore::DeleteKey(std::string_view key) {
    // Deleting an absent key is no failure: the SQL statement succeeds without matching a row, and
    // the map is left as it is.
    if (database_ != nullptr && !database_->Delete(key)) ReportWriteFailure(fmt::format("the deletion of '{}'", key));
    const auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void PreferenceStore::DeleteAll() {
    if (database_ != nullptr && !database_->DeleteAll()) ReportWriteFailure("the deletion of all preferences");
    values_.clear();
}

// Needs a database, which the callers have checked, and must run before another database call,
// since LastError() reports the most recent one.
void PreferenceStore::ReportWriteFailure(std::string_view change) const {
    Log::Error(fmt::format("could not save {} to preference database '{}' ({}); the change lasts only until the game exits", change,
                           file_.string(), database_->LastError()));
}

namespace {
// A static inside the function is built on first use, so the store can be reached even while other
// globals are being initialised.
std::unique_ptr<PreferenceStore>& CurrentStore() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
}  // namespace

// Falls back to an empty memory-only store when none has been set. The reference is good only
// until SetCurrentPrefs() replaces the store.
PreferenceStore& Prefs() {
    std::unique_ptr<PreferenceStore>& store = CurrentStore();
    if (store == nullptr) store = PreferenceStore::OpenInMemory();
    return *store;
}

// The previous store is destroyed here, which closes its database. Passing null makes the next
// Prefs() call start an empty one in memory.
void SetCurrentPrefs(std::unique_ptr<PreferenceStore> store) { CurrentStore() = std::move(store); }

}  // namespace engine
