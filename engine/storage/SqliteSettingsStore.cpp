#include "engine/storage/SqliteSettingsStore.h"

#include "engine/core/Environment.h"
#include "engine/core/FatalSignalHooks.h"
#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <future>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <mutex>
#if !defined(__EMSCRIPTEN__)
#include <sys/syscall.h>
#endif
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Marks our files, so a foreign SQLite file is recognised ("CAFS").
constexpr std::int32_t kApplicationId = 0x43414653;
constexpr int kSchemaVersion = 1;
// Stored type codes.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;
// The log is folded into the file once it holds this many times the file's pages (and at least
// kMinCheckpointPages), so the files on disk stay a small multiple of the data; options.checkpointPages
// caps it for a large file.
constexpr int kCheckpointDataMultiple = 2;
constexpr int kMinCheckpointPages = 16;
// The page size of a new file (SQLite's default).
constexpr int kPageSize = 4096;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

std::string ErrorText(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    if (!msg || std::strcmp(msg, sqlite3_errstr(rc)) == 0) return sqlite3_errstr(rc);
    return fmt::format("{}: {}", sqlite3_errstr(rc), msg);
}

StmtPtr Prepare(sqlite3* db, const char* sql, int* rc) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return StmtPtr(raw);
}

// Steps a statement that returns no rows and resets it. SQLITE_OK on success, else the error.
int Run(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return (rc == SQLITE_DONE || rc == SQLITE_ROW) ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// What went wrong while opening the file.
enum class OpenFault {
    None,
    BadFile,    // damaged, not a database, or a foreign one: move it aside and start afresh
    Unusable,   // busy, read-only, I/O error: leave the file alone, read what it holds, run in memory
    Newer,      // written in a newer format: leave the file alone, run in memory from defaults
};

struct OpenResult {
    OpenFault fault = OpenFault::None;
    std::string reason;
    // The settings table lets a key hold several rows (its unique key is gone): each save added a
    // row. The newest row of each key (the highest rowid) is its value.
    bool rowsPerKey = false;
    int rc = SQLITE_OK;  // SQLite's answer, when it gave one
    // The file is refused, but the values it holds are sound: they are carried into the new file.
    bool carryValues = false;
    // The file is damaged: what SQLite can still read of it is carried into the new file.
    bool salvage = false;
};

// Reads every value; with rowsPerKey, the newest row of each key only (a table without rowids, or a
// view, has no order of saves: its rows are read as they come, the last of a key winning).
constexpr const char* kSelectValues = "SELECT key, type, value FROM settings";
constexpr const char* kSelectNewestValues =
    "SELECT key, type, value FROM settings WHERE rowid IN (SELECT max(rowid) FROM settings GROUP BY key)";
// What a damaged file still gives: the table read from each end up to the first damaged page.
constexpr const char* kSelectValuesBackwards = "SELECT key, type, value FROM settings ORDER BY key DESC";

// How a read treats a value stored in a form the game does not write (the file is being carried over
// from a table whose column types converted them: "7" or 7.0 for the integer 7).
enum class ValueForm { Exact, Convert };
// How a read reports that it stopped early.
enum class StopReport { Log, Quiet };

// A file: URI for the path, with the given query ("mode=ro", "immutable=1").
std::string FileUri(const std::string& path, std::string_view query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c))
            uri += static_cast<char>(c);
        else
            uri += fmt::format("%{:02X}", c);
    }
    return fmt::format("{}?{}", uri, query);
}

bool PathExists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

OpenResult Classify(sqlite3* db, int rc, const std::string& path, std::string_view during) {
    std::string reason = fmt::format("{} failed: {}", during, ErrorText(db, rc));
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
            return {OpenFault::BadFile, reason, false, rc};
        case SQLITE_CORRUPT: {
            OpenResult r{OpenFault::BadFile, reason, false, rc};
            r.salvage = true;
            return r;
        }
        case SQLITE_CANTOPEN:
            // The folder was checked to be writable, so a file that exists is the one at fault.
            if (PathExists(path)) return {OpenFault::BadFile, reason, false, rc};
            return {OpenFault::Unusable, reason, false, rc};
        default:
            return {OpenFault::Unusable, reason, false, rc};
    }
}

// Whether a file can be created in the folder; on failure, why not.
std::optional<std::string> FolderProblem(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fmt::format("cannot create the folder: {}", ec.message());
    fs::path probe = dir / fmt::format(".settings-probe-{}", static_cast<long>(::getpid()));
    int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fmt::format("cannot write in the folder: {}", ErrnoText(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

// Moves the file and its -wal/-shm aside under a timestamped name; returns the new name of the file.
std::optional<std::string> MoveAside(const std::string& path, std::string* error) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    (void)std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);  // 15 characters: it fits
    const std::string base = path + ".corrupt-" + stamp;
    std::string target = base;
    for (int n = 1; PathExists(target) || PathExists(target + "-wal") || PathExists(target + "-shm"); ++n)
        target = fmt::format("{}-{}", base, n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        *error = ec.message();
        return std::nullopt;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        if (!PathExists(path + suffix)) continue;
        fs::rename(path + suffix, target + suffix, ec);
        if (ec) Log::Warning("stored settings: could not move {}{} aside: {}", path, suffix, ec.message());
    }
    return target;
}

// Whether a log or lock-index file lies beside the file.
bool JournalBeside(const std::string& path) { return PathExists(path + "-wal") || PathExists(path + "-shm"); }

// Whether the -wal or -shm beside the file is something SQLite cannot use as one (a folder, a device).
bool JournalNotAFile(const std::string& path) {
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ec;
        const auto type = fs::symlink_status(path + suffix, ec).type();
        if (!ec && type != fs::file_type::not_found && type != fs::file_type::regular) return true;
    }
    return false;
}

// Moves the file's -wal and -shm aside under a timestamped name, leaving the file itself; returns the
// log's new name.
std::optional<std::string> MoveJournalAside(const std::string& path, std::string* error) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    (void)std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);  // 15 characters: it fits
    std::string tag = std::string(".corrupt-") + stamp;
    for (int n = 1; PathExists(path + "-wal" + tag) || PathExists(path + "-shm" + tag); ++n)
        tag = fmt::format(".corrupt-{}-{}", stamp, n);
    std::string walTarget;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = path + suffix;
        if (!PathExists(from)) continue;
        std::error_code ec;
        fs::rename(from, from + tag, ec);
        if (ec) {
            *error = fmt::format("{}: {}", from, ec.message());
            return std::nullopt;
        }
        if (walTarget.empty()) walTarget = from + tag;
    }
    return walTarget;
}

// A write that changes nothing (a header field rewritten to its own value). Once the log has been
// wholly folded into the file, the next write starts it again from its beginning and syncs its new
// header to disk; making that write here keeps the sync off the commits that follow. Never waits
// for another writer: when one is writing right now, it restarts the log itself.
void RewriteHeaderField(sqlite3* db) {
    if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return;
    int rc = SQLITE_OK;
    std::int64_t version = 0;
    {
        StmtPtr read = Prepare(db, "PRAGMA user_version", &rc);
        if (rc == SQLITE_OK && (rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            version = sqlite3_column_int64(read.get(), 0);
            rc = SQLITE_OK;
        }
    }
    if (rc == SQLITE_OK) rc = Exec(db, fmt::format("PRAGMA user_version={}", version).c_str());
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
}

// The log length, in pages, at which a file of `dbPages` pages is folded in.
int CheckpointThreshold(std::int64_t dbPages, int cap) {
    const std::int64_t wanted = std::max<std::int64_t>(kMinCheckpointPages, dbPages * kCheckpointDataMultiple);
    return static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(wanted, cap)));
}

