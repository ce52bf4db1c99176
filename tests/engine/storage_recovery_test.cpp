// Opening a settings file that is damaged, foreign or unusable: defaults, the file kept aside, one log line.
#include "engine/core/Log.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "storage_test_util.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace engine;
using storage_test::FilesStartingWith;
using storage_test::RawSql;
using storage_test::ReadFile;
using storage_test::TempDir;
using storage_test::WriteFile;
namespace fs = std::filesystem;

// A settings file with enough values to span many pages, closed cleanly.
void MakeFullStore(const TempDir& dir) {
    auto s = SqliteSettingsStore::Open(dir.str());
    // 300 values of 200 bytes give some 60,000 bytes of text, so halving the file, as the
    // Truncated case does, is bound to lose pages in use.
    for (int i = 0; i < 300; ++i) s->SetString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(s->Commit());
}

// The same n gives the same bytes on each call, because the seed is fixed.
// AnExistingAsideNameGetsACounter relies on that when it compares the moved file with a second
// Garbage(4096).
std::string Garbage(size_t n) {
    std::string bytes(n, '\0');
    std::uint32_t x = 12345;
    for (auto& c : bytes) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // cycles; the unsigned arithmetic wraps at 32 bits by definition.
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

struct BadFileCase {
    const char* name;
    std::function<void(const TempDir&)> make;
    bool isDirectory = false;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class StorageBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(StorageBadFile, StartsWithDefaultsAndMovesTheFileAside) {
    TempDir dir;
    const fs::path file = dir / "settings.db";
    GetParam().make(dir);
    // What the bad file was has to be recorded before Open, which moves it away. A directory has
    // no bytes to compare, so only its type is checked later.
    const bool isDir = fs::is_directory(file);
    const std::string original = isDir ? std::string() : ReadFile(file);
    const bool hadWal = fs::exists(dir / "settings.db-wal");

    // Starts after make, so lines logged while the Truncated case builds its good store are not
    // counted against the single line expected here.
    LogCapture log;
    auto s = SqliteSettingsStore::Open(dir.str());
    ASSERT_EQ(log.Lines().size(), 1u) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Contains("moved it aside to")) << log.Lines()[0].text;
    EXPECT_TRUE(s->persistent());
    EXPECT_FALSE(s->HasKey("key1"));

    // The bad file is kept, byte for byte, with its log beside it.
    std::vector<fs::path> moved;
    // The prefix also matches the -wal and -shm companions moved along with the file, so they are
    // left out before counting the main file.
    for (const auto& p : FilesStartingWith(dir.path(), "settings.db.corrupt-"))
        if (p.string().find("-wal") == std::string::npos && p.string().find("-shm") == std::string::npos)
            moved.push_back(p);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(log.Contains(moved[0].filename().string()));
    if (isDir)
        EXPECT_TRUE(fs::is_directory(moved[0]));
    else
        EXPECT_TRUE(ReadFile(moved[0]) == original) << "the moved file differs from the bad one";
    if (hadWal) {
        EXPECT_TRUE(fs::exists(moved[0].string() + "-wal"));
    }

    // The fresh file works.
    s->SetInt("level", 7);
    ASSERT_TRUE(s->Commit());
    s.reset();
    EXPECT_EQ(SqliteSettingsStore::Open(dir.str())->GetInt("level"), 7);
}

// In SqliteHeaderOnly the explicit length 16 keeps the literal's final zero byte: fifteen
// characters and that zero make up the marker SQLite looks for, so the file gets past a check of
// its first bytes with garbage behind them.
const BadFileCase kBadFiles[] = {
    {"Garbage",
     [](const TempDir& d) {
         WriteFile(d / "settings.db", Garbage(8192));
         WriteFile(d / "settings.db-wal", Garbage(1000));
     }},
    {"SqliteHeaderOnly", [](const TempDir& d) { WriteFile(d / "settings.db", Garbage(4096).replace(0, 16, std::string("SQLite format 3\0", 16))); }},
    {"ForeignSchema",
     [](const TempDir& d) {
         ASSERT_EQ(RawSql(d / "settings.db", "CREATE TABLE scores(id INTEGER, points INTEGER); INSERT INTO scores VALUES(1, 2)"), "");
     }},
    {"ForeignTableOfTheSameName",
     [](const TempDir& d) {
         // The table name matches but the columns do not, so a check for the name alone would
         // accept this file.
         ASSERT_EQ(RawSql(d / "settings.db", "CREATE TABLE settings(name TEXT, data BLOB)"), "");
     }},
    {"OurIdButNoTable",
     [](const TempDir& d) {
         ASSERT_EQ(RawSql(d / "settings.db", "PRAGMA application_id=1128351315; CREATE TABLE other(x)"), "");
     }},
    {"Truncated",
     [](const TempDir& d) {
         MakeFullStore(d);
         // The extra 100 bytes make the cut fall inside a page. With 4096-byte pages, a file of 20
         // pages (81920 bytes) shrinks to 41060: ten whole pages and 100 bytes of the next.
         fs::resize_file(d / "settings.db", fs::file_size(d / "settings.db") / 2 + 100);
     }},
    {"DirectoryInItsPlace", [](const TempDir& d) { fs::create_directory(d / "settings.db"); }},
};

INSTANTIATE_TEST_SUITE_P(Files, StorageBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& p) { return std::string(p.param.name); });

