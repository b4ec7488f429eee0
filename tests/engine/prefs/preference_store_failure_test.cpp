/*
 * Gives PreferenceStore files that are damaged, foreign, blocked or locked, and checks the disk,
 * the values in memory and the error log afterwards. Two outcomes are kept apart: content that
 * cannot serve as a store is moved to a free `.corrupt-N` name and a fresh database takes its
 * place, while a path that cannot be opened stays as it is and values live in memory only. Files
 * are compared as raw bytes, so a moved file must match what was there before.
 */
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using prefs_test::TempDir;

// A file that cannot be opened reads as an empty string, so comparing against known non-empty
// content also catches a missing file.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) { return fs::path(file.string() + suffix); }

// An error line that names every one of `parts`.
bool LoggedError(const LogCapture& log, std::initializer_list<std::string> parts) {
    for (const LogEntry& entry : log.Entries()) {
        if (entry.level != LogLevel::Error) continue;
        bool all = true;
        // All parts must appear in the same entry; parts spread over two lines do not count.
        for (const std::string& part : parts) all = all && entry.text.find(part) != std::string::npos;
        if (all) return true;
    }
    return false;
}

// Opening creates the file if it is missing, which the case with another program's database relies
// on. A failed ASSERT leaves only this function, not the test that called it.
void ExecSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // `error` stays null on success, hence the fallback text; sqlite3_free accepts null as well.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A real store with enough rows to span several pages.
void MakeStore(const fs::path& file) {
    // The store closes on return, so callers can then read or alter the file with no connection
    // from here left open.
    auto store = PreferenceStore::OpenFile(file);
    // The values alone come to 200 * 40 = 8000 bytes; with keys and the header page the file
    // passes the 8192 bytes that the scrambled case asserts.
    for (int i = 0; i < 200; ++i) store->SetString("Key" + std::to_string(i), std::string(40, 'v'));
}

struct DamageCase {
    const char* what;
    // Receives a path where nothing exists yet, so a case that damages a real store calls
    // MakeStore first.
    std::function<void(const fs::path&)> damage;
};