// The size, in bytes, a restarted log is cut back to: what it holds when it is folded in.
std::int64_t JournalBytes(int thresholdPages) {
    constexpr int kWalHeader = 32, kFrameHeader = 24;
    return kWalHeader + static_cast<std::int64_t>(thresholdPages + 2) * (kPageSize + kFrameHeader);
}

std::int64_t PageCount(sqlite3* db) {
    int rc = SQLITE_OK;
    StmtPtr s = Prepare(db, "PRAGMA page_count", &rc);
    if (rc != SQLITE_OK || sqlite3_step(s.get()) != SQLITE_ROW) return 0;
    return sqlite3_column_int64(s.get(), 0);
}

// Folds the write-ahead log into the file on its own thread and connection, when asked.
class Checkpointer {
public:
    // After each checkpoint, sets `threshold` (read by the committing thread) from the file's size.
    Checkpointer(std::string path, std::atomic<int>* threshold, int cap)
        : path_(std::move(path)), threshold_(threshold), cap_(cap) {
        thread_ = std::thread([this] { Loop(); });
    }
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Called on the committing thread after each commit with the log's length.
    void Committed(int logPages, int threshold) {
        latestLogPages_.store(logPages, std::memory_order_relaxed);
        if (logPages >= threshold) Request();
    }

    // Holds the mutex only to set the flag.
    void Request() {
        if (requested_.load(std::memory_order_relaxed)) return;
        {
            std::lock_guard lock(mutex_);
            requested_.store(true, std::memory_order_relaxed);
        }
        wake_.notify_one();
    }

    std::uint64_t count() const { return count_.load(std::memory_order_relaxed); }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || requested_.load(std::memory_order_relaxed); });
            if (stop_) break;
            // Cleared before the run: a commit during it asks for another run.
            requested_.store(false, std::memory_order_relaxed);
            lock.unlock();
            const bool complete = RunOnce();
            lock.lock();
            // Another process reading an old snapshot can keep a checkpoint from finishing; do not spin
            // on a log that stays long because of it.
            if (!complete) wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; });
        }
        db_.reset();
    }

    // Returns whether the whole log was folded in.
    bool RunOnce() {
        if (!db_) {
            sqlite3* raw = nullptr;
            int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
            db_.reset(raw);
            if (rc != SQLITE_OK) {
                ReportOnce(rc, "opening the checkpoint connection");
                db_.reset();
                return false;
            }
            sqlite3_wal_autocheckpoint(db_.get(), 0);
            sqlite3_busy_timeout(db_.get(), 0);  // never waits for the game's commits
            // A connection finds the log only once it has read the file; until then checkpoints do nothing.
            if ((rc = Exec(db_.get(), "PRAGMA user_version")) != SQLITE_OK) {
                ReportOnce(rc, "first read of the checkpoint connection");
                db_.reset();
                return false;
            }
        }
        // The log restarts from its beginning only when a write finds it wholly folded in, so pass
        // again while the game's commits keep adding to it.
        bool complete = false;
        for (int pass = 0; pass < 4 && !complete; ++pass) {
            int logPages = 0, done = 0;
            int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &done);
            if (rc != SQLITE_OK) {
                if (rc != SQLITE_BUSY) ReportOnce(rc, "checkpoint");
                break;
            }
            if (done != logPages) break;  // a reader of an older snapshot holds the rest back
            complete = logPages >= latestLogPages_.load(std::memory_order_relaxed);
        }
        if (complete) {
            // The data may have grown: the log may grow with it, and a restart cuts it back to that.
            const int threshold = CheckpointThreshold(PageCount(db_.get()), cap_);
            threshold_->store(threshold, std::memory_order_relaxed);
            Exec(db_.get(), fmt::format("PRAGMA journal_size_limit={}", JournalBytes(threshold)).c_str());
            RestartLog();
        }
        count_.fetch_add(1, std::memory_order_relaxed);
        return complete;
    }

    // Once the log is wholly folded in, restarts it here, so the game's commits do not sync.
    void RestartLog() { RewriteHeaderField(db_.get()); }

    void ReportOnce(int rc, std::string_view what) {
        if (reported_) return;
        reported_ = true;
        Log::Warning("stored settings: background {} of {} failed ({}); the log grows until the next close",
                     what, path_, ErrorText(db_.get(), rc));
    }

    std::string path_;
    std::atomic<int>* threshold_;
    int cap_;
    DbPtr db_;  // used on the checkpoint thread only
    bool reported_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> requested_{false};
    std::atomic<int> latestLogPages_{0};  // the log's length after the game's last commit
    std::atomic<std::uint64_t> count_{0};
    std::thread thread_;
};

// What the fatal-signal hook reads of each writer thread: lock-free atomics only, in slots that are
// never freed, so the hook never touches a store (which may be going away).
struct WriterProgress {
    std::atomic<bool> used{false};
    std::atomic<long> thread{0};            // the writer's thread id
    std::atomic<std::uint64_t> handed{0};   // batches handed to it
    std::atomic<std::uint64_t> written{0};  // the newest handed batch a commit attempt has covered
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<long>::is_always_lock_free);
constexpr int kProgressSlots = 16;
WriterProgress g_progress[kProgressSlots];
// How often a writer with work coming looks for more, and after how many looks finding none it
// waits to be woken instead.
constexpr std::chrono::microseconds kWriterPoll{1000};
constexpr int kWriterPollsBeforeSleep = 250;
// How long the fatal-signal hook waits, in all, for the writers to finish what they were handed.
constexpr long kFatalFlushMs = 1000;

// The kernel's id of the calling thread (async-signal-safe). A build without threads has one.
long CurrentThreadId() {
#if defined(__EMSCRIPTEN__)
    return 1;
#else
    return static_cast<long>(::syscall(SYS_gettid));
#endif
}

// Runs in the fatal-signal handler: the writer threads are healthy and commit what they were handed
// before the signal; this only waits (polling atomics, nanosleep) until they have, for at most
// kFatalFlushMs. It moves nothing itself: the writes of the frame in progress, not yet handed over,
// would need allocation and locks. A signal taken by a writer itself does not wait for it.
void FlushWritersOnFatalSignal() noexcept {
    const long self = CurrentThreadId();
    long waitedMs = 0;
    for (auto& slot : g_progress) {
        if (!slot.used.load() || slot.thread.load() == self) continue;
        const std::uint64_t target = slot.handed.load();
        while (slot.used.load() && slot.written.load() < target && waitedMs < kFatalFlushMs) {
            timespec step{0, 1000000};
            ::nanosleep(&step, nullptr);
            ++waitedMs;
        }
    }
}

