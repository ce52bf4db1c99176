// The settings store's writer thread: the main thread hands a frame's writes over and goes on; pause,
// quit and a fatal signal wait for what was handed; the writer's failures reach the save state. The
// cases that make sense without the thread run on both paths.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/CrashReports.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsCommitSystem.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "storage_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <map>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace engine;
using storage_test::RawSql;
using storage_test::TempDir;
using SaveState = SettingsStore::SaveState;

std::shared_ptr<SqliteSettingsStore> OpenStore(const TempDir& dir, bool threaded, int busyTimeoutMs = 200) {
    SqliteStoreOptions options;
    options.writerThread = threaded;
    options.busyTimeoutMs = busyTimeoutMs;
    auto s = SqliteSettingsStore::Open(dir.str(), options);
    EXPECT_TRUE(s->persistent());
    EXPECT_EQ(s->writerThread(), threaded);
    return s;
}

// What the file holds for a key, read through a connection of its own.
std::string InFile(const TempDir& dir, const std::string& key) {
    return RawSql(dir / "settings.db", "SELECT value FROM settings WHERE key = '" + key + "'");
}

// Another connection holding the write lock, so the store's commits wait for it.
class WriteLock {
public:
    explicit WriteLock(const TempDir& dir) {
        EXPECT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db_), SQLITE_OK);
        sqlite3_busy_timeout(db_, 5000);  // the store's own commit or checkpoint may be finishing
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock() {
        Release();
        sqlite3_close(db_);
    }
    void Release() {
        if (held_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        held_ = false;
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    sqlite3* db_ = nullptr;
    bool held_ = true;
};

TEST(StorageWriter, AHandoverReturnsWhileTheWriterWaitsAndReadsSeeTheWritesAtOnce) {
    TempDir dir;
    auto s = OpenStore(dir, true, 5000);
    s->SetInt("level", 1);
    ASSERT_TRUE(s->Commit());
    {
        WriteLock lock(dir);  // the writer's commit waits for it (up to 5 s)
        s->SetInt("level", 2);
        EXPECT_TRUE(s->CommitAsync());
        EXPECT_EQ(s->GetInt("level"), 2);
        EXPECT_TRUE(s->HasPendingWrites());  // handed, not durable yet
        EXPECT_EQ(s->saveState(), SaveState::Saving);
        EXPECT_EQ(InFile(dir, "level"), "1");
    }
    EXPECT_TRUE(s->Commit());
    EXPECT_FALSE(s->HasPendingWrites());
    EXPECT_EQ(InFile(dir, "level"), "2");
}

// Frames handed over while the writer is held up are written together, in order. The writer's
// commit waits 50 ms for another connection's lock, fails and keeps its batch; each next frame waits
// for that attempt (a kill may lose only the last frame), then joins the kept batch.
TEST(StorageWriter, FramesHandedWhileTheWriterIsBusyAreMergedInOrder) {
    using Frame = std::function<void(SettingsStore&)>;
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        std::vector<std::pair<std::string, std::string>> expected;  // key, value in the file ("" = absent)
    };
    const Case cases[] = {
        {"later value wins",
         {[](auto& s) { s.SetInt("a", 1); }, [](auto& s) { s.SetInt("a", 2); }, [](auto& s) { s.SetInt("b", 3); }},
         {{"a", "2"}, {"b", "3"}, {"kept", "old"}}},
        {"delete then write again",
         {[](auto& s) { s.DeleteKey("kept"); }, [](auto& s) { s.SetString("kept", "new"); }},
         {{"kept", "new"}}},
        {"write then delete",
         {[](auto& s) { s.SetInt("a", 1); }, [](auto& s) { s.DeleteKey("a"); }, [](auto& s) { s.DeleteKey("kept"); }},
         {{"a", ""}, {"kept", ""}}},
        {"delete all drops the earlier frames, not the later ones",
         {[](auto& s) { s.SetInt("a", 1); }, [](auto& s) { s.DeleteAll(); s.SetInt("b", 2); },
          [](auto& s) { s.SetInt("c", 3); }},
         {{"a", ""}, {"b", "2"}, {"c", "3"}, {"kept", ""}}},
        {"delete all in the first frame",
         {[](auto& s) { s.DeleteAll(); }, [](auto& s) { s.SetInt("a", 4); }},
         {{"a", "4"}, {"kept", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto s = OpenStore(dir, true, 50);
        s->SetString("kept", "old");
        ASSERT_TRUE(s->Commit());
        {
            WriteLock lock(dir);
            for (const Frame& frame : c.frames) {
                frame(*s);
                (void)s->CommitAsync();  // false once the first attempt has failed
            }
            EXPECT_GE(s->lateHandovers(), c.frames.size() - 1);
        }
        ASSERT_TRUE(s->Commit());
        for (const auto& [key, value] : c.expected) EXPECT_EQ(InFile(dir, key), value) << key;
    }
}

// A writer that has not run since it was woken (a starved processor) never holds the main thread
// up: the next frame's handover writes the batch the writer has not taken, with its own, at once.
// Each case is a number of frames handed while the writer is held before it takes anything: every
// other one finds the writer behind and writes both batches.
TEST(StorageWriter, AHandoverNeverWaitsForAWriterThatHasNotRun) {
    for (int frames : {2, 5}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        TempDir dir;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> held{true};
        SqliteStoreOptions options;
        options.writerThread = true;
        options.writerWoken = [&] {
            if (held.load()) released.wait();
        };
        auto s = SqliteSettingsStore::Open(dir.str(), options);
        ASSERT_TRUE(s->writerThread());
        // If a handover waited for the held writer, this lets it go after a while, and the values
        // below are not yet in the file when the frames end.
        std::thread watchdog([&] {
            if (released.wait_for(std::chrono::seconds(3)) == std::future_status::timeout && held.exchange(false))
                release.set_value();
        });
        for (int frame = 1; frame <= frames; ++frame) {
            s->SetInt("level", frame);
            s->SetInt("frame" + std::to_string(frame), frame);
            EXPECT_TRUE(s->CommitAsync());
        }
        // Every frame but perhaps the last is in the file while the writer is still held: what a
        // kill may lose.
        const bool stillHeld = held.load();
        for (int frame = 1; frame < frames; ++frame) EXPECT_EQ(InFile(dir, "frame" + std::to_string(frame)), std::to_string(frame));
        EXPECT_GE(std::stoi("0" + InFile(dir, "level")), frames - 1);
        EXPECT_TRUE(stillHeld) << "a handover waited for the writer";
        EXPECT_EQ(s->handoverWaits(), 0u);
        EXPECT_EQ(s->lateHandovers(), static_cast<std::uint64_t>(frames / 2));
        if (held.exchange(false)) release.set_value();
        watchdog.join();
        ASSERT_TRUE(s->Commit());
        EXPECT_EQ(InFile(dir, "level"), std::to_string(frames));
    }
}

// Runs `_body` in a child process given `_seconds` to end: a wait that never ends (a writer that
// never stops) fails the test instead of holding it until the test runner's timeout.
void EndsWithin(unsigned _seconds, const std::function<void()>& _body) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::alarm(_seconds);
        _body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        ADD_FAILURE() << "did not end within " << _seconds << " s: the writer never stopped";
    else
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed (above), status " << status;
}

// Pause and quit wait until the writer has written what the frame handed over (each case in a
// child process that must end in time).
TEST(StorageWriter, PauseAndQuitReturnOnlyOnceTheWritesAreInTheFile) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> flush;
    };
    const Case cases[] = {
        {"pause", [](Engine& e) { e.SetPaused(true); }},
        {"quit", [](Engine& e) { e.Quit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndsWithin(20, [&] {
            TempDir dir;
            PlayerPrefs::Install(OpenStore(dir, true, 5000));
            {
                Engine engine;
                PlayerPrefs::SetInt("level", 1);
                engine.Step(0.016f);
                auto lock = std::make_unique<WriteLock>(dir);
                PlayerPrefs::SetInt("level", 2);
                engine.Step(0.016f);  // handed to the writer, which waits for the lock
                PlayerPrefs::SetInt("coins", 5);  // not handed yet
                std::thread release([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    lock->Release();
                });
                c.flush(engine);
                EXPECT_EQ(InFile(dir, "level"), "2");
                EXPECT_EQ(InFile(dir, "coins"), "5");
                EXPECT_FALSE(PlayerPrefs::Store().HasPendingWrites());
                release.join();
            }
            PlayerPrefs::Install(std::make_shared<MemorySettingsStore>());
        });
    }
}

// A full disk met by the writer shows in the save state on the main thread, and clears once a
// commit works; the kept writes are written then.
TEST(StorageWriter, TheWritersFailuresReachTheSaveState) {
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "writer thread" : "no writer thread");
        TempDir dir;
        {
            auto s = OpenStore(dir, threaded);
            s->SetInt("level", 2);
            ASSERT_TRUE(s->Commit());
        }
        SqliteStoreOptions options;
        options.writerThread = threaded;
        options.maxPages = std::stoi(RawSql(dir / "settings.db", "PRAGMA page_count"));
        auto s = SqliteSettingsStore::Open(dir.str(), options);
        LogCapture log;
        s->SetString("big", std::string(64 * 1024, 'x'));
        s->SetInt("level", 3);
        s->CommitAsync();
        // The game polls the state each frame; here, until the writer has tried.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (s->saveState() == SaveState::Saving && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(s->saveState(), SaveState::Failing);
        EXPECT_TRUE(s->HasUnsavedWrites());
        EXPECT_TRUE(s->HasPendingWrites());
        EXPECT_NE(s->saveProblem().find("full"), std::string::npos) << s->saveProblem();
        EXPECT_FALSE(s->CommitAsync());  // a retry, still failing
        EXPECT_FALSE(s->Commit());
        EXPECT_EQ(log.Count("saving to"), 1u);

        s->DeleteKey("big");
        EXPECT_TRUE(s->Commit());
        EXPECT_EQ(s->saveState(), SaveState::Saving);
        EXPECT_FALSE(s->HasUnsavedWrites());
        EXPECT_TRUE(s->saveProblem().empty());
        EXPECT_EQ(InFile(dir, "level"), "3");
        EXPECT_EQ(InFile(dir, "big"), "");
    }
}