const DamageCase kDamage[] = {
    {"not a SQLite file", [](const fs::path& file) { WriteBytes(file, std::string("Currency=5000\n\x01\x02\xff garbage", 25)); }},
    {"scrambled pages",
     [](const fs::path& file) {
         MakeStore(file);
         std::string bytes = ReadBytes(file);
         // Past 8192 bytes, the loop from offset 4096 is sure to overwrite more than 4096 bytes.
         // Its pattern changes from byte to byte: 0xA5 at 4096, then 0xA5 ^ 7 = 0xA2 at 4097.
         ASSERT_GT(bytes.size(), 8192u);
         // Keeps the header page, so the file still looks like SQLite and like ours.
         for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
         WriteBytes(file, bytes);
     }},
    {"another program's database", [](const fs::path& file) { ExecSql(file, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);"); }},
    {"a newer schema version",
     [](const fs::path& file) {
         MakeStore(file);
         // user_version is a number SQLite keeps for the application; changing it leaves the table
         // and its rows readable, so only the version can give this file away.
         ExecSql(file, "PRAGMA user_version = 2;");
     }},
    {"its table dropped",
     [](const fs::path& file) {
         MakeStore(file);
         // What remains is a valid SQLite database with its version number unchanged, so the loss
         // shows only when the table itself is looked for.
         ExecSql(file, "DROP TABLE preferences;");
     }},
    {"a value of the wrong kind",
     [](const fs::path& file) {
         MakeStore(file);
         // One bad row among 200 good ones condemns the whole file: the test expects Key0 to be
         // gone as well.
         ExecSql(file, "INSERT INTO preferences VALUES ('Currency', 0, 'lots');");
     }},
    {"an unknown kind",
     [](const fs::path& file) {
         MakeStore(file);
         ExecSql(file, "INSERT INTO preferences VALUES ('Currency', 9, 1);");
     }},
};

TEST(PreferenceStore, MovesADamagedDatabaseAsideAndStartsAFreshOne) {
    for (const DamageCase& c : kDamage) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir.Path() / "preferences.db";
        c.damage(file);
        // Read after the damage but before the open, to prove later that the move altered nothing.
        const std::string damagedBytes = ReadBytes(file);
        const fs::path moved = WithSuffix(file, ".corrupt-1");

        LogCapture log;
        auto store = PreferenceStore::OpenFile(file);
        EXPECT_TRUE(LoggedError(log, {file.string(), moved.string()})) << (log.Entries().empty() ? "nothing logged" : log.Entries()[0].text);
        EXPECT_TRUE(store->IsPersistent());
        // The cases built on MakeStore did hold Key0, so this shows that no rows are salvaged into
        // the fresh store.
        EXPECT_FALSE(store->HasKey("Key0"));
        EXPECT_EQ(ReadBytes(moved), damagedBytes);

        store->SetInt("Currency", 42);
        // Closed first, so the 42 read below has to come from the file.
        store.reset();
        LogCapture reopenLog;
        EXPECT_EQ(PreferenceStore::OpenFile(file)->GetInt("Currency"), 42);
        // The replacement must open as an ordinary store, with no second move. The message is
        // built only when the check fails, so Entries()[0] exists whenever it is used.
        EXPECT_TRUE(reopenLog.Entries().empty()) << reopenLog.Entries()[0].text;
        EXPECT_EQ(ReadBytes(moved), damagedBytes);
    }
}

TEST(PreferenceStore, NeverOverwritesAnEarlierMovedFile) {
    TempDir dir;
    const fs::path file = dir.Path() / "preferences.db";
    WriteBytes(WithSuffix(file, ".corrupt-1"), "moved aside by an earlier run");
    // Number 2 is taken by a journal alone, without a main file. It must still be skipped, or
    // moving a database and its journal there would overwrite this one; so the first free number
    // is 3.
    WriteBytes(WithSuffix(file, ".corrupt-2-wal"), "journal moved aside by an earlier run");

    LogCapture log;
    WriteBytes(file, "first garbage");
    PreferenceStore::OpenFile(file);
    // The open above left a fresh database at this path and closed it again; this replaces it with
    // garbage, so the second move needs number 4.
    WriteBytes(file, "second garbage");
    PreferenceStore::OpenFile(file);

    EXPECT_EQ(ReadBytes(WithSuffix(file, ".corrupt-1")), "moved aside by an earlier run");
    EXPECT_EQ(ReadBytes(WithSuffix(file, ".corrupt-2-wal")), "journal moved aside by an earlier run");
    EXPECT_EQ(ReadBytes(WithSuffix(file, ".corrupt-3")), "first garbage");
    EXPECT_EQ(ReadBytes(WithSuffix(file, ".corrupt-4")), "second garbage");
    EXPECT_TRUE(LoggedError(log, {WithSuffix(file, ".corrupt-3").string()}));
    EXPECT_TRUE(LoggedError(log, {WithSuffix(file, ".corrupt-4").string()}));
}

TEST(PreferenceStore, MovesTheJournalAlongWithADamagedFile) {
    TempDir dir;
    const fs::path file = dir.Path() / "preferences.db";
    WriteBytes(file, "garbage");
    // SQLite finds a write-ahead log by name, the database's name plus `-wal`, so one left behind
    // would end up paired with the fresh database.
    WriteBytes(WithSuffix(file, "-wal"), "its write-ahead log");

    LogCapture log;
    auto store = PreferenceStore::OpenFile(file);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(ReadBytes(WithSuffix(file, ".corrupt-1")), "garbage");
    // The number goes before `-wal`, which keeps the moved pair matching under SQLite's naming.
    EXPECT_EQ(ReadBytes(WithSuffix(file, ".corrupt-1-wal")), "its write-ahead log");
}

TEST(PreferenceStore, KeepsValuesInMemoryWhenItsDirectoryCannotBeCreated) {
    TempDir dir;
    const fs::path blocker = dir.Path() / "not-a-directory";
    WriteBytes(blocker, "a file where the data directory should be");
    // A regular file stands where a parent directory is needed, so creating `velrun` fails even
    // for a user whom permissions would not stop.
    const fs::path file = blocker / "velrun" / "preferences.db";

    LogCapture log;
    auto store = PreferenceStore::OpenFile(file);
    EXPECT_TRUE(LoggedError(log, {(blocker / "velrun").string(), "will not persist"}));
    EXPECT_FALSE(store->IsPersistent());
    store->SetInt("Currency", 5000);
    EXPECT_EQ(store->GetInt("Currency"), 5000);
    EXPECT_EQ(ReadBytes(blocker), "a file where the data directory should be");
}

TEST(PreferenceStore, LeavesAFileItCannotOpenWhereItIs) {
    // A directory in the database's place is not damage: moving it aside would hide whatever
    // is in it, so the store falls back to memory and says so.
    TempDir dir;
    const fs::path file = dir.Path() / "preferences.db";
    fs::create_directory(file);
    WriteBytes(file / "inside", "kept");

    LogCapture log;
    auto store = PreferenceStore::OpenFile(file);
    EXPECT_TRUE(LoggedError(log, {file.string(), "will not persist"}));
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(ReadBytes(file / "inside"), "kept");
    EXPECT_FALSE(fs::exists(WithSuffix(file, ".corrupt-1")));
}

TEST(PreferenceStore, ReportsAChangeItCouldNotSave) {
    TempDir dir;
    const fs::path file = dir.Path() / "preferences.db";
    auto store = PreferenceStore::OpenFile(file);
    store->SetInt("Currency", 5000);

    // Another connection holding the write lock past the busy timeout makes the write fail.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    // The change reaches memory even though the write to disk fails.
    store->SetInt("Currency", 7000);
    // Releases the lock so that the reopen at the end can read the file.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(LoggedError(log, {"'Currency'", file.string(), "only until the game exits"}));
    EXPECT_EQ(store->GetInt("Currency"), 7000);
    // Closing does not retry the failed write: the open store answered 7000, while the file still
    // holds 5000.
    store.reset();
    EXPECT_EQ(PreferenceStore::OpenFile(file)->GetInt("Currency"), 5000);
}

}  // namespace
}  // namespace engine