WriterProgress* ClaimProgressSlot() {
    static const bool hooked = AddFatalSignalHook(&FlushWritersOnFatalSignal);
    if (!hooked) Log::Warning("stored settings: no room for the fatal-signal hook; a crash may lose the last frames");
    for (auto& slot : g_progress) {
        bool expected = false;
        if (slot.used.compare_exchange_strong(expected, true)) {
            slot.handed.store(0);
            slot.written.store(0);
            return &slot;
        }
    }
    return nullptr;
}

}  // namespace

bool SettingsWriterThreadDefault() {
#if defined(CAFE_SETTINGS_THREAD) && !CAFE_SETTINGS_THREAD
    return ThreadSwitch("CAFE_SETTINGS_THREAD", false);  // built without the writer thread
#else
    return ThreadSwitch("CAFE_SETTINGS_THREAD", true);
#endif
}

struct SqliteSettingsStore::Impl {
    SqliteStoreOptions options;
    std::string path;
    DbPtr db;  // null: running in memory only
    StmtPtr begin, commit, rollback, upsert, remove, removeAll;
    bool failing = false;  // the last commit failed and was logged (the committing thread's own)
    std::string lastError;  // why the last commit failed (under `mutex`)
    std::string memoryOnlyReason;  // why the file is not written this session (db is null)
    bool verified = false;  // the open connection's file is known to be ours: closing may fold its log in
    bool wroteInMemory = false;  // writes were committed to memory only
    // The log length, in pages, past which the checkpoint thread is asked to fold it in.
    std::atomic<int> checkpointPages{kMinCheckpointPages};
    std::mutex checkpointerMutex;  // held to create the checkpointer, and to read it off the writer thread
    std::unique_ptr<Checkpointer> checkpointer;  // stops before the connection closes

    // --- the writer thread (options.writerThread): once it runs, only it uses `db` ---
    std::mutex mutex;  // never held across an SQLite call
    std::condition_variable wake;      // to the writer: a batch was handed over, a retry, stop
    std::condition_variable finished;  // from the writer: a commit attempt finished
    SettingsBatch queued;              // handed over and not yet taken by the writer
    bool poke = false;
    bool stop = false;
    std::uint64_t handedGen = 0;   // batches handed over so far
    std::uint64_t writtenGen = 0;  // the newest handed batch a commit attempt has covered
    bool lastAttemptOk = true;
    bool holdsFailed = false;      // the writer keeps a batch whose commit failed, for the next attempt
    std::uint64_t lateHandovers = 0;  // batches handed over while an earlier one was not yet written
    std::uint64_t handoverWaits = 0;  // of those, the frames in which the main thread waited for the writer
    bool writerBusy = false;   // the writer is writing a batch (it took the connection)
    // The writer waits for work without a time limit (after a while without any) and must be woken;
    // while work keeps coming it looks for more every kWriterPoll instead, so a handover never wakes
    // it (a wake-up would let it take the processor from the main thread in the middle of a frame).
    bool writerSleeping = true;
    bool mainWriting = false;  // the main thread is writing a batch it took back (it took the connection)
    std::atomic<bool> failingNow{false};   // saveState(): the last commit attempt failed
    std::atomic<bool> outstanding{false};  // a handed batch is not durable yet
    WriterProgress* progress = nullptr;
    std::thread writer;

    bool threaded() const { return writer.joinable(); }
    void StartWriter();
    void StopWriter();
    void WriterLoop();
    // Hands the overlay's pending changes to the writer; returns the batch's number. When the writer
    // is still on the previous batch, first waits for it unless the caller waits for this one anyway.
    std::uint64_t Hand(SettingsOverlay& overlay, bool callerWaits);
    // Takes back the batch handed to the writer and not yet taken, and writes it here with the
    // overlay's pending changes; `lock` (on `mutex`) is held on entry and on return.
    std::uint64_t WriteHere(std::unique_lock<std::mutex>& lock, SettingsOverlay& overlay);
    // Writes one batch in one transaction; on failure rolls back and says why. A disk too full for it
    // first gets back the room of the store's own log, and the batch is tried once more.
    bool WriteBatch(bool clearAll, const SettingsOverlay::ChangeMap& changes, std::string* error);
    // One attempt: SQLITE_OK, or the error after rolling back.
    int WriteOnce(bool clearAll, const SettingsOverlay::ChangeMap& changes, std::string* error);
    // Logs the first failure of a run and the recovery, and publishes the save state.
    void Attempted(bool ok, const std::string& error);

    OpenResult TryOpen();
    void UpdateCheckpointPages(sqlite3* conn) {
        checkpointPages.store(CheckpointThreshold(PageCount(conn), options.checkpointPages), std::memory_order_relaxed);
    }
    std::int64_t JournalSizeLimit() const { return JournalBytes(checkpointPages.load(std::memory_order_relaxed)); }
    // On a full disk, gives back the room the store's own log takes (folds it in and truncates it);
    // whether it did.
    bool FreeLogSpace();
    // The checks that only read: the file is undamaged and is one of ours.
    OpenResult CheckReadable(sqlite3* conn);
    OpenResult CheckSchema(sqlite3* conn, bool create);
    SettingsOverlay::ValueMap LoadValues(sqlite3* conn, const char* sql, ValueForm form = ValueForm::Exact,
                                         StopReport report = StopReport::Log);
    // The values of a refused file worth carrying into the new one (see OpenResult).
    SettingsOverlay::ValueMap CarryValues(sqlite3* conn, const OpenResult& why);
    // Whether the file alone, without its -wal and -shm, is a sound settings file.
    bool MainFileAloneIsOurs();
    // Reads what the file holds without writing anything (the session then runs in memory); on
    // failure, why not.
    std::optional<SettingsOverlay::ValueMap> ReadOnly(std::string* why);
    void Close();
    static int OnWalCommit(void* self, sqlite3*, const char*, int pages);
    // Waits for another writer in short steps (the checkpoint thread holds the lock for well under a
    // millisecond), up to options.busyTimeoutMs.
    static int OnBusy(void* self, int count);
    std::chrono::steady_clock::time_point busySince;
};

int SqliteSettingsStore::Impl::OnBusy(void* self, int count) {
    auto* impl = static_cast<Impl*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) impl->busySince = now;
    if (now - impl->busySince >= std::chrono::milliseconds(impl->options.busyTimeoutMs)) return 0;
    std::this_thread::sleep_for(count < 20 ? std::chrono::microseconds(50) : std::chrono::microseconds(1000));
    return 1;
}

// Looks at the file's first bytes without SQLite, which could otherwise change or delete what
// lies beside a file that is not a database (its -wal) before we moved it aside.
static std::optional<std::string> HeaderProblem(const std::string& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);  // a link is never followed out of the folder
    if (ec || status.type() == fs::file_type::not_found) return std::nullopt;  // a new file
    if (status.type() != fs::file_type::regular) return "not a regular file";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fmt::format("cannot be read: {}", ErrnoText(errno));
    char header[16] = {};
    const ssize_t n = ::read(fd, header, sizeof header);
    ::close(fd);
    if (n == 0) return std::nullopt;  // an empty file is an empty database
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, kMagic, sizeof header) != 0)
        return "not an SQLite file";
    return std::nullopt;
}

// Whether this build's SQLite reads files in WAL mode (the browser's is built without the log).
static bool WalBuilt() { return sqlite3_compileoption_used("OMIT_WAL") == 0; }

