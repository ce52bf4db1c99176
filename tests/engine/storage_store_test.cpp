// The settings stores' shared semantics (both backends), and what only the file-backed one does:
// reopening, several connections on one folder, failed commits, unreadable stored values.
#include "engine/core/Log.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "storage_test_util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace {

using namespace engine;
using storage_test::RawSql;
using storage_test::TempDir;

enum class Backend { Memory, Sqlite };
// googletest finds this overload by argument-dependent lookup and uses it to print the parameter
// in test listings and failure messages.
void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Memory ? "memory" : "sqlite"); }

// Runs each test body once per backend. Tests reach the store through store() again after every
// Reopen(), because for sqlite the old object is gone by then and a kept reference would dangle.
class StorageSemantics : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { Reopen(); }

    // The sqlite store is closed and opened again from its file; the memory store stays as it is.
    void Reopen() {
        // With no file to reload from, the memory store is created once and kept, so for it the
        // checks after a reopen read the same object again.
        if (GetParam() == Backend::Memory) {
            if (!store_) store_ = std::make_shared<MemorySettingsStore>();
            return;
        }
        // Dropping the old store first closes its connection, so the new one must get its values
        // from the file. Changes not yet committed are lost here, which is why tests commit before
        // calling this.
        store_.reset();
        auto s = SqliteSettingsStore::Open(dir_.str());
        ASSERT_TRUE(s->persistent());
        store_ = s;
    }

    SettingsStore& store() { return *store_; }

    TempDir dir_;
    // Declared after dir_, so it is destroyed first: the store closes its file before the folder
    // object goes away.
    std::shared_ptr<SettingsStore> store_;
};

// The result wanted from each typed getter for one key. An unset member means that getter must
// return nothing, so {-7, {}, {}} asks for an int that reads neither as a float nor as a string.
struct Expect {
    std::optional<std::int32_t> i;
    std::optional<float> f;
    std::optional<std::string> s;
};

void ExpectValue(const SettingsStore& store, const std::string& key, const Expect& e, const char* when) {
    SCOPED_TRACE(std::string(when) + ", key " + key);
    EXPECT_EQ(store.GetInt(key), e.i);
    // Infinity is compared exactly, because EXPECT_FLOAT_EQ allows a few units in the last place
    // and would accept the largest finite float too. For finite values, a missing key turns into
    // NAN, which equals nothing and so fails the check.
    if (e.f && std::isinf(*e.f))
        EXPECT_EQ(store.GetFloat(key), e.f);
    else if (e.f)
        EXPECT_FLOAT_EQ(store.GetFloat(key).value_or(NAN), *e.f);
    else
        EXPECT_EQ(store.GetFloat(key), std::nullopt);
    EXPECT_EQ(store.GetString(key), e.s);
    // The optionals are tested for presence, not for their value, so an expected 0 or "" still
    // counts as a key that exists. An empty Expect demands that the key is absent.
    EXPECT_EQ(store.HasKey(key), e.i || e.f || e.s);
}

