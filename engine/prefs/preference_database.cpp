#include "engine/prefs/preference_database.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

#include <fmt/format.h>

namespace engine {
namespace {

// Written into the file header so that another program's SQLite file is never taken for ours.
constexpr int kApplicationId = 0x56525046;  // "VRPF"
constexpr int kSchemaVersion = 1;
// Writes run on the main thread: long enough to wait out a commit by a second running copy of
// the game (well under a millisecond each), short enough that a stuck lock stalls only a moment.
constexpr int kBusyTimeoutMs = 250;

// The `kind` column. Floats are kept as their 32-bit pattern in an integer: a REAL column would
// turn NaN into NULL, and the pattern reads back bit-exact.
enum Kind : int { kIntKind = 0, kFloatKind = 1, kTextKind = 2 };

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Once the header says the file is ours, a statement that does not compile against it (a missing
// table or column) means the file was altered: that is damage too, not a passing failure.
bool IsSchemaDamage(int rc) { return IsDamage(rc) || (rc & 0xff) == SQLITE_ERROR; }

struct Failure {
    bool damaged = false;
    std::string problem;
};

Failure SqliteFailure(sqlite3* db, int rc, bool damaged) {
    return {damaged, fmt::format("{} (SQLite code {})", db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc)};
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL; an empty key or value is still text.
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Binds the kind into ?2 and the value into ?3 of the write statement.
int BindValue(sqlite3_stmt* write, const PreferenceValue& value) {
    if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int(write, 2, kIntKind);
        return sqlite3_bind_int64(write, 3, *number);
    }
    if (const float* real = std::get_if<float>(&value)) {
        sqlite3_bind_int(write, 2, kFloatKind);
        return sqlite3_bind_int64(write, 3, std::bit_cast<uint32_t>(*real));
    }
    sqlite3_bind_int(write, 2, kTextKind);
    return BindText(write, 3, std::get<std::string>(value));
}

std::string_view ColumnText(sqlite3_stmt* row, int column) {
    // sqlite3_column_text before sqlite3_column_bytes: the order the library documents as safe.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    const auto size = static_cast<size_t>(sqlite3_column_bytes(row, column));
    return text != nullptr ? std::string_view(text, size) : std::string_view();
}

// One pragma or query whose first column of the first row is an integer.
int QueryInt(sqlite3* db, const char* sql, sqlite3_int64* out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    *out = sqlite3_column_int64(raw, 0);
    return SQLITE_OK;
}

int QueryText(sqlite3* db, const char* sql, std::string* out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    *out = std::string(ColumnText(raw, 0));
    return SQLITE_OK;
}

std::optional<PreferenceValue> DecodeValue(sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) return std::nullopt;
    const int valueType = sqlite3_column_type(row, 2);
    switch (sqlite3_column_int64(row, 1)) {
        case kIntKind: {
            const sqlite3_int64 v = sqlite3_column_int64(row, 2);
            if (valueType == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return PreferenceValue(static_cast<int>(v));
            return std::nullopt;
        }
        case kFloatKind: {
            const sqlite3_int64 bits = sqlite3_column_int64(row, 2);
            if (valueType == SQLITE_INTEGER && bits >= 0 && bits <= std::numeric_limits<uint32_t>::max())
                return PreferenceValue(std::bit_cast<float>(static_cast<uint32_t>(bits)));
            return std::nullopt;
        }
        case kTextKind:
            if (valueType == SQLITE_TEXT) return PreferenceValue(std::string(ColumnText(row, 2)));
            return std::nullopt;
        default: return std::nullopt;
    }
}

// Reads only: a damaged file must keep its bytes. `fresh` is set for a new, empty file.
std::optional<Failure> Recognise(sqlite3* db, bool* fresh) {
    sqlite3_int64 applicationId = 0, schemaVersion = 0, objectCount = 0;
    int rc = SQLITE_OK;
    if ((rc = QueryInt(db, "PRAGMA application_id", &applicationId)) != SQLITE_OK ||
        (rc = QueryInt(db, "PRAGMA user_version", &schemaVersion)) != SQLITE_OK ||
        (rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", &objectCount)) != SQLITE_OK)
        return SqliteFailure(db, rc, IsDamage(rc));
    *fresh = applicationId == 0 && schemaVersion == 0 && objectCount == 0;
    if (*fresh) return std::nullopt;
    if (applicationId != kApplicationId)
        return Failure{true, fmt::format("it is a SQLite database of another program (application id {})", applicationId)};
    if (schemaVersion != kSchemaVersion)
        return Failure{true, fmt::format("it has schema version {}, this build reads version {}", schemaVersion, kSchemaVersion)};
    std::string check;
    if ((rc = QueryText(db, "PRAGMA quick_check(1)", &check)) != SQLITE_OK) return SqliteFailure(db, rc, IsDamage(rc));
    if (check != "ok") return Failure{true, fmt::format("integrity check failed: {}", check)};
    return std::nullopt;
}

std::optional<Failure> CreateSchema(sqlite3* db) {
    const std::string schema = fmt::format(
        "BEGIN;"
        "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
        "PRAGMA application_id = {};"
        "PRAGMA user_version = {};"
        "COMMIT;",
        kApplicationId, kSchemaVersion);
    const int rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return std::nullopt;
    Failure failure = SqliteFailure(db, rc, false);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
}

std::optional<Failure> LoadValues(sqlite3* db, PreferenceMap* values) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM preferences", -1, &raw, nullptr);
    Statement select(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) return SqliteFailure(db, rc, IsSchemaDamage(rc));
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT) return Failure{true, "a row has a key that is not text"};
        const std::string_view key = ColumnText(raw, 0);
        std::optional<PreferenceValue> value = DecodeValue(raw);
        if (!value) return Failure{true, fmt::format("the value of '{}' cannot be read", key)};
        values->insert_or_assign(std::string(key), std::move(*value));
    }
    if (rc != SQLITE_DONE) return SqliteFailure(db, rc, IsSchemaDamage(rc));
    return std::nullopt;
}

// WAL with synchronous=NORMAL: a commit is in the operating system's hands before the call
// returns, so killing the process loses nothing, and there is no fsync per change. Where WAL is
// not available, the rollback journal with FULL gives the same guarantee.
std::optional<Failure> ChooseJournal(sqlite3* db) {
    std::string journalMode;
    int rc = QueryText(db, "PRAGMA journal_mode=WAL", &journalMode);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, journalMode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return SqliteFailure(db, rc, IsDamage(rc));
    return std::nullopt;
}

}  // namespace

PreferenceDatabase::OpenResult PreferenceDatabase::Open(const std::filesystem::path& file) {
    const std::string name = file.string();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owns the handle from here on: SQLite hands one back even when opening fails.
    std::unique_ptr<PreferenceDatabase> database(new PreferenceDatabase(raw));
    OpenResult result;

    std::optional<Failure> failure;
    if (rc != SQLITE_OK) {
        failure = SqliteFailure(raw, rc, IsDamage(rc));
    } else {
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        // Until the file is recognised, closing must not checkpoint: SQLite would fold a
        // write-ahead log into a damaged file, or delete the log beside a file that is not a
        // database at all.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        bool fresh = false;
        failure = Recognise(raw, &fresh);
        if (!failure && fresh) failure = CreateSchema(raw);
        if (!failure) failure = LoadValues(raw, &result.values);
        if (!failure) {
            const int prepared = database->PrepareStatements();
            if (prepared != SQLITE_OK) failure = SqliteFailure(raw, prepared, IsSchemaDamage(prepared));
        }
        if (!failure) failure = ChooseJournal(raw);
    }
    if (failure) {
        result.status = failure->damaged ? OpenStatus::Damaged : OpenStatus::Unavailable;
        result.problem = std::move(failure->problem);
        result.values.clear();
        return result;
    }
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    result.status = OpenStatus::Opened;
    result.database = std::move(database);
    return result;
}

PreferenceDatabase::~PreferenceDatabase() {
    sqlite3_finalize(write_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(deleteAll_);
    sqlite3_close(db_);
}

int PreferenceDatabase::PrepareStatements() {
    int rc = SQLITE_OK;
    if ((rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)", -1, &write_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "DELETE FROM preferences WHERE key = ?1", -1, &delete_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "DELETE FROM preferences", -1, &deleteAll_, nullptr)) != SQLITE_OK)
        return rc;
    return SQLITE_OK;
}

bool PreferenceDatabase::Run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    // The bindings point into the caller's memory, which is gone after this call.
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

bool PreferenceDatabase::Write(std::string_view key, const PreferenceValue& value) {
    int rc = BindText(write_, 1, key);
    if (rc == SQLITE_OK) rc = BindValue(write_, value);
    if (rc != SQLITE_OK) {
        sqlite3_clear_bindings(write_);
        return false;
    }
    return Run(write_);
}

bool PreferenceDatabase::Delete(std::string_view key) {
    if (BindText(delete_, 1, key) != SQLITE_OK) return false;
    return Run(delete_);
}

bool PreferenceDatabase::DeleteAll() { return Run(deleteAll_); }

std::string PreferenceDatabase::LastError() const { return sqlite3_errmsg(db_); }

}  // namespace engine