// A file written in WAL mode (by the desktop build), for a build without the log: its header is
// set to the rollback journal's versions (bytes 18 and 19: 2 in WAL mode, 1 without), which is all
// that tells the two apart once the log is folded in. A log lying beside it cannot be read here: it
// is moved aside first. Returns what was done, or nothing when the file is not in WAL mode.
static std::optional<std::string> ConvertFromWal(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    unsigned char versions[2] = {};
    std::optional<std::string> done;
    if (::pread(fd, versions, sizeof versions, 18) == 2 && versions[0] == 2 && versions[1] == 2) {
        std::string note = "converted it from the desktop's write-ahead log to a rollback journal";
        if (PathExists(path + "-wal")) {
            std::string error;
            if (auto moved = MoveJournalAside(path, &error))
                note += fmt::format(" (its log, which this build cannot read, moved aside to {})", *moved);
        }
        static constexpr unsigned char kRollback[2] = {1, 1};
        if (::pwrite(fd, kRollback, sizeof kRollback, 18) == 2 && ::fsync(fd) == 0) done = std::move(note);
    }
    ::close(fd);
    return done;
}

OpenResult SqliteSettingsStore::Impl::TryOpen() {
    if (auto problem = HeaderProblem(path)) return {OpenFault::BadFile, *problem};
    if (!WalBuilt()) {
        if (auto converted = ConvertFromWal(path)) Log::Warning("stored settings: {}: {}", path, *converted);
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) return Classify(db.get(), rc, path, "opening");
    sqlite3_extended_result_codes(db.get(), 1);
    // SQLite opens a file it may not write read-only, and every commit would fail: the session reads
    // it and runs in memory instead.
    if (sqlite3_db_readonly(db.get(), "main") == 1)
        return {OpenFault::Unusable, "the file is read-only", false, SQLITE_READONLY};
    sqlite3_busy_handler(db.get(), &Impl::OnBusy, this);
    // Until the file is known to be ours, closing must not fold or delete its log.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    if (options.maxPages > 0) Exec(db.get(), fmt::format("PRAGMA max_page_count={}", options.maxPages).c_str());

    // Read-only checks first, so a file that is not ours is moved aside as it was found.
    OpenResult schema = CheckReadable(db.get());
    if (schema.fault != OpenFault::None) return schema;

    // Two processes switching a new file at once would each wait for the other, so SQLite answers
    // "busy" at once instead of waiting: retry for the busy timeout.
    const auto switchDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.busyTimeoutMs);
    while (options.writeAheadLog) {
        StmtPtr mode = Prepare(db.get(), "PRAGMA journal_mode=WAL", &rc);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(mode.get());
            if (rc == SQLITE_ROW) {
                const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
                if (!m || std::strcmp(m, "wal") != 0)
                    Log::Warning("stored settings: {} cannot use a write-ahead log (journal mode {}); commits are slower",
                                 path, m ? m : "?");
                rc = SQLITE_OK;
            }
        }
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= switchDeadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (rc != SQLITE_OK) return Classify(db.get(), rc, path, "switching to the write-ahead log");
    if ((rc = Exec(db.get(), "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return Classify(db.get(), rc, path, "setup");
    schema = CheckSchema(db.get(), true);
    if (schema.fault != OpenFault::None) return schema;
    UpdateCheckpointPages(db.get());
    // A restarted log is cut back to the length at which it is folded in.
    Exec(db.get(), fmt::format("PRAGMA journal_size_limit={}", JournalSizeLimit()).c_str());
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    struct {
        StmtPtr* stmt;
        const char* sql;
    } statements[] = {
        {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
        {&upsert, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)"},
        {&remove, "DELETE FROM settings WHERE key = ?1"},
        {&removeAll, "DELETE FROM settings"},
    };
    for (auto& st : statements) {
        *st.stmt = Prepare(db.get(), st.sql, &rc);
        if (rc != SQLITE_OK) return Classify(db.get(), rc, path, "preparing");
    }
    // Commits report the log size here instead of checkpointing on the committing thread.
    sqlite3_wal_autocheckpoint(db.get(), 0);
    sqlite3_wal_hook(db.get(), &Impl::OnWalCommit, this);
    verified = true;
    return {};
}

OpenResult SqliteSettingsStore::Impl::CheckReadable(sqlite3* conn) {
    int rc = SQLITE_OK;
    {
        StmtPtr check = Prepare(conn, "PRAGMA quick_check", &rc);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check.get());
            if (rc == SQLITE_ROW) {
                const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
                if (!m || std::strcmp(m, "ok") != 0) {
                    OpenResult r{OpenFault::BadFile, fmt::format("damaged: {}", m ? m : "?")};
                    r.salvage = true;
                    return r;
                }
                rc = SQLITE_OK;
            }
        }
        if (rc != SQLITE_OK) return Classify(conn, rc, path, "checking the file");
    }
    return CheckSchema(conn, false);
}

// Why the file's settings table is not the one the game writes, or nothing when it is: a table (not
// a view) with exactly the columns key TEXT, type INTEGER and value (declared without a type, so
// SQLite keeps each value as written), whose rows are keyed on key alone, compared byte for byte.
static std::optional<std::string> SchemaMismatch(sqlite3* conn) {
    int rc = SQLITE_OK;
    auto text = [](sqlite3_stmt* s, int column) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        std::string out(t ? t : "");
        for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    {
        StmtPtr kind = Prepare(conn, "SELECT type FROM sqlite_schema WHERE name = 'settings' COLLATE NOCASE", &rc);
        if (rc != SQLITE_OK) return fmt::format("its schema cannot be read: {}", ErrorText(conn, rc));
        if (sqlite3_step(kind.get()) != SQLITE_ROW) return std::string("it has no settings table");
        if (const std::string k = text(kind.get(), 0); k != "table") return fmt::format("its settings are a {}", k);
    }
    {
        struct Column {
            const char* name;
            std::initializer_list<const char*> types;
            bool key;
        };
        static const Column kColumns[] = {{"key", {"text"}, true}, {"type", {"integer"}, false},
                                          {"value", {"", "blob"}, false}};
        StmtPtr columns = Prepare(conn, "SELECT name, type, pk, hidden FROM pragma_table_xinfo('settings') ORDER BY cid", &rc);
        if (rc != SQLITE_OK) return fmt::format("its settings table cannot be read: {}", ErrorText(conn, rc));
        size_t n = 0;
        while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
            const std::string name = text(columns.get(), 0), type = text(columns.get(), 1);
            const bool inKey = sqlite3_column_int(columns.get(), 2) != 0;
            if (n >= std::size(kColumns) || sqlite3_column_int(columns.get(), 3) != 0 || name != kColumns[n].name)
                return fmt::format("its settings table has other columns than key, type and value (\"{}\")", name);
            bool typeOk = false;
            for (const char* t : kColumns[n].types) typeOk = typeOk || type == t;
            if (!typeOk) return fmt::format("its settings table declares the {} column as {}", name, type.empty() ? "untyped" : type);
            if (inKey != kColumns[n].key) return std::string("its settings table is not keyed on the key alone");
            ++n;
        }
        if (rc != SQLITE_DONE) return fmt::format("its settings table cannot be read: {}", ErrorText(conn, rc));
        if (n != std::size(kColumns)) return std::string("its settings table lacks a column");
    }
    // The key must be unique on its own, everywhere (not a partial index), in binary order.
    std::int64_t uniqueKeys = 0;
    {
        StmtPtr keys = Prepare(conn,
                               "SELECT count(*) FROM pragma_index_list('settings') AS l WHERE l.\"unique\" AND NOT l.partial "
                               "AND (SELECT count(*) FROM pragma_index_xinfo(l.name) WHERE key) = 1 "
                               "AND (SELECT name FROM pragma_index_xinfo(l.name) WHERE key) = 'key' COLLATE NOCASE "
                               "AND (SELECT coll FROM pragma_index_xinfo(l.name) WHERE key) = 'BINARY' COLLATE NOCASE",
                               &rc);
        if (rc != SQLITE_OK || sqlite3_step(keys.get()) != SQLITE_ROW)
            return fmt::format("its settings table's keys cannot be read: {}", ErrorText(conn, rc));
        uniqueKeys = sqlite3_column_int64(keys.get(), 0);
    }
    if (uniqueKeys == 0) return std::string("the settings table has lost its unique key");
    return std::nullopt;
}

