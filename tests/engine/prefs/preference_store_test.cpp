/*
 * Pins down how PreferenceStore reads, writes, replaces and deletes values. Most tests run once on
 * a memory store and once on a file store: they write through Store(), then hand their read checks
 * to NowAndAfterReopen, which repeats them on a file store after reopening it. The plain tests at
 * the end cover what needs a file, such as write-through and directory creation, and the
 * process-wide store behind Prefs().
 */
#include "engine/prefs/preference_store.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

using prefs_test::TempDir;

enum class Backend { Memory, File };
const char* Name(Backend backend) { return backend == Backend::Memory ? "Memory" : "File"; }
// GoogleTest finds this by argument-dependent lookup and prints the backend's name in failure
// messages.
void PrintTo(Backend backend, std::ostream* out) { *out << Name(backend); }

// Every behaviour holds for both kinds of store. On a file store each check also runs after
// closing and reopening, which is where a lost write would show. Nothing here may log.
class PreferenceStoreContract : public testing::TestWithParam<Backend> {
protected:
    // Opened here, after log_ has been constructed, so lines logged while opening count too.
    void SetUp() override { store_ = Open(); }
    // Each captured line becomes a failure of its own, even if every check in the test body
    // passed.
    void TearDown() override {
        for (const LogEntry& entry : log_.Entries()) ADD_FAILURE() << "unexpected log line: " << entry.text;
    }

    PreferenceStore& Store() { return *store_; }

    // `check` runs once on a memory store and twice on a file store, so it must give the same
    // result when repeated. It receives a const store and so cannot repair or change what it
    // inspects.
    template <typename Check>
    void NowAndAfterReopen(Check check) {
        {
            SCOPED_TRACE("before reopening");
            check(static_cast<const PreferenceStore&>(*store_));
        }
        if (GetParam() == Backend::File) {
            // Closes the old store before the new one opens; assignment alone would open the
            // second while the first still held the file. References taken from Store() earlier
            // dangle after this, so tests call Store() again.
            store_.reset();
            store_ = Open();
            SCOPED_TRACE("after reopening");
            check(static_cast<const PreferenceStore&>(*store_));
        }
    }

private:
    std::unique_ptr<PreferenceStore> Open() const {
        // The path is the same for the whole test, so a reopened file store finds its earlier
        // data. A memory store would come back empty, which is why it is never reopened.
        return GetParam() == Backend::Memory ? PreferenceStore::OpenInMemory() : PreferenceStore::OpenFile(dir_.Path() / "preferences.db");
    }

    // Members are destroyed in reverse order: the store closes its file before dir_ goes, and log_
    // outlives both.
    LogCapture log_;
    TempDir dir_;
    std::unique_ptr<PreferenceStore> store_;
};

// The generator names the runs Memory and File in place of the default index.
INSTANTIATE_TEST_SUITE_P(Backends, PreferenceStoreContract, testing::Values(Backend::Memory, Backend::File),
                         [](const testing::TestParamInfo<Backend>& info) { return std::string(Name(info.param)); });

TEST_P(PreferenceStoreContract, ReturnsTheDefaultForAMissingKey) {
    const PreferenceStore& store = Store();
    EXPECT_FALSE(store.HasKey("Currency"));
    // Without a second argument the defaults are 0, 0.0f and an empty string.
    EXPECT_EQ(store.GetInt("Currency"), 0);
    EXPECT_EQ(store.GetInt("Currency", 5000), 5000);
    EXPECT_EQ(store.GetFloat("MasterVolume"), 0.0f);
    EXPECT_EQ(store.GetFloat("MasterVolume", 1.0f), 1.0f);
    EXPECT_EQ(store.GetString("PlayerName"), "");
    EXPECT_EQ(store.GetString("PlayerName", "Player"), "Player");
}

struct IntSample {
    const char* key;
    int value;
};
struct FloatSample {
    const char* key;
    uint32_t bits;  // compared as bits: -0 and NaN payloads must survive too
};
struct StringSample {
    const char* key;
    std::string value;
};

