// Settings files the game can read but not keep using as they are: a table whose schema is not the
// one the game writes, a damaged page, numbers stored beyond what the game reads. The readable values
// are kept; the file is replaced when saves into it would not read back.
#include "engine/core/Log.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "storage_test_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

namespace {

using namespace engine;
using storage_test::FilesStartingWith;
using storage_test::RawSql;
using storage_test::ReadFile;
using storage_test::TempDir;
using storage_test::WriteFile;
namespace fs = std::filesystem;

std::string AllLines(const LogCapture& log) {
    std::string out;
    for (const auto& line : log.Lines()) out += "\n  " + line.text;
    return out;
}

// Errors logged (a build whose SQLite has no write-ahead log also warns that commits are slower).
size_t Errors(const LogCapture& log) {
    size_t n = 0;
    for (const auto& line : log.Lines()) n += line.level == LogLevel::Error ? 1 : 0;
    return n;
}

std::vector<fs::path> MovedMainFiles(const TempDir& dir) {
    std::vector<fs::path> out;
    for (const auto& p : FilesStartingWith(dir.path(), "settings.db.corrupt-"))
        if (!p.string().ends_with("-wal") && !p.string().ends_with("-shm")) out.push_back(p);
    return out;
}

void MakeStore(const TempDir& dir) {
    auto s = SqliteSettingsStore::Open(dir.str());
    ASSERT_TRUE(s->persistent());
    s->SetInt("level", 3);
    s->SetInt("money", 250);
    s->SetString("name", "kept");
    ASSERT_TRUE(s->Commit());
}

// The settings table rebuilt as `create` declares it (a table named t), holding the same rows.
std::string Rebuilt(const std::string& create) {
    return create + "; INSERT INTO t(key, type, value) SELECT key, type, value FROM settings; DROP TABLE settings; "
                    "ALTER TABLE t RENAME TO settings";
}

struct SchemaCase {
    const char* name;
    std::string edit;  // SQL run on the game's file
    std::int32_t level;  // the level the game must read from it
};

void PrintTo(const SchemaCase& c, std::ostream* os) { *os << c.name; }

class StorageSchemaEdit : public ::testing::TestWithParam<SchemaCase> {};

TEST_P(StorageSchemaEdit, IsReplacedByAFileOfTheGamesOwnWithItsValues) {
    TempDir dir;
    MakeStore(dir);
    const fs::path file = dir / "settings.db";
    ASSERT_EQ(RawSql(file, GetParam().edit), "");
    const std::string edited = ReadFile(file);

    LogCapture log;
    auto s = SqliteSettingsStore::Open(dir.str());
    ASSERT_EQ(Errors(log), 1u) << AllLines(log);
    EXPECT_EQ(log.Count("moved it aside to"), 1u) << AllLines(log);
    ASSERT_TRUE(s->persistent());
    EXPECT_EQ(s->GetInt("level"), GetParam().level);
    EXPECT_EQ(s->GetInt("money"), 250);
    EXPECT_EQ(s->GetString("name"), "kept");
    const auto moved = MovedMainFiles(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(ReadFile(moved[0]) == edited) << "the edited file was changed";

    // Saves into the new file replace their key's row and read back as written.
    for (std::int32_t level : {8, 9}) {
        s->SetInt("level", level);
        ASSERT_TRUE(s->Commit());
    }
    s.reset();
    EXPECT_EQ(RawSql(file, "SELECT count(*) FROM settings WHERE key = 'level'"), "1");
    LogCapture again;
    s = SqliteSettingsStore::Open(dir.str());
    EXPECT_EQ(Errors(again), 0u) << AllLines(again);
    EXPECT_EQ(again.Count("moved it aside"), 0u) << AllLines(again);
    EXPECT_EQ(s->GetInt("level"), 9);
    EXPECT_EQ(s->GetInt("money"), 250);
}

const SchemaCase kSchemaEdits[] = {
    {"ValueColumnDeclaredText",
     Rebuilt("CREATE TABLE t(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value TEXT) WITHOUT ROWID"), 3},
    {"ValueColumnDeclaredReal",
     Rebuilt("CREATE TABLE t(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value REAL) WITHOUT ROWID"), 3},
    // The only unique index covers no row: every save appended one; the last appended is the newest.
    {"PartialUniqueIndexInPlaceOfTheKey",
     Rebuilt("CREATE TABLE t(key TEXT, type INTEGER NOT NULL, value); CREATE UNIQUE INDEX k ON t(key) WHERE key = ''") +
         "; INSERT INTO settings VALUES('level', 0, 4), ('level', 0, 5)",
     5},
    {"AViewNamedSettings", "ALTER TABLE settings RENAME TO stored; CREATE VIEW settings AS SELECT * FROM stored", 3},
    {"WithoutRowidKeyedOnKeyAndType",
     Rebuilt("CREATE TABLE t(key TEXT NOT NULL, type INTEGER NOT NULL, value, PRIMARY KEY(key, type)) WITHOUT ROWID"), 3},
    {"KeyComparedWithoutCase",
     Rebuilt("CREATE TABLE t(key TEXT PRIMARY KEY COLLATE NOCASE NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID"),
     3},
};

INSTANTIATE_TEST_SUITE_P(Edits, StorageSchemaEdit, ::testing::ValuesIn(kSchemaEdits),
                         [](const auto& p) { return std::string(p.param.name); });

// A number stored beyond the store's 32 bits reads as the nearest one it can hold, and the file is
// left as it is until the game writes that key.
TEST(StorageSqlite, NumbersStoredOutOfRangeReadAsTheNearestOneHeld) {
    struct Case {
        const char* stored;  // SQL value, with its type code
        int type;
        std::int32_t asInt;
        float asFloat;
    };
    const Case cases[] = {
        {"1099511627776", 0, INT32_MAX, 0},         // 2^40
        {"-1099511627776", 0, INT32_MIN, 0},
        {"9223372036854775807", 0, INT32_MAX, 0},  // 2^63-1
        {"-9223372036854775808", 0, INT32_MIN, 0},
        {"1e300", 1, 0, FLT_MAX},
        {"-1e300", 1, 0, -FLT_MAX},
    };
    TempDir dir;
    const fs::path file = dir / "settings.db";
    MakeStore(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(RawSql(file, fmt::format("UPDATE settings SET type = {}, value = {} WHERE key = 'level'", c.type, c.stored)),
                  "");
        LogCapture log;
        auto s = SqliteSettingsStore::Open(dir.str());
        EXPECT_EQ(Errors(log), 0u) << AllLines(log);
        EXPECT_EQ(log.Count("cannot read"), 0u) << AllLines(log);
        ASSERT_TRUE(s->HasKey("level"));
        if (c.type == 0)
            EXPECT_EQ(s->GetInt("level"), c.asInt);
        else
            EXPECT_EQ(s->GetFloat("level"), c.asFloat);
        s.reset();
        EXPECT_EQ(RawSql(file, "SELECT value FROM settings WHERE key = 'level'"), RawSql(file, fmt::format("SELECT {}", c.stored)));
    }
}

// --- a damaged page ---

constexpr size_t kPage = 4096;

// Values sorted so the table's first and last pages hold the ones that matter.
void MakeManyPageStore(const TempDir& dir) {
    auto s = SqliteSettingsStore::Open(dir.str());
    s->SetInt("a-level", 12);
    s->SetInt("a-money", 345);
    for (int i = 0; i < 300; ++i) s->SetString(fmt::format("m-{:03}", i), std::string(200, static_cast<char>('a' + i % 26)));
    s->SetInt("z-sound", 1);
    ASSERT_TRUE(s->Commit());
}

// The leaf page (a page of rows, not of keys that point to pages) holding `key`'s row.
size_t LeafPageOf(const std::string& bytes, const std::string& key) {
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        const size_t page = at / kPage;
        if (page > 0 && static_cast<unsigned char>(bytes[page * kPage]) == 0x0A) return page;
    }
    return 0;
}

struct DamageCase {
    const char* name;
    const char* keyOnDamagedPage;
    std::vector<std::string> kept;  // keys that must be read from the damaged file
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class StorageDamagedPage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StorageDamagedPage, KeepsWhatCanStillBeReadAndMovesTheFileAside) {
    TempDir dir;
    MakeManyPageStore(dir);
    const fs::path file = dir / "settings.db";
    std::string bytes = ReadFile(file);
    const size_t page = LeafPageOf(bytes, GetParam().keyOnDamagedPage);
    ASSERT_GT(page, 0u) << "no leaf page holds " << GetParam().keyOnDamagedPage;
    for (size_t i = 0; i < kPage; ++i) bytes[page * kPage + i] = static_cast<char>(0xA5 ^ (i * 7));
    WriteFile(file, bytes);

    LogCapture log;
    auto s = SqliteSettingsStore::Open(dir.str());
    ASSERT_EQ(Errors(log), 1u) << AllLines(log);
    EXPECT_EQ(log.Count("moved it aside to"), 1u) << AllLines(log);
    EXPECT_TRUE(log.Contains("readable setting(s)")) << AllLines(log);
    ASSERT_TRUE(s->persistent());
    for (const std::string& key : GetParam().kept) EXPECT_TRUE(s->HasKey(key)) << key;
    if (s->HasKey("a-level")) {
        EXPECT_EQ(s->GetInt("a-level"), 12);
    }
    if (s->HasKey("a-money")) {
        EXPECT_EQ(s->GetInt("a-money"), 345);
    }
    EXPECT_FALSE(s->HasKey(GetParam().keyOnDamagedPage));
    const auto moved = MovedMainFiles(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(ReadFile(moved[0]) == bytes) << "the damaged file was changed";

    // The new file is sound and holds what was kept.
    s.reset();
    EXPECT_EQ(RawSql(file, "PRAGMA quick_check"), "ok");
    s = SqliteSettingsStore::Open(dir.str());
    for (const std::string& key : GetParam().kept) EXPECT_TRUE(s->HasKey(key)) << key;
}

const DamageCase kDamage[] = {
    {"AMiddlePage", "m-150", {"a-level", "a-money", "m-000", "m-299", "z-sound"}},
    {"TheLastPage", "z-sound", {"a-level", "a-money", "m-000"}},
    {"TheFirstPage", "a-level", {"m-299", "z-sound"}},
};

INSTANTIATE_TEST_SUITE_P(Pages, StorageDamagedPage, ::testing::ValuesIn(kDamage),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