// Checks that an existing file is ours; with `create`, also makes the table in a new file. One
// transaction, so two processes opening a new folder together do not both create it.
OpenResult SqliteSettingsStore::Impl::CheckSchema(sqlite3* conn, bool create) {
    int rc = Exec(conn, create ? "BEGIN IMMEDIATE" : "BEGIN");
    if (rc != SQLITE_OK) return Classify(conn, rc, path, "starting");
    auto fail = [&](OpenResult r) {
        Exec(conn, "ROLLBACK");
        return r;
    };
    auto readInt = [&](const char* sql, std::int64_t* out) {
        int rcRead = SQLITE_OK;
        StmtPtr s = Prepare(conn, sql, &rcRead);
        if (rcRead != SQLITE_OK) return rcRead;
        rcRead = sqlite3_step(s.get());
        if (rcRead != SQLITE_ROW) return rcRead == SQLITE_DONE ? SQLITE_CORRUPT : rcRead;
        *out = sqlite3_column_int64(s.get(), 0);
        return SQLITE_OK;
    };
    std::int64_t objects = 0, appId = 0, version = 0;
    if ((rc = readInt("SELECT count(*) FROM sqlite_schema", &objects)) != SQLITE_OK ||
        (rc = readInt("PRAGMA application_id", &appId)) != SQLITE_OK ||
        (rc = readInt("PRAGMA user_version", &version)) != SQLITE_OK)
        return fail(Classify(conn, rc, path, "reading the schema"));

    if (objects == 0 && appId == 0) {
        if (!create) return fail(OpenResult{});  // a new file: nothing to check yet
        const std::string sql = fmt::format(
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA application_id={}; PRAGMA user_version={};",
            kApplicationId, kSchemaVersion);
        if ((rc = Exec(conn, sql.c_str())) != SQLITE_OK)
            return fail(Classify(conn, rc, path, "creating the table"));
    } else if (appId != kApplicationId) {
        return fail({OpenFault::BadFile, fmt::format("not a settings file ({} schema objects, application id {:#x})",
                                                     objects, appId)});
    } else if (version > kSchemaVersion) {
        return fail({OpenFault::Newer,
                     fmt::format("written by a newer version of the game (format {}, this one reads {})", version,
                                 kSchemaVersion)});
    } else {
        if (auto mismatch = SchemaMismatch(conn)) {
            // Saves into such a table would not read back as written (a value column that converts
            // what is stored, a key that is not unique): the file is replaced, its values carried.
            OpenResult r{OpenFault::BadFile, *mismatch};
            r.rowsPerKey = r.carryValues = true;
            return fail(r);
        }
        // A trigger (never in a file of ours) could change or undo what a save writes.
        std::int64_t triggers = 0;
        rc = readInt("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'", &triggers);
        if (rc != SQLITE_OK) return fail(Classify(conn, rc, path, "reading the schema"));
        if (triggers > 0) {
            OpenResult r{OpenFault::BadFile, "it holds triggers"};
            r.carryValues = true;
            return fail(r);
        }
    }
    if ((rc = Exec(conn, "COMMIT")) != SQLITE_OK) return fail(Classify(conn, rc, path, "finishing the schema"));
    return {};
}

bool SqliteSettingsStore::Impl::MainFileAloneIsOurs() {
    if (HeaderProblem(path)) return false;
    sqlite3* raw = nullptr;
    // An unchanging file: SQLite reads it without locks and without looking for its log.
    const std::string uri = FileUri(path, "immutable=1");
    const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    DbPtr alone(raw);
    return rc == SQLITE_OK && CheckReadable(alone.get()).fault == OpenFault::None;
}

std::optional<SettingsOverlay::ValueMap> SqliteSettingsStore::Impl::ReadOnly(std::string* why) {
    if (!PathExists(path)) return SettingsOverlay::ValueMap{};  // nothing stored yet
    if (auto problem = HeaderProblem(path)) {
        *why = *problem;
        return std::nullopt;
    }
    // Through the normal locks first (a read sees the log's commits, and never a half-made one); in a
    // folder where the lock index cannot be made, the file alone as it lies.
    std::string firstWhy;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* raw = nullptr;
        const std::string uri = FileUri(path, query);
        int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        DbPtr conn(raw);
        OpenResult check;
        if (rc != SQLITE_OK) {
            check = Classify(conn.get(), rc, path, "opening to read");
        } else {
            sqlite3_extended_result_codes(conn.get(), 1);
            sqlite3_busy_timeout(conn.get(), options.busyTimeoutMs);
            check = CheckReadable(conn.get());
        }
        if (check.fault == OpenFault::None) return LoadValues(conn.get(), kSelectValues);
        if (check.carryValues || check.salvage) return CarryValues(conn.get(), check);
        if (firstWhy.empty()) firstWhy = check.reason;
        // A damaged, foreign or newer file reads no better alone; a file another process holds locked
        // could be caught half-written. What is left is a folder where the lock index cannot be made.
        const int primary = check.rc & 0xff;
        if (check.fault == OpenFault::Newer || primary == SQLITE_BUSY || primary == SQLITE_LOCKED ||
            (check.fault == OpenFault::BadFile && primary != SQLITE_CANTOPEN))
            break;
    }
    *why = firstWhy;
    return std::nullopt;
}

namespace {

// An integer stored beyond the 32 bits the game reads: the nearest one it can.
std::int32_t Saturated(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The whole text as a number, or nothing.
std::optional<std::int64_t> IntegerText(const char* t) {
    if (!t || !*t) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t, &end, 10);
    if (*end != '\0') return std::nullopt;
    return errno == ERANGE ? (v < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max())
                           : static_cast<std::int64_t>(v);
}

std::optional<double> RealText(const char* t) {
    if (!t || !*t) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t, &end);
    if (*end != '\0') return std::nullopt;
    return v;
}