// Many frames from the main thread while it reads and polls the state: the file ends with the last
// values (and, under ThreadSanitizer, without a race).
TEST(StorageWriter, ManyFramesEndWithTheLastValues) {
    TempDir dir;
    SqliteStoreOptions options;
    options.checkpointPages = 8;
    auto s = SqliteSettingsStore::Open(dir.str(), options);
    std::map<std::string, std::string> expected;
    for (int frame = 1; frame <= 2000; ++frame) {
        s->SetInt("frame", frame);
        const std::string key = "key" + std::to_string(frame % 7);
        s->SetString(key, std::to_string(frame));
        expected[key] = std::to_string(frame);
        if (frame % 500 == 0) {
            s->DeleteKey("key3");
            expected.erase("key3");
        }
        s->CommitAsync();
        EXPECT_EQ(s->GetInt("frame"), frame);
        EXPECT_EQ(s->saveState(), SaveState::Saving);
        (void)s->HasPendingWrites();
        (void)s->checkpointCount();
    }
    s.reset();  // writes what was handed
    auto again = SqliteSettingsStore::Open(dir.str());
    EXPECT_EQ(again->GetInt("frame"), 2000);
    for (int k = 0; k < 7; ++k) {
        const std::string key = "key" + std::to_string(k);
        const auto it = expected.find(key);
        EXPECT_EQ(again->GetString(key), it == expected.end() ? std::nullopt : std::optional(it->second)) << key;
    }
}