TEST_P(StorageSemantics, TypedValuesReadBackAndAnotherTypeReplacesTheValue) {
    using Write = std::function<void(SettingsStore&, const std::string&)>;
    struct Case {
        std::string key;
        Write write;
        Expect expect;
    };
    // The explicit length keeps all three bytes; built from the bare literal, the string would end
    // at the NUL and hold just "a".
    const std::string nul("a\0b", 3);
    const Case cases[] = {
        {"int", [](auto& s, auto& k) { s.SetInt(k, -7); }, {-7, {}, {}}},
        {"int.max", [](auto& s, auto& k) { s.SetInt(k, std::numeric_limits<std::int32_t>::max()); },
         {std::numeric_limits<std::int32_t>::max(), {}, {}}},
        {"int.min", [](auto& s, auto& k) { s.SetInt(k, std::numeric_limits<std::int32_t>::min()); },
         {std::numeric_limits<std::int32_t>::min(), {}, {}}},
        {"float", [](auto& s, auto& k) { s.SetFloat(k, 0.1f); }, {{}, 0.1f, {}}},
        {"float.inf", [](auto& s, auto& k) { s.SetFloat(k, -INFINITY); }, {{}, -INFINITY, {}}},
        {"string.utf8", [](auto& s, auto& k) { s.SetString(k, "Кофе ☕"); }, {{}, {}, "Кофе ☕"}},
        {"string.empty", [](auto& s, auto& k) { s.SetString(k, ""); }, {{}, {}, ""}},
        {"string.nul", [&](auto& s, auto& k) { s.SetString(k, nul); }, {{}, {}, nul}},
        {"string'; DROP TABLE settings; --", [](auto& s, auto& k) { s.SetInt(k, 1); }, {1, {}, {}}},
        {"int.then.string",
         [](auto& s, auto& k) {
             s.SetInt(k, 5);
             // The string must replace the int, not sit beside it: afterwards GetInt returns
             // nothing, although the text "5" looks like a number.
             s.SetString(k, "5");
         },
         {{}, {}, "5"}},
        {"string.then.float",
         [](auto& s, auto& k) {
             s.SetString(k, "x");
             s.SetFloat(k, 2.5f);
         },
         {{}, 2.5f, {}}},
        {"float.then.int",
         [](auto& s, auto& k) {
             s.SetFloat(k, 2.5f);
             s.SetInt(k, 3);
         },
         {3, {}, {}}},
        {"nan.refused",
         [](auto& s, auto& k) {
             s.SetFloat(k, 1.5f);
             // The refused write must leave the earlier 1.5 in place and produce the single log
             // line counted below.
             s.SetFloat(k, NAN);
         },
         {{}, 1.5f, {}}},
        {"", [](auto& s, auto& k) { s.SetInt(k, 9); }, {9, {}, {}}},
    };
    LogCapture log;
    // All cases go into one store before any is checked. Their keys differ, so a write that
    // disturbed another key would show up as well.
    for (const Case& c : cases) c.write(store(), c.key);
    EXPECT_EQ(log.Count("NaN"), 1u);
    // Reads must already see the pending changes, before anything has been committed.
    for (const Case& c : cases) ExpectValue(store(), c.key, c.expect, "before commit");
    ASSERT_TRUE(store().Commit());
    Reopen();
    for (const Case& c : cases) ExpectValue(store(), c.key, c.expect, "after commit and reopen");
    ExpectValue(store(), "never.written", {}, "absent");
}

TEST_P(StorageSemantics, DeletesRemoveKeysAndLaterWritesSurviveDeleteAll) {
    store().SetInt("a", 1);
    store().SetString("b", "two");
    store().SetFloat("c", 3.0f);
    ASSERT_TRUE(store().Commit());

    store().DeleteKey("a");
    // Deleting a key that was never there is allowed and must not make the following commit fail.
    store().DeleteKey("missing");
    EXPECT_FALSE(store().HasKey("a"));
    ASSERT_TRUE(store().Commit());
    Reopen();
    EXPECT_FALSE(store().HasKey("a"));
    EXPECT_EQ(store().GetString("b"), "two");

    store().DeleteAll();
    // Written after DeleteAll in the same batch, so the commit has to keep that order: clearing
    // the table after storing the new values would lose "after".
    store().SetInt("after", 4);
    EXPECT_FALSE(store().HasKey("b"));
    EXPECT_FALSE(store().HasKey("c"));
    ASSERT_TRUE(store().Commit());
    Reopen();
    EXPECT_FALSE(store().HasKey("b"));
    EXPECT_FALSE(store().HasKey("c"));
    EXPECT_EQ(store().GetInt("after"), 4);
}