// A stored value as the game reads it, or nothing when it cannot be read as its type.
std::optional<SettingValue> ReadValue(sqlite3_stmt* s, ValueForm form) {
    const int type = sqlite3_column_int(s, 1);
    const int storage = sqlite3_column_type(s, 2);
    const bool convert = form == ValueForm::Convert;
    const auto* text = storage == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(s, 2)) : nullptr;
    if (type == kTypeInt) {
        if (storage == SQLITE_INTEGER) return Saturated(sqlite3_column_int64(s, 2));
        if (!convert) return std::nullopt;
        if (storage == SQLITE_FLOAT) {
            const double v = sqlite3_column_double(s, 2);
            if (std::isfinite(v) && v == std::trunc(v)) return Saturated(static_cast<std::int64_t>(std::clamp(v, -9e18, 9e18)));
        } else if (auto v = IntegerText(text)) {
            return Saturated(*v);
        }
        return std::nullopt;
    }
    if (type == kTypeFloat) {
        std::optional<double> v;
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) v = sqlite3_column_double(s, 2);
        else if (convert) v = RealText(text);
        if (!v || std::isnan(*v)) return std::nullopt;
        // Infinities are the game's own values; a finite number beyond a float is the largest one.
        constexpr double kMax = std::numeric_limits<float>::max();
        return static_cast<float>(std::isinf(*v) ? *v : std::clamp(*v, -kMax, kMax));
    }
    if (type == kTypeString) {
        if (storage == SQLITE_TEXT || (convert && storage == SQLITE_INTEGER)) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        }
    }
    return std::nullopt;
}

}  // namespace

SettingsOverlay::ValueMap SqliteSettingsStore::Impl::LoadValues(sqlite3* conn, const char* sql, ValueForm form,
                                                                StopReport report) {
    SettingsOverlay::ValueMap values;
    int rc = SQLITE_OK;
    StmtPtr s = Prepare(conn, sql, &rc);
    int skipped = 0;
    std::string firstSkipped;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(s.get())) != SQLITE_ROW) break;
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), 0)));
        if (auto value = ReadValue(s.get(), form)) {
            values.insert_or_assign(std::move(key), std::move(*value));
        } else if (skipped++ == 0) {
            firstSkipped = std::move(key);
        }
    }
    if (report == StopReport::Quiet) return values;
    if (rc != SQLITE_DONE)
        Log::Error("stored settings: reading {} stopped early ({}); the settings not read start at their defaults",
                   path, ErrorText(conn, rc));
    if (skipped > 0)
        Log::Warning("stored settings: {} stored value(s) in {} have a type this game cannot read (first: \"{}\"); "
                     "they read as absent and stay in the file until written",
                     skipped, path, firstSkipped);
    return values;
}

SettingsOverlay::ValueMap SqliteSettingsStore::Impl::CarryValues(sqlite3* conn, const OpenResult& why) {
    if (why.salvage) {
        // A damaged page stops a scan: read up to it from the front, and from the back.
        SettingsOverlay::ValueMap values = LoadValues(conn, kSelectValues, ValueForm::Convert, StopReport::Quiet);
        values.merge(LoadValues(conn, kSelectValuesBackwards, ValueForm::Convert, StopReport::Quiet));
        return values;
    }
    if (why.rowsPerKey) {
        // Only a table with rowids knows which row of a key was saved last (a view's rowids are null).
        int rc = SQLITE_OK;
        StmtPtr kind = Prepare(
            conn, "SELECT count(*) FROM pragma_table_list WHERE schema = 'main' AND name = 'settings' AND type = 'table' AND NOT wr",
            &rc);
        if (rc == SQLITE_OK && sqlite3_step(kind.get()) == SQLITE_ROW && sqlite3_column_int(kind.get(), 0) == 1)
            return LoadValues(conn, kSelectNewestValues, ValueForm::Convert, StopReport::Quiet);
    }
    return LoadValues(conn, kSelectValues, ValueForm::Convert, StopReport::Quiet);
}

int SqliteSettingsStore::Impl::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
    auto* impl = static_cast<Impl*>(self);
    const int threshold = impl->checkpointPages.load(std::memory_order_relaxed);
    if (!impl->checkpointer && pages >= threshold) {
        std::lock_guard lock(impl->checkpointerMutex);
        impl->checkpointer =
            std::make_unique<Checkpointer>(impl->path, &impl->checkpointPages, impl->options.checkpointPages);
    }
    if (impl->checkpointer) impl->checkpointer->Committed(pages, threshold);
    return SQLITE_OK;
}

void SqliteSettingsStore::Impl::StartWriter() {
    // The first commits would otherwise pay for the log: fold in what a killed session left (never
    // waiting for another process's readers) and start the log afresh, syncing its header now, at
    // start-up, rather than in the first frames.
    int logPages = 0, done = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &done);
    if (rc == SQLITE_OK && done == logPages) RewriteHeaderField(db.get());
    progress = ClaimProgressSlot();
    std::promise<long> id;
    auto started = id.get_future();
    writer = std::thread([this, &id] {
        id.set_value(CurrentThreadId());
        WriterLoop();
    });
    const long tid = started.get();
    if (progress) progress->thread.store(tid);
}

void SqliteSettingsStore::Impl::StopWriter() {
    if (!writer.joinable()) return;
    {
        std::lock_guard lock(mutex);
        stop = true;
        poke = true;
    }
    wake.notify_one();
    writer.join();
    if (progress) progress->used.store(false);
    progress = nullptr;
}

std::uint64_t SqliteSettingsStore::Impl::Hand(SettingsOverlay& overlay, bool callerWaits) {
    std::uint64_t gen;
    bool wakeNow = false;
    {
        // The lock is never held across an SQLite call by the writer, so taking it is a short wait
        // at worst.
        std::unique_lock lock(mutex);
        if (writtenGen != handedGen) {
            // The writer has not finished the previous batch: handing this one over now could leave
            // two frames undurable at once, and a kill may lose only the last.
            ++lateHandovers;
            if (!callerWaits) {
                // Not taken yet (the writer has not run since it was woken, as on a starved
                // processor): the main thread takes it back and writes it with this frame's changes,
                // as a build without the writer does, rather than wait for the writer to be run.
                if (!writerBusy && !holdsFailed && !stop) return WriteHere(lock, overlay);
                // The writer is in the middle of it: wait for that batch (the rare frame after a slow
                // commit: a disk sync, a lock held by another process).
                ++handoverWaits;
                finished.wait(lock, [this] { return writtenGen == handedGen || stop; });
            }
        }
        queued.Absorb(overlay.TakePending());
        gen = ++handedGen;
        poke = true;
        outstanding.store(true, std::memory_order_relaxed);
        if (progress) progress->handed.store(gen);
        wakeNow = callerWaits || writerSleeping;
    }
    if (wakeNow) wake.notify_one();
    return gen;
}