// Nothing there yet, or an empty file (a database with no pages): a new store, silently.
TEST(StorageRecovery, ANewOrEmptyFileStartsAFreshStoreWithoutALogLine) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;
    };
    const Case cases[] = {
        {"no file", [](const TempDir&) {}},
        {"empty file", [](const TempDir& d) { WriteFile(d / "settings.db", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        LogCapture log;
        auto s = SqliteSettingsStore::Open(dir.str());
        EXPECT_TRUE(s->persistent());
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
        EXPECT_TRUE(FilesStartingWith(dir.path(), "settings.db.corrupt-").empty());
        s->SetInt("level", 2);
        ASSERT_TRUE(s->Commit());
        s.reset();
        EXPECT_EQ(SqliteSettingsStore::Open(dir.str())->GetInt("level"), 2);
    }
}

// A pipe in place of the file: SQLite would wait forever to read its header. The store must see
// it is not a regular file without reading it, and move it aside. Run in a child, so a store that
// hangs fails the test instead of hanging it.
TEST(StorageRecovery, APipeInPlaceOfTheFileIsMovedAsideUnread) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "settings.db").c_str(), 0600), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, which skips destructors; otherwise its copy of TempDir would
    // delete the folder the parent still has to inspect. If the store hangs, the alarm ends the
    // child with SIGALRM after ten seconds.
    if (pid == 0) {
        ::alarm(10);
        auto s = SqliteSettingsStore::Open(dir.str());
        s->SetInt("level", 3);
        ::_exit(s->persistent() && s->Commit() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // An exit code of 1 means the store was not persistent or could not commit; a child killed by
    // the alarm did not exit at all, so WIFEXITED is false for it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const auto moved = FilesStartingWith(dir.path(), "settings.db.corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(fs::is_fifo(moved[0]));
    EXPECT_EQ(SqliteSettingsStore::Open(dir.str())->GetInt("level"), 3);
}

TEST(StorageRecovery, AnExistingAsideNameGetsACounter) {
    TempDir dir;
    WriteFile(dir / "settings.db", Garbage(4096));
    // Take the names of this second and the next, whichever the store stamps.
    for (std::time_t t = std::time(nullptr); t <= std::time(nullptr) + 1; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        // The format must be the one the store uses, in local time too, or the names would not
        // collide and no counter would be needed.
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        WriteFile(dir / (std::string("settings.db.corrupt-") + stamp), "older");
    }
    LogCapture log;
    auto s = SqliteSettingsStore::Open(dir.str());
    EXPECT_TRUE(s->persistent());
    const auto moved = FilesStartingWith(dir.path(), "settings.db.corrupt-");
    ASSERT_EQ(moved.size(), 3u);
    int withCounter = 0;
    for (const auto& p : moved) {
        // A bare stamp cannot end in -1, because six digits follow its last dash, so this suffix
        // marks the name that got the counter.
        if (p.string().ends_with("-1")) {
            ++withCounter;
            EXPECT_TRUE(ReadFile(p) == Garbage(4096)) << p;
        } else {
            EXPECT_EQ(ReadFile(p), "older");
        }
    }
    EXPECT_EQ(withCounter, 1);
}

TEST(StorageRecovery, AFileFromANewerVersionIsLeftAloneAndTheStoreRunsInMemory) {
    TempDir dir;
    {
        auto s = SqliteSettingsStore::Open(dir.str());
        s->SetInt("level", 9);
        ASSERT_TRUE(s->Commit());
    }
    ASSERT_EQ(RawSql(dir / "settings.db", "PRAGMA user_version=99"), "");
    // Read after RawSql has closed its connection: closing the last one folds the log into the
    // main file, so these bytes already contain user_version 99.
    const std::string before = ReadFile(dir / "settings.db");
    LogCapture log;
    auto s = SqliteSettingsStore::Open(dir.str());
    EXPECT_FALSE(s->persistent());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("newer version"));
    s->SetInt("level", 1);
    EXPECT_TRUE(s->Commit());
    s.reset();
    EXPECT_TRUE(ReadFile(dir / "settings.db") == before) << "the newer file was changed";
    EXPECT_TRUE(FilesStartingWith(dir.path(), "settings.db.corrupt-").empty());
}

}  // namespace

namespace {

// A file the desktop build wrote (WAL mode, its log folded in at close) opens with its values in
// every build, the browser's included, whose SQLite has no write-ahead log and converts the file.
TEST(StorageRecovery, AFileInWalModeOpensWithItsValuesInEveryBuild) {
    TempDir dir;
    {
        auto s = SqliteSettingsStore::Open(dir.str());
        s->SetInt("level", 7);
        s->SetString("name", "kept");
        ASSERT_TRUE(s->Commit());
    }
    const fs::path file = dir / "settings.db";
    std::string bytes = ReadFile(file);
    ASSERT_GT(bytes.size(), 100u);
    bytes[18] = bytes[19] = 2;  // the header's versions in WAL mode
    WriteFile(file, bytes);

    auto s = SqliteSettingsStore::Open(dir.str());
    ASSERT_TRUE(s->persistent());
    EXPECT_EQ(s->GetInt("level"), 7);
    EXPECT_EQ(s->GetString("name"), "kept");
    EXPECT_TRUE(FilesStartingWith(dir.path(), "settings.db.corrupt-").empty()) << "the file was moved aside";
    s->SetInt("level", 8);
    ASSERT_TRUE(s->Commit());
    s.reset();
    EXPECT_EQ(SqliteSettingsStore::Open(dir.str())->GetInt("level"), 8);
}

}  // namespace