// --- a fatal signal ---

void Send(int fd, char c) { ASSERT_EQ(::write(fd, &c, 1), 1); }
char Receive(int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : '\0';
}

// The child: opens the store, waits for the parent to take the write lock, writes a frame, hands it
// over and aborts.
[[noreturn]] void CrashingWriter(const std::string& dir, bool handler, int toParent, int fromParent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    SqliteStoreOptions options;
    options.busyTimeoutMs = 5000;
    options.writerThread = true;
    auto s = SqliteSettingsStore::Open(dir, options);
    if (!s->persistent() || !s->writerThread()) ::_exit(10);
    if (handler && !CrashReports::InstallFatalSignalHandler(dir)) ::_exit(11);
    char c = 'o';
    if (::write(toParent, &c, 1) != 1 || ::read(fromParent, &c, 1) != 1) ::_exit(12);
    s->SetInt("level", 7);
    s->CommitAsync();
    if (::write(toParent, &c, 1) != 1) ::_exit(13);
    std::abort();
}

TEST(StorageWriter, AFatalSignalWaitsForTheWriterToWriteWhatItWasHanded) {
    struct Case {
        const char* name;
        bool handler;
        std::string expected;  // the level in the file afterwards
    };
    const Case cases[] = {
        {"with the fatal-signal handler", true, "7"},
        {"without it the handed frame is lost", false, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            auto s = OpenStore(dir, true);
            s->SetInt("level", 1);
            ASSERT_TRUE(s->Commit());
        }
        int up[2], down[2];
        ASSERT_EQ(::pipe(up), 0);
        ASSERT_EQ(::pipe(down), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) CrashingWriter(dir.str(), c.handler, up[1], down[0]);
        ::close(up[1]);
        ::close(down[0]);
        ASSERT_EQ(Receive(up[0]), 'o');
        {
            WriteLock lock(dir);
            Send(down[1], 'w');
            EXPECT_EQ(Receive(up[0]), 'w');  // handed over; the child aborts now
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "status " << status;
        ::close(up[0]);
        ::close(down[1]);
        EXPECT_EQ(InFile(dir, "level"), c.expected);
        EXPECT_EQ(RawSql(dir / "settings.db", "PRAGMA integrity_check"), "ok");
    }
}

}  // namespace