std::uint64_t SqliteSettingsStore::Impl::WriteHere(std::unique_lock<std::mutex>& lock, SettingsOverlay& overlay) {
    SettingsBatch batch = std::move(queued);
    queued = SettingsBatch{};
    batch.Absorb(overlay.TakePending());
    const std::uint64_t gen = ++handedGen;
    mainWriting = true;  // the writer leaves the connection alone until it is cleared
    lock.unlock();
    std::string error;
    const bool ok = WriteBatch(batch.clearAll, batch.changes, &error);
    Attempted(ok, error);
    lock.lock();
    mainWriting = false;
    if (ok) {
        writtenGen = gen;
        lastAttemptOk = true;
        outstanding.store(false, std::memory_order_relaxed);
        if (progress) progress->written.store(gen);
    } else {
        // The writer keeps it and tries again, as with a batch of its own that failed.
        queued = std::move(batch);
        poke = true;
        outstanding.store(true, std::memory_order_relaxed);
    }
    if (progress) progress->handed.store(gen);
    if (!ok && writerSleeping) wake.notify_one();
    finished.notify_all();
    return gen;
}

void SqliteSettingsStore::Impl::WriterLoop() {
    SettingsBatch batch;  // what is being written; kept after a failed commit and retried
    std::unique_lock lock(mutex);
    int idlePolls = 0;
    const auto ready = [this] { return (poke || stop) && !mainWriting; };
    while (true) {
        if (writerSleeping) {
            wake.wait(lock, ready);
        } else if (!wake.wait_for(lock, kWriterPoll, ready)) {
            if (++idlePolls >= kWriterPollsBeforeSleep) writerSleeping = true;
            continue;
        }
        idlePolls = 0;
        writerSleeping = false;
        if (options.writerWoken) {
            lock.unlock();
            options.writerWoken();
            lock.lock();
            if (mainWriting || !(poke || stop)) continue;
        }
        poke = false;
        const bool stopping = stop;
        batch.Absorb(std::move(queued));
        queued = SettingsBatch{};
        const std::uint64_t gen = handedGen;
        bool ok = true;
        if (!batch.empty()) {
            writerBusy = true;
            lock.unlock();
            std::string error;
            ok = WriteBatch(batch.clearAll, batch.changes, &error);
            Attempted(ok, error);
            if (ok) batch = SettingsBatch{};  // frees the keys here, off the main thread
            lock.lock();
            writerBusy = false;
        }
        writtenGen = gen;
        lastAttemptOk = ok;
        holdsFailed = !ok;
        outstanding.store(!ok || handedGen != gen, std::memory_order_relaxed);
        if (progress) progress->written.store(gen);
        finished.notify_all();
        // At stop: whatever was handed meanwhile is written too; a failing disk is not waited for.
        if (stopping && (!ok || handedGen == gen)) break;
    }
}