const IntSample kInts[] = {{"Zero", 0}, {"Negative", -1}, {"Lowest", std::numeric_limits<int>::min()}, {"Highest", std::numeric_limits<int>::max()}};
// Both NaNs have the quiet bit, 0x00400000, set. A signalling NaN may be turned into a quiet one
// just by being passed or converted as a float, which would change its bits without any fault in
// the store.
const FloatSample kFloats[] = {
    {"Tenth", std::bit_cast<uint32_t>(0.1f)},
    {"NegativeZero", 0x80000000u},
    {"SmallestDenormal", 0x00000001u},
    {"Largest", std::bit_cast<uint32_t>(std::numeric_limits<float>::max())},
    {"Infinity", 0x7f800000u},
    {"NegativeInfinity", 0xff800000u},
    {"QuietNaNWithPayload", 0x7fc12345u},
    {"NegativeNaN", 0xffc00001u},
};
// The text with a NUL inside needs its length spelled out, 6 + 1 + 5 = 12 bytes; built from the
// pointer alone it would end at "before".
const StringSample kStrings[] = {
    {"Empty", ""},
    {"Plain", "Kit"},
    {"Unicode", "Ünïcødé 赛车 🏁"},
    {"EmbeddedNul", std::string("before\0after", 12)},
    {"Quotes", "it's \"quoted\"; --"},
    {"Long", std::string(100000, 'x')},
};

TEST_P(PreferenceStoreContract, ReadsBackEveryTypeExactly) {
    for (const auto& s : kInts) Store().SetInt(s.key, s.value);
    for (const auto& s : kFloats) Store().SetFloat(s.key, std::bit_cast<float>(s.bits));
    for (const auto& s : kStrings) Store().SetString(s.key, s.value);

    NowAndAfterReopen([](const PreferenceStore& store) {
        for (const auto& s : kInts) {
            EXPECT_TRUE(store.HasKey(s.key)) << s.key;
            // The default 12345 is none of the samples, so a lost key cannot pass for a stored
            // one; with a default of 0 a missing "Zero" would go unnoticed.
            EXPECT_EQ(store.GetInt(s.key, 12345), s.value) << s.key;
        }
        // Compared as floats, a NaN would never equal itself and -0 would pass for 0.
        for (const auto& s : kFloats) EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat(s.key, 9.0f)), s.bits) << s.key;
        for (const auto& s : kStrings) EXPECT_EQ(store.GetString(s.key, "default"), s.value) << s.key;
    });
}

TEST_P(PreferenceStoreContract, ReturnsTheDefaultWhenReadAsAnotherType) {
    Store().SetInt("Int", 7);
    Store().SetFloat("Float", 2.5f);
    Store().SetString("Text", "text");
    // Text that looks like a number must stay text; SQLite would convert it to 7 if asked for an
    // integer.
    Store().SetString("Digits", "7");

    NowAndAfterReopen([](const PreferenceStore& store) {
        for (const char* key : {"Int", "Float", "Text", "Digits"}) EXPECT_TRUE(store.HasKey(key)) << key;
        // Not even int to float is converted: the stored 7 gives the default -1, not 7.0.
        EXPECT_EQ(store.GetFloat("Int", -1.0f), -1.0f);
        EXPECT_EQ(store.GetString("Int", "d"), "d");
        EXPECT_EQ(store.GetInt("Float", -1), -1);
        EXPECT_EQ(store.GetString("Float", "d"), "d");
        EXPECT_EQ(store.GetInt("Text", -1), -1);
        EXPECT_EQ(store.GetFloat("Text", -1.0f), -1.0f);
        EXPECT_EQ(store.GetInt("Digits", -1), -1);
    });
}

TEST_P(PreferenceStoreContract, SettingAnotherTypeReplacesValueAndType) {
    Store().SetInt("Key", 3);
    Store().SetString("Key", "three");
    NowAndAfterReopen([](const PreferenceStore& store) {
        // The old 3 must not show through: the type follows the last set, so reading an int falls
        // back to the default.
        EXPECT_EQ(store.GetInt("Key", -1), -1);
        EXPECT_EQ(store.GetString("Key"), "three");
    });

    Store().SetFloat("Key", 0.5f);
    NowAndAfterReopen([](const PreferenceStore& store) {
        EXPECT_EQ(store.GetString("Key", "none"), "none");
        EXPECT_EQ(store.GetFloat("Key"), 0.5f);
    });
}

TEST_P(PreferenceStoreContract, DeleteKeyRemovesOnlyThatKey) {
    Store().SetInt("Currency", 5000);
    Store().SetString("PlayerName", "Kit");
    Store().DeleteKey("Currency");
    // Deleting a key that was never stored does nothing and must not log, since the fixture would
    // report the line.
    Store().DeleteKey("NeverStored");

    NowAndAfterReopen([](const PreferenceStore& store) {
        EXPECT_FALSE(store.HasKey("Currency"));
        EXPECT_EQ(store.GetInt("Currency", -1), -1);
        EXPECT_EQ(store.GetString("PlayerName"), "Kit");
    });
}

