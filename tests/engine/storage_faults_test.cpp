// The settings file under faults that must not cost the player progress: a table that lost its
// unique key, a trigger, a log that does not belong to the file, a file that cannot be written at start, and
// a disk that fills up.
#include "engine/core/Log.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "storage_test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace storage_faults_test {

namespace {

using namespace engine;
using storage_test::FilesStartingWith;
using storage_test::RawSql;
using storage_test::ReadFile;
using storage_test::TempDir;
using storage_test::WriteFile;
namespace fs = std::filesystem;
using SaveState = SettingsStore::SaveState;

// Every captured line, for a failure message.
std::string AllLines(const LogCapture& log) {
    std::string out;
    for (const auto& line : log.Lines()) out += "\n  " + line.text;
    return out;
}

void MakeStore(const TempDir& dir, std::int32_t level) {
    auto s = SqliteSettingsStore::Open(dir.str());
    ASSERT_TRUE(s->persistent());
    s->SetInt("level", level);
    s->SetString("name", "kept");
    ASSERT_TRUE(s->Commit());
}

// The main files moved aside (not their -wal/-shm).
std::vector<fs::path> MovedMainFiles(const TempDir& dir) {
    std::vector<fs::path> out;
    for (const auto& p : FilesStartingWith(dir.path(), "settings.db.corrupt-"))
        if (!p.string().ends_with("-wal") && !p.string().ends_with("-shm")) out.push_back(p);
    return out;
}

TEST(StorageFaults, ATableWithoutItsUniqueKeyKeepsTheNewestValueOfEachKeyInANewFile) {
    TempDir dir;
    MakeStore(dir, 3);
    const fs::path file = dir / "settings.db";
    // Rebuilt without the key; then saves that each added a row.
    ASSERT_EQ(RawSql(file, "CREATE TABLE t(key TEXT, type INTEGER NOT NULL, value); INSERT INTO t SELECT * FROM settings;"
                           "DROP TABLE settings; ALTER TABLE t RENAME TO settings;"
                           "INSERT INTO settings VALUES('level', 0, 4), ('name', 2, 'newer'), ('level', 0, 6)"),
              "");
    const std::string rebuilt = ReadFile(file);

    LogCapture log;
    auto s = SqliteSettingsStore::Open(dir.str());
    ASSERT_EQ(log.Lines().size(), 1u) << AllLines(log);
    EXPECT_TRUE(log.Contains("moved it aside to")) << AllLines(log);
    EXPECT_TRUE(s->persistent());
    EXPECT_EQ(s->GetInt("level"), 6);
    EXPECT_EQ(s->GetString("name"), "newer");
    EXPECT_FALSE(s->HasPendingWrites()) << "the kept values were not written to the new file";
    const auto moved = MovedMainFiles(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(ReadFile(moved[0]) == rebuilt) << "the old file was changed";

    // Saves replace the key's row again, so a restart reads the last save.
    for (std::int32_t level : {7, 8}) {
        s->SetInt("level", level);
        ASSERT_TRUE(s->Commit());
    }
    s.reset();
    EXPECT_EQ(RawSql(file, "SELECT count(*) FROM settings WHERE key = 'level'"), "1");
    s = SqliteSettingsStore::Open(dir.str());
    EXPECT_EQ(s->GetInt("level"), 8);
    EXPECT_EQ(s->GetString("name"), "newer");
}

// A trigger (which no file of this game holds) could undo every save; the file is moved aside
// unchanged and its values carried into a new file, so saves are read back at the next start.
TEST(StorageFaults, AFileWithATriggerIsReplacedAndItsValuesKept) {
    TempDir dir;
    MakeStore(dir, 3);
    const fs::path file = dir / "settings.db";
    ASSERT_EQ(RawSql(file, "CREATE TRIGGER undo AFTER UPDATE ON settings BEGIN DELETE FROM settings; END;"
                           "CREATE TRIGGER undo2 AFTER INSERT ON settings BEGIN DELETE FROM settings; END"),
              "");
    const std::string withTriggers = ReadFile(file);

    LogCapture log;
    auto s = SqliteSettingsStore::Open(dir.str());
    EXPECT_TRUE(log.Contains("moved it aside to")) << AllLines(log);
    EXPECT_EQ(s->GetInt("level"), 3);
    EXPECT_EQ(s->GetString("name"), "kept");
    const auto moved = MovedMainFiles(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(ReadFile(moved[0]) == withTriggers) << "the old file was changed";
    s->SetInt("level", 4);
    s->SetString("new", "saved");
    ASSERT_TRUE(s->Commit());
    s.reset();
    s = SqliteSettingsStore::Open(dir.str());
    EXPECT_EQ(s->GetInt("level"), 4);
    EXPECT_EQ(s->GetString("new"), "saved");
    EXPECT_EQ(s->GetString("name"), "kept");
    EXPECT_EQ(MovedMainFiles(dir).size(), 1u);
}

// The log of another database, with commits not yet folded into it.
std::string ForeignLog(const TempDir& dir) {
    const fs::path other = dir / "other" / "scores.db";
    fs::create_directories(other.parent_path());
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE scores(id, points);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                           "INSERT INTO scores SELECT i, printf('%.300c', 'x') FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::string log = ReadFile(other.string() + "-wal");
    sqlite3_close(db);
    EXPECT_GT(log.size(), 4096u);
    return log;
}

struct JournalCase {
    const char* name;
    const char* journal;  // "-wal" or "-shm"
    std::function<void(const TempDir&, const fs::path& journal)> make;
};

void PrintTo(const JournalCase& c, std::ostream* os) { *os << c.name; }

class StorageForeignJournal : public ::testing::TestWithParam<JournalCase> {};

TEST_P(StorageForeignJournal, KeepsTheFileAndMovesTheJournalAside) {
    TempDir dir;
    MakeStore(dir, 5);
    const fs::path file = dir / "settings.db";
    const fs::path journal = file.string() + GetParam().journal;
    ASSERT_FALSE(fs::exists(journal));
    GetParam().make(dir, journal);
    const std::string journalBytes = fs::is_regular_file(journal) ? ReadFile(journal) : std::string();

    LogCapture log;
    auto s = SqliteSettingsStore::Open(dir.str());
    ASSERT_EQ(log.Lines().size(), 1u) << AllLines(log);
    EXPECT_TRUE(log.Contains("does not belong")) << AllLines(log);
    EXPECT_TRUE(s->persistent());
    EXPECT_EQ(s->GetInt("level"), 5);
    EXPECT_EQ(s->GetString("name"), "kept");
    EXPECT_TRUE(MovedMainFiles(dir).empty());
    const auto movedJournal = FilesStartingWith(dir.path(), std::string("settings.db") + GetParam().journal + ".corrupt-");
    ASSERT_EQ(movedJournal.size(), 1u);
    if (!journalBytes.empty()) {
        EXPECT_TRUE(ReadFile(movedJournal[0]) == journalBytes) << "the moved log differs";
    }
    EXPECT_TRUE(log.Contains(movedJournal[0].filename().string()));

    s->SetInt("level", 6);
    ASSERT_TRUE(s->Commit());
    s.reset();
    EXPECT_EQ(SqliteSettingsStore::Open(dir.str())->GetInt("level"), 6);
}

const JournalCase kJournals[] = {
    {"AnotherDatabasesLog", "-wal", [](const TempDir& d, const fs::path& j) { WriteFile(j, ForeignLog(d)); }},
    {"FolderInPlaceOfTheLog", "-wal", [](const TempDir&, const fs::path& j) { fs::create_directory(j); }},
    {"FolderInPlaceOfTheLockIndex", "-shm", [](const TempDir&, const fs::path& j) { fs::create_directory(j); }},
};

INSTANTIATE_TEST_SUITE_P(Journals, StorageForeignJournal, ::testing::ValuesIn(kJournals),
                         [](const auto& p) { return std::string(p.param.name); });

// --- files that cannot be written at start ---

bool RunningAsRoot() { return ::geteuid() == 0; }

// Root ignores permissions: while it lives, the process acts as "nobody", who owns the folder.
class ActingAsNobody {
public:
    explicit ActingAsNobody(const fs::path& dir) {
        constexpr uid_t kNobody = 65534;
        std::error_code ec;
        bool owned = ::chown(dir.c_str(), kNobody, kNobody) == 0;
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            owned = owned && ::lchown(e.path().c_str(), kNobody, kNobody) == 0;
        groupSwitched_ = owned && ::setegid(kNobody) == 0;
        userSwitched_ = groupSwitched_ && ::seteuid(kNobody) == 0;
        ok_ = userSwitched_;
    }
    ~ActingAsNobody() {
        if (userSwitched_ && ::seteuid(0) != 0) std::abort();
        if (groupSwitched_ && ::setegid(0) != 0) std::abort();
    }
    ActingAsNobody(const ActingAsNobody&) = delete;
    ActingAsNobody& operator=(const ActingAsNobody&) = delete;
    bool ok() const { return ok_; }

private:
    bool groupSwitched_ = false, userSwitched_ = false;
    bool ok_ = false;
};

// Another connection holding the write lock for the whole test.
struct HeldLock {
    sqlite3* db = nullptr;
    explicit HeldLock(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Saves newer progress and lets go.
    void CommitLevel(int level) {
        const std::string sql = "INSERT OR REPLACE INTO settings VALUES('level', 0, " + std::to_string(level) + "); COMMIT";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~HeldLock() { sqlite3_close(db); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
};

struct NotWritableCase {
    const char* name;
    bool needsPermissions;  // root ignores permissions: run as another user
    // Makes the folder or file unwritable; returns a call that saves newer progress meanwhile, or none.
    std::function<std::function<void()>(const TempDir&, std::shared_ptr<HeldLock>&)> make;
};

void PrintTo(const NotWritableCase& c, std::ostream* os) { *os << c.name; }

class StorageNotWritable : public ::testing::TestWithParam<NotWritableCase> {};

TEST_P(StorageNotWritable, ReadsWhatIsThereAndNeverWritesTheFile) {
    TempDir dir;
    MakeStore(dir, 5);
    const fs::path file = dir / "settings.db";
    std::shared_ptr<HeldLock> lock;
    const auto newerProgress = GetParam().make(dir, lock);
    std::optional<ActingAsNobody> nobody;
#if defined(__EMSCRIPTEN__)
    if (GetParam().needsPermissions) GTEST_SKIP() << "the browser's file system has no other user to act as";
#endif
    if (GetParam().needsPermissions && RunningAsRoot()) {
        nobody.emplace(dir.path());
        if (!nobody->ok()) GTEST_SKIP() << "running as root, which ignores permissions, and cannot act as another user";
    }

    LogCapture log;
    SqliteStoreOptions options;
    options.busyTimeoutMs = 20;
    auto s = SqliteSettingsStore::Open(dir.str(), options);
    ASSERT_EQ(log.Lines().size(), 1u) << AllLines(log);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Contains("cannot write")) << AllLines(log);
    EXPECT_TRUE(log.Contains("not saved")) << AllLines(log);
    EXPECT_FALSE(s->persistent());
    EXPECT_EQ(s->saveState(), SaveState::MemoryOnly);
    EXPECT_EQ(s->GetInt("level"), 5);
    EXPECT_EQ(s->GetString("name"), "kept");
    EXPECT_FALSE(s->HasUnsavedWrites());

    // The session plays on in memory; another one saves newer progress meanwhile.
    s->SetInt("level", 1);
    EXPECT_TRUE(s->Commit());
    EXPECT_EQ(s->GetInt("level"), 1);
    EXPECT_TRUE(s->HasUnsavedWrites());
    EXPECT_FALSE(s->saveProblem().empty());
    if (newerProgress) newerProgress();
    lock.reset();
    s.reset();
    nobody.reset();
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(RawSql(file, "SELECT value FROM settings WHERE key = 'level'"), newerProgress ? "9" : "5");
    EXPECT_EQ(log.Lines().size(), 1u);
}

// A folder in place of the write probe's name: the folder refuses the probe even for root.
void RefuseTheProbe(const TempDir& d) {
    fs::create_directory(d / (".settings-probe-" + std::to_string(static_cast<long>(::getpid()))));
}

const NotWritableCase kNotWritable[] = {
    {"LockHeldByAnotherProcess", false,
     [](const TempDir& d, std::shared_ptr<HeldLock>& lock) -> std::function<void()> {
         lock = std::make_shared<HeldLock>(d / "settings.db");
         return [&lock] { lock->CommitLevel(9); };
     }},
    {"ReadOnlyFolder", true,
     [](const TempDir& d, std::shared_ptr<HeldLock>&) -> std::function<void()> {
         fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec);
         return {};
     }},
    {"ReadOnlyFile", true,
     [](const TempDir& d, std::shared_ptr<HeldLock>&) -> std::function<void()> {
         fs::permissions(d / "settings.db", fs::perms::owner_read);
         return {};
     }},
    {"ProbeRefused", false,
     [](const TempDir& d, std::shared_ptr<HeldLock>&) -> std::function<void()> {
         RefuseTheProbe(d);
         return {};
     }},
    // As in a read-only folder, where the lock index cannot be made: the file is read as it lies.
    {"ProbeRefusedAndNoLockIndex", false,
     [](const TempDir& d, std::shared_ptr<HeldLock>&) -> std::function<void()> {
         RefuseTheProbe(d);
         fs::create_directory(d / "settings.db-shm");
         return {};
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, StorageNotWritable, ::testing::ValuesIn(kNotWritable),
                         [](const auto& p) { return std::string(p.param.name); });

// --- a full disk ---

TEST(StorageFaults, AFullDiskReportsThatProgressIsNotSavedUntilACommitWorks) {
    TempDir dir;
    MakeStore(dir, 2);
    const std::string pages = RawSql(dir / "settings.db", "PRAGMA page_count");
    SqliteStoreOptions options;
    options.maxPages = std::stoi(pages);
    auto s = SqliteSettingsStore::Open(dir.str(), options);
    ASSERT_TRUE(s->persistent());
    EXPECT_EQ(s->saveState(), SaveState::Saving);

    s->SetInt("level", 3);  // fits in the pages there are
    ASSERT_TRUE(s->Commit());
    EXPECT_EQ(s->saveState(), SaveState::Saving);
    EXPECT_FALSE(s->HasUnsavedWrites());

    LogCapture log;
    s->SetString("big", std::string(64 * 1024, 'x'));
    s->SetInt("level", 4);
    EXPECT_FALSE(s->Commit());
    EXPECT_FALSE(s->Commit());
    EXPECT_EQ(s->saveState(), SaveState::Failing);
    EXPECT_TRUE(s->HasUnsavedWrites());
    EXPECT_NE(s->saveProblem().find("full"), std::string::npos) << s->saveProblem();
    EXPECT_EQ(log.Count("saving to"), 1u);

    // Room again (the big value goes): the kept changes are saved and the state is clear.
    s->DeleteKey("big");
    EXPECT_TRUE(s->Commit());
    EXPECT_EQ(s->saveState(), SaveState::Saving);
    EXPECT_FALSE(s->HasUnsavedWrites());
    EXPECT_TRUE(s->saveProblem().empty());
    s.reset();
    EXPECT_EQ(SqliteSettingsStore::Open(dir.str())->GetInt("level"), 4);
}

}  // namespace

}  // namespace storage_faults_test