int SqliteSettingsStore::Impl::WriteOnce(bool clearAll, const SettingsOverlay::ChangeMap& changes,
                                         std::string* error) {
    sqlite3* conn = db.get();
    int rc = Run(begin.get());
    if (rc == SQLITE_OK && clearAll) rc = Run(removeAll.get());
    for (auto it = changes.begin(); rc == SQLITE_OK && it != changes.end(); ++it) {
        const std::string& key = it->first;
        const SettingsOverlay::Change& change = it->second;
        sqlite3_stmt* s = change ? upsert.get() : remove.get();
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (change) {
            if (const auto* i = std::get_if<std::int32_t>(&*change)) {
                sqlite3_bind_int(s, 2, kTypeInt);
                sqlite3_bind_int(s, 3, *i);
            } else if (const auto* f = std::get_if<float>(&*change)) {
                sqlite3_bind_int(s, 2, kTypeFloat);
                sqlite3_bind_double(s, 3, static_cast<double>(*f));
            } else {
                const auto& str = std::get<std::string>(*change);
                sqlite3_bind_int(s, 2, kTypeString);
                sqlite3_bind_text64(s, 3, str.data(), str.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        rc = Run(s);
    }
    if (rc == SQLITE_OK) rc = Run(commit.get());
    if (rc == SQLITE_OK) return rc;
    *error = ErrorText(conn, rc);
    if (!sqlite3_get_autocommit(conn)) Run(rollback.get());
    return rc;
}

// A write that failed for want of room: no space left, a file grown past its size limit.
static bool OutOfRoom(int rc) {
    return (rc & 0xff) == SQLITE_FULL || rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_SHORT_READ ||
           rc == SQLITE_IOERR_TRUNCATE;
}

bool SqliteSettingsStore::Impl::FreeLogSpace() {
    int logPages = 0, done = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logPages, &done);
    return rc == SQLITE_OK;
}

bool SqliteSettingsStore::Impl::WriteBatch(bool clearAll, const SettingsOverlay::ChangeMap& changes,
                                           std::string* error) {
    int rc = WriteOnce(clearAll, changes, error);
    if (OutOfRoom(rc) && FreeLogSpace()) rc = WriteOnce(clearAll, changes, error);
    return rc == SQLITE_OK;
}


void SqliteSettingsStore::Impl::Attempted(bool ok, const std::string& error) {
    if (!ok && !failing)
        Log::Error("stored settings: saving to {} failed ({}); the changes are kept and retried at the next commit",
                   path, error);
    if (ok && failing) Log::Info("stored settings: saving to {} works again; the kept changes are saved", path);
    failing = !ok;
    {
        std::lock_guard lock(mutex);
        lastError = ok ? std::string() : error;
    }
    failingNow.store(!ok, std::memory_order_relaxed);
}

void SqliteSettingsStore::Impl::Close() {
    StopWriter();
    checkpointer.reset();
    begin.reset();
    commit.reset();
    rollback.reset();
    upsert.reset();
    remove.reset();
    removeAll.reset();
    if (db) {
        // Fold the log into the file; closing the last connection also removes the log. Never for a
        // file not known to be ours: a log that does not belong to it would be written into it.
        if (verified) sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        db.reset();
    }
    verified = false;
}

SqliteSettingsStore::SqliteSettingsStore(Key) : impl_(std::make_unique<Impl>()) {}

SqliteSettingsStore::~SqliteSettingsStore() { impl_->Close(); }

std::shared_ptr<SqliteSettingsStore> SqliteSettingsStore::Open(const std::string& dataDir) {
    return Open(dataDir, SqliteStoreOptions{});
}

std::shared_ptr<SqliteSettingsStore> SqliteSettingsStore::Open(const std::string& dataDir,
                                                               const SqliteStoreOptions& options) {
    auto store = std::make_shared<SqliteSettingsStore>(Key{});
    Impl& impl = *store->impl_;
    impl.options = options;
    impl.path = (fs::path(dataDir) / options.fileName).string();

    // The session cannot write the file: it reads what the file holds and keeps its own writes in memory,
    // so it never overwrites what another session saves meanwhile.
    auto readOnlySession = [&](const std::string& reason) {
        impl.Close();
        impl.memoryOnlyReason = reason;
        std::string why;
        if (auto values = impl.ReadOnly(&why)) {
            Log::Error("stored settings: cannot write {} ({}); read its {} setting(s), and this session's changes are "
                       "kept in memory and not saved",
                       impl.path, reason, values->size());
            store->overlay().Load(std::move(*values));
        } else {
            Log::Error("stored settings: cannot write {} ({}) nor read it ({}); starting with default settings, kept in "
                       "memory and not saved",
                       impl.path, reason, why);
        }
        return store;
    };

    if (auto problem = FolderProblem(dataDir)) {
        if (!PathExists(impl.path)) {
            impl.memoryOnlyReason = fmt::format("data folder {}: {}", dataDir, *problem);
            Log::Error("stored settings: data folder {}: {}; settings are kept in memory and lost at quit", dataDir,
                       *problem);
            return store;
        }
        return readOnlySession(fmt::format("data folder {}: {}", dataDir, *problem));
    }
    // A folder in place of the log or its index: SQLite cannot open the file, or only read it.
    std::optional<std::string> journalProblem;
    if (JournalNotAFile(impl.path)) journalProblem = "its -wal or -shm is not a file";
    OpenResult result = journalProblem ? OpenResult{OpenFault::BadFile, *journalProblem} : impl.TryOpen();
    // A log that does not belong to the file (another database's, or one SQLite cannot open) makes a
    // sound file look bad: keep the file, move the log aside.
    if (result.fault == OpenFault::BadFile && JournalBeside(impl.path) &&
        (impl.MainFileAloneIsOurs() || !PathExists(impl.path))) {
        impl.Close();
        {
            std::string error;
            if (auto moved = MoveJournalAside(impl.path, &error)) {
                const std::string journalReason = result.reason;
                result = impl.TryOpen();
                if (result.fault == OpenFault::None)
                    Log::Error("stored settings: the log beside {} does not belong to it ({}); moved the log aside to {} "
                               "and kept the file",
                               impl.path, journalReason, *moved);
                else
                    result.reason = fmt::format("{}, and without its log (moved aside to {}): {}", journalReason,
                                                *moved, result.reason);
            } else {
                return readOnlySession(fmt::format("its log is unusable ({}) and cannot be moved aside ({})",
                                                   result.reason, error));
            }
        }
    }
    if (result.fault == OpenFault::BadFile) {
        // A table that lost its unique key still holds every save: its newest row of each key goes to
        // the fresh file.
        std::optional<SettingsOverlay::ValueMap> kept;
        if ((result.carryValues || result.salvage) && impl.db) {
            kept = impl.CarryValues(impl.db.get(), result);
            if (kept->empty()) kept.reset();
        }
        impl.Close();
        std::string error;
        if (auto moved = MoveAside(impl.path, &error)) {
            OpenResult fresh = impl.TryOpen();
            if (fresh.fault != OpenFault::None) {
                impl.Close();
                impl.memoryOnlyReason = fmt::format("cannot create a new file: {}", fresh.reason);
                Log::Error("stored settings: {} is unusable ({}); moved it aside to {}, but cannot create a new one "
                           "({}); settings are kept in memory and lost at quit",
                           impl.path, result.reason, *moved, fresh.reason);
                if (kept) store->overlay().Load(std::move(*kept));
                return store;
            }
            if (kept) {
                Log::Error("stored settings: {} is unusable ({}); moved it aside to {} and kept {} {} setting(s) in a "
                           "new file",
                           impl.path, result.reason, *moved, result.salvage ? "the" : "the newest value of each of its",
                           result.salvage ? fmt::format("{} readable", kept->size()) : std::to_string(kept->size()));
                for (auto& [key, value] : *kept) store->overlay().Set(key, std::move(value));
                store->Commit();
                if (options.writerThread) impl.StartWriter();
                return store;
            }
            Log::Error("stored settings: {} is unusable ({}); moved it aside to {} and starting with default settings",
                       impl.path, result.reason, *moved);
        } else {
            impl.memoryOnlyReason = fmt::format("{} cannot be moved aside: {}", impl.path, error);
            Log::Error("stored settings: {} is unusable ({}) and cannot be moved aside ({}); settings are kept in "
                       "memory and lost at quit",
                       impl.path, result.reason, error);
            if (kept) store->overlay().Load(std::move(*kept));
            return store;
        }
    } else if (result.fault == OpenFault::Newer) {
        impl.Close();
        impl.memoryOnlyReason = result.reason;
        Log::Error("stored settings: cannot use {} ({}); it is left as it is and settings are kept in memory and lost "
                   "at quit",
                   impl.path, result.reason);
        return store;
    } else if (result.fault == OpenFault::Unusable) {
        return readOnlySession(result.reason);
    }
    store->overlay().Load(impl.LoadValues(impl.db.get(), kSelectValues));
    if (options.writerThread) impl.StartWriter();
    return store;
}

bool SqliteSettingsStore::Commit() {
    SettingsOverlay& o = overlay();
    Impl& impl = *impl_;
    if (!impl.db) {
        if (o.HasPending()) impl.wroteInMemory = true;
        o.MarkCommitted();
        return true;
    }
    if (impl.threaded()) {
        if (!o.HasPending() && !impl.outstanding.load(std::memory_order_relaxed)) return true;
        // Hands over what is pending (even nothing: a batch kept after a failure is tried again) and
        // waits for the attempt that covers it.
        const std::uint64_t gen = impl.Hand(o, true);
        std::unique_lock lock(impl.mutex);
        impl.finished.wait(lock, [&] { return impl.writtenGen >= gen; });
        return impl.lastAttemptOk;
    }
    if (!o.HasPending()) return true;
    std::string error;
    const bool ok = impl.WriteBatch(o.ClearAllPending(), o.Changes(), &error);
    if (ok) o.MarkCommitted();
    impl.Attempted(ok, error);
    return ok;
}

bool SqliteSettingsStore::CommitAsync() {
    Impl& impl = *impl_;
    if (!impl.threaded()) return Commit();
    if (overlay().HasPending() || impl.failingNow.load(std::memory_order_relaxed)) impl.Hand(overlay(), false);
    return !impl.failingNow.load(std::memory_order_relaxed);
}

bool SqliteSettingsStore::HasPendingWrites() const {
    return OverlaySettingsStore::HasPendingWrites() || impl_->outstanding.load(std::memory_order_relaxed);
}

SettingsStore::SaveState SqliteSettingsStore::saveState() const {
    if (!impl_->db) return SaveState::MemoryOnly;
    return impl_->failingNow.load(std::memory_order_relaxed) ? SaveState::Failing : SaveState::Saving;
}

bool SqliteSettingsStore::HasUnsavedWrites() const {
    if (!impl_->db) return impl_->wroteInMemory || HasPendingWrites();
    return impl_->failingNow.load(std::memory_order_relaxed) && HasPendingWrites();
}

std::string SqliteSettingsStore::saveProblem() const {
    if (!impl_->db) return fmt::format("{} is not written this session: {}", impl_->path, impl_->memoryOnlyReason);
    if (!impl_->failingNow.load(std::memory_order_relaxed)) return {};
    std::lock_guard lock(impl_->mutex);
    return fmt::format("saving to {} failed: {}", impl_->path, impl_->lastError);
}

bool SqliteSettingsStore::persistent() const { return impl_->db != nullptr; }
const std::string& SqliteSettingsStore::path() const { return impl_->path; }
std::uint64_t SqliteSettingsStore::checkpointCount() const {
    std::lock_guard lock(impl_->checkpointerMutex);
    return impl_->checkpointer ? impl_->checkpointer->count() : 0;
}
bool SqliteSettingsStore::writerThread() const { return impl_->threaded(); }
std::uint64_t SqliteSettingsStore::lateHandovers() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lateHandovers;
}
std::uint64_t SqliteSettingsStore::handoverWaits() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->handoverWaits;
}

}  // namespace engine