TEST_P(PreferenceStoreContract, DeleteAllRemovesEveryKeyAndTheStoreStaysUsable) {
    Store().SetInt("Currency", 5000);
    Store().SetFloat("MasterVolume", 0.8f);
    Store().SetString("PlayerName", "Kit");
    Store().DeleteAll();
    NowAndAfterReopen([](const PreferenceStore& store) {
        for (const char* key : {"Currency", "MasterVolume", "PlayerName"}) EXPECT_FALSE(store.HasKey(key)) << key;
    });

    // On a file store this write goes through the reopened store, not the object that ran
    // DeleteAll.
    Store().SetInt("Currency", 5000);
    NowAndAfterReopen([](const PreferenceStore& store) { EXPECT_EQ(store.GetInt("Currency"), 5000); });
}

TEST_P(PreferenceStoreContract, TakesKeysVerbatim) {
    // Keys come from content and players; none may be read as SQL, a pattern or a placeholder,
    // and keys differing only in case are different keys.
    const std::vector<std::string> keys = {
        "'; DROP TABLE preferences; --", "Robert'); DELETE FROM preferences; --", "?1", "%", "_", "Currency", "currency", "", "BestTimeTrack 1",
    };
    // Values start at 1 because a missing key reads as 0. Each key has its own number, so keys
    // that fell together would show up: "Currency" holds 6 and "currency" 7.
    for (size_t i = 0; i < keys.size(); ++i) Store().SetInt(keys[i], static_cast<int>(i) + 1);

    NowAndAfterReopen([&keys](const PreferenceStore& store) {
        for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store.GetInt(keys[i]), static_cast<int>(i) + 1) << "key '" << keys[i] << "'";
        // A stored key is not found by its prefix.
        EXPECT_FALSE(store.HasKey("Currenc"));
    });
}

TEST(PreferenceStore, WritesThroughWithoutASaveStep) {
    TempDir dir;
    const auto file = dir.Path() / "preferences.db";
    auto writer = PreferenceStore::OpenFile(file);
    writer->SetInt("Currency", 6500);
    writer->SetString("PlayerName", "Kit");

    // A second store opened while the first is still open sees only what is on disk.
    EXPECT_EQ(PreferenceStore::OpenFile(file)->GetInt("Currency"), 6500);
    writer->DeleteKey("Currency");
    // Opened after the delete, so the test does not depend on whether an already open store
    // notices another one's changes.
    auto reader = PreferenceStore::OpenFile(file);
    EXPECT_FALSE(reader->HasKey("Currency"));
    EXPECT_EQ(reader->GetString("PlayerName"), "Kit");
}

TEST(PreferenceStore, CreatesMissingDirectoriesForItsFile) {
    TempDir dir;
    // Two directory levels are missing here, and creating them must not log anything.
    const auto file = dir.Path() / "velrun" / "nested" / "preferences.db";
    LogCapture log;
    auto store = PreferenceStore::OpenFile(file);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_TRUE(log.Entries().empty());
}

TEST(PreferenceStore, GameCodeReachesTheCurrentStore) {
    // Drops any store installed earlier in this process. Prefs() must still work with none
    // installed, using one that does not persist.
    SetCurrentPrefs(nullptr);
    Prefs().SetInt("Currency", 5);
    EXPECT_EQ(Prefs().GetInt("Currency"), 5);
    EXPECT_FALSE(Prefs().IsPersistent());

    auto store = PreferenceStore::OpenInMemory();
    store->SetInt("Currency", 9);
    // Taken before the move, which leaves `store` null; the address then shows that Prefs()
    // returns this very object and not a copy.
    const PreferenceStore* installed = store.get();
    SetCurrentPrefs(std::move(store));
    EXPECT_EQ(&Prefs(), installed);
    EXPECT_EQ(Prefs().GetInt("Currency"), 9);

    // Uninstalls the store again, so later tests do not inherit it. Neither its 9 nor the 5 set at
    // the start may still be there.
    SetCurrentPrefs(nullptr);
    EXPECT_FALSE(Prefs().HasKey("Currency"));
}

}  // namespace
}  // namespace engine