TEST_P(StorageSemantics, PendingWritesAreReportedUntilCommitted) {
    EXPECT_FALSE(store().HasPendingWrites());
    EXPECT_TRUE(store().Commit());  // nothing to do
    // Every kind of change must count as pending. By the time DeleteAll runs, the committed
    // DeleteKey has left the store empty, so even clearing an empty store is reported.
    const std::function<void(SettingsStore&)> writes[] = {
        [](SettingsStore& s) { s.SetInt("k", 1); },
        [](SettingsStore& s) { s.SetFloat("k", 1); },
        [](SettingsStore& s) { s.SetString("k", "1"); },
        [](SettingsStore& s) { s.DeleteKey("k"); },
        [](SettingsStore& s) { s.DeleteAll(); },
    };
    for (const auto& write : writes) {
        write(store());
        EXPECT_TRUE(store().HasPendingWrites());
        EXPECT_TRUE(store().Commit());
        EXPECT_FALSE(store().HasPendingWrites());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageSemantics, ::testing::Values(Backend::Memory, Backend::Sqlite),
                         [](const auto& p) { return p.param == Backend::Memory ? "Memory" : "Sqlite"; });

// --- the file-backed store only ---

TEST(StorageSqlite, ReopenSeesCommittedValuesAndNotUncommittedOnes) {
    TempDir dir;
    {
        auto s = SqliteSettingsStore::Open(dir.str());
        s->SetInt("level", 3);
        s->SetString("name", "kept");
        ASSERT_TRUE(s->Commit());
        // These three changes are never committed. Leaving the scope closes the store, which must
        // drop them and not save them on the way out.
        s->SetInt("level", 4);
        s->SetInt("new", 1);
        s->DeleteKey("name");
    }
    {
        auto s = SqliteSettingsStore::Open(dir.str());
        EXPECT_EQ(s->GetInt("level"), 3);
        EXPECT_EQ(s->GetString("name"), "kept");
        EXPECT_FALSE(s->HasKey("new"));
        s->DeleteAll();
    }
    auto s = SqliteSettingsStore::Open(dir.str());
    EXPECT_EQ(s->GetInt("level"), 3);
    // WAL mode is recorded in the database file itself, so a separate connection reports it too.
    EXPECT_EQ(RawSql(dir / "settings.db", "PRAGMA journal_mode"), "wal");
}

TEST(StorageSqlite, WithoutTheWriteAheadLogTheRollbackJournalKeepsCommitsAndNothingIsLogged) {
    TempDir dir;
    engine::SqliteStoreOptions options;
    options.writeAheadLog = false;
    LogCapture log;
    {
        auto s = SqliteSettingsStore::Open(dir.str(), options);
        s->SetInt("level", 3);
        ASSERT_TRUE(s->Commit());
    }
    // The rollback journal was asked for here, so its use must not be logged as if the write-ahead
    // log had failed.
    EXPECT_EQ(log.Count("write-ahead"), 0u);
    EXPECT_EQ(RawSql(dir / "settings.db", "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(SqliteSettingsStore::Open(dir.str(), options)->GetInt("level"), 3);
}

TEST(StorageSqlite, TwoConnectionsOnOneFolderWriteOnlyTheirChangesAndTheLastCommitWins) {
    TempDir dir;
    auto first = SqliteSettingsStore::Open(dir.str());
    // Opened before the first commit, so both connections start from the same empty file and
    // neither begins with the other's values.
    auto second = SqliteSettingsStore::Open(dir.str());
    first->SetInt("shared", 1);
    first->SetInt("first.only", 10);
    ASSERT_TRUE(first->Commit());
    second->SetInt("shared", 2);
    second->SetInt("second.only", 20);
    ASSERT_TRUE(second->Commit());
    // If a commit wrote every value the store holds, this one would put "shared" back from 2 to 1.
    first->SetString("first.later", "x");  // does not write "shared" again
    ASSERT_TRUE(first->Commit());
    first.reset();
    second.reset();
    auto s = SqliteSettingsStore::Open(dir.str());
    EXPECT_EQ(s->GetInt("shared"), 2);
    EXPECT_EQ(s->GetInt("first.only"), 10);
    EXPECT_EQ(s->GetInt("second.only"), 20);
    EXPECT_EQ(s->GetString("first.later"), "x");
}

TEST(StorageSqlite, CommitBlockedByAnotherWriterKeepsTheChangesAndLogsOnce) {
    TempDir dir;
    SqliteStoreOptions options;
    options.busyTimeoutMs = 10;
    auto s = SqliteSettingsStore::Open(dir.str(), options);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing any data, and holds it
    // until the COMMIT below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    s->SetInt("coins", 50);
    // A clear between two writes of one key: the failed commits must keep the batch so that it
    // still ends at 60, both when read now and when saved later.
    s->DeleteAll();
    s->SetInt("coins", 60);
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(s->Commit());
    EXPECT_EQ(log.Count("saving to"), 1u);
    EXPECT_TRUE(s->HasPendingWrites());
    EXPECT_EQ(s->GetInt("coins"), 60);

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // No new write is needed: the changes kept from the failed commits are saved by this retry.
    EXPECT_TRUE(s->Commit());
    EXPECT_TRUE(log.Contains("works again"));
    EXPECT_FALSE(s->HasPendingWrites());
    s.reset();
    EXPECT_EQ(SqliteSettingsStore::Open(dir.str())->GetInt("coins"), 60);
}

TEST(StorageSqlite, StoredValuesOfAnUnreadableTypeReadAsAbsentAndStayInTheFile) {
    TempDir dir;
    {
        auto s = SqliteSettingsStore::Open(dir.str());
        s->SetInt("good", 1);
        ASSERT_TRUE(s->Commit());
    }
    const auto file = dir / "settings.db";
    // The rows bypass the store's own checks. 5000000000 lies above the 32-bit maximum of
    // 2147483647, so it is clamped and still readable, while the other three must read as absent.
    ASSERT_EQ(RawSql(file, "INSERT INTO settings VALUES('text.as.int', 0, 'abc'), ('too.big', 0, 5000000000), "
                           "('unknown.type', 7, 1), ('blob', 2, x'00ff')"),
              "");
    LogCapture log;
    auto s = SqliteSettingsStore::Open(dir.str());
    EXPECT_EQ(s->GetInt("good"), 1);
    EXPECT_EQ(s->GetInt("too.big"), INT32_MAX) << "a number beyond 32 bits reads as the nearest one";
    for (const char* key : {"text.as.int", "unknown.type", "blob"}) EXPECT_FALSE(s->HasKey(key)) << key;
    // One line covers all three unreadable rows, and the clamped number adds none.
    EXPECT_EQ(log.Count("type this game cannot read"), 1u);
    EXPECT_EQ(log.Lines().size(), 1u);
    s.reset();
    // The good row plus the four inserted ones: opening and closing the store must not delete what
    // it could not read.
    EXPECT_EQ(RawSql(file, "SELECT count(*) FROM settings"), "5");
}

TEST(StorageSqlite, AFolderThatCannotBeCreatedLeavesTheStoreInMemory) {
    TempDir dir;
    // A regular file used as a parent folder makes creating "cafe" beneath it impossible.
    storage_test::WriteFile(dir / "plain-file", "x");
    LogCapture log;
    auto s = SqliteSettingsStore::Open((dir / "plain-file" / "cafe").string());
    EXPECT_FALSE(s->persistent());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Contains("kept in memory"));
    s->SetInt("level", 2);
    // In memory a commit still succeeds and adds no further log line, so callers need no special
    // case.
    EXPECT_TRUE(s->Commit());
    EXPECT_EQ(s->GetInt("level"), 2);
    EXPECT_EQ(log.Lines().size(), 1u);
}

// What the main file holds without its log: the values checkpoints have folded in so far.
std::string CounterInMainFile(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    // The copy keeps its name but sits in its own folder, where SQLite finds no -wal file to read
    // newer values from.
    const fs::path copy = dir / "copy" / "settings.db";
    std::error_code ec;
    // Clears the previous poll's copy, since copy_file refuses to overwrite. Errors are not
    // reported here; the caller simply polls again.
    fs::remove_all(copy.parent_path(), ec);
    fs::create_directory(copy.parent_path(), ec);
    fs::copy_file(dir / "settings.db", copy, ec);
    return RawSql(copy, "SELECT value FROM settings WHERE key = 'counter'");
}

TEST(StorageSqlite, TheBackgroundCheckpointFoldsTheLogIntoTheFile) {
    TempDir dir;
    SqliteStoreOptions options;
    options.checkpointPages = 8;
    auto s = SqliteSettingsStore::Open(dir.str(), options);
    // One commit per simulated frame; each adds a page to the log.
    for (int i = 0; i < 100; ++i) {
        s->SetInt("counter", i);
        ASSERT_TRUE(s->Commit());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Once the writes stop, the checkpoint thread catches up on its own: the main file alone (copied
    // without its log) holds the last value, or one of the few commits after the last checkpoint
    // (fewer than checkpointPages, which do not ask for one).
    auto caughtUp = [](const std::string& v) { return !v.empty() && std::isdigit(v[0]) && std::stoi(v) > 99 - 8; };
    std::string folded;
    // Waits through at most 300 pauses of 10 ms, about three seconds plus the copying. With the
    // limit at 99 - 8 = 91, a value of 92 passes and 91 does not; the digit test keeps std::stoi
    // from throwing on other text.
    for (int wait = 0; wait < 300 && !caughtUp(folded); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        folded = CounterInMainFile(dir.path());
    }
    EXPECT_TRUE(caughtUp(folded)) << "the main file holds " << folded;
    // The store is still open at this point, so the folding cannot be the work of its close.
    EXPECT_GT(s->checkpointCount(), 0u);
    s.reset();
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.db-wal"));  // removed at close
    // Closing must also have folded in the commits made after the last background checkpoint.
    EXPECT_EQ(SqliteSettingsStore::Open(dir.str())->GetInt("counter"), 99);
}

}  // namespace
