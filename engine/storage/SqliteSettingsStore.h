// Stored settings in an SQLite file in the data folder.
#pragma once

#include "engine/storage/SettingsOverlay.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// The writer thread is on unless the build says otherwise (CAFE_SETTINGS_THREAD=OFF, e.g. a web
// build without threads) or the environment variable CAFE_SETTINGS_THREAD is 0, off or false (1, on
// or true turns it on).
bool SettingsWriterThreadDefault();

struct SqliteStoreOptions {
    std::string fileName = "settings.db";
    // How long a commit (or the open) waits for another process holding the write lock.
    int busyTimeoutMs = 200;
    // The largest write-ahead-log size, in pages, past which the background checkpoint folds it into
    // the file; a smaller file is folded in sooner, once its log holds twice its pages (at least 16).
    int checkpointPages = 256;
    // The largest size the file may grow to, in pages (0: no limit). A commit past it fails as on a
    // full disk.
    std::int64_t maxPages = 0;
    // Whether commits are written by a thread of the store's own (SettingsWriterThreadDefault()).
    // Without it, every commit is written on the calling thread (a build without threads).
    bool writerThread = SettingsWriterThreadDefault();
    // Whether the file asks for the write-ahead log. Off where the file system has none (a browser's):
    // the rollback journal is kept, without the warning a refused log gives.
    bool writeAheadLog = true;
    // Tests: called on the writer thread each time it is woken, before it takes what it was handed.
    std::function<void()> writerWoken;
};

// SqliteSettingsStore: the durable settings store. Every value of the file is read at open; writes
// go to the in-memory overlay (reads never touch SQLite) and a commit writes every pending change
// (sets, deletes, DeleteAll) in one short transaction. Destroying the store drops the writes not yet
// handed to a commit, and writes those that were.
//
// The writer thread (options.writerThread): once the file is open, a thread of the store writes
// the commits. CommitAsync() moves the pending changes into the writer's queue (a swap of maps under
// a lock the writer never holds across SQLite; nothing allocated) and returns; the writer writes all
// it has been handed in one transaction. Commit() hands over and waits until they are written. A
// failed commit (a full disk, a lock held too long) is kept by the writer and tried again with the
// next batch, the next CommitAsync() or Commit(); saveState() reports Failing from the failure until
// a commit works, so the game sees it on the main thread. On a fatal signal, the handler
// (engine/platform CrashReports) waits up to a second for the writer to finish what it was handed;
// see FatalSignalHooks.h. Without the writer thread every commit is written on the caller.
//
// Durability: the file is in WAL mode with synchronous=NORMAL. A killed process (SIGKILL, a crash)
// loses nothing that Commit() returned true for, nothing the writer had finished writing, and never
// leaves a half-written commit; only a power cut can lose the last commits, which is acceptable for
// settings. With the writer thread a kill can also lose the batch it was writing: at one
// CommitAsync() a frame, the last frame's. It never loses more, because CommitAsync() never leaves
// two batches unwritten: when the writer has not yet taken the previous batch (it has not run since
// it was woken, as on a starved processor), the main thread takes that batch back and writes it
// with this frame's changes itself, as a build without the writer does; only when the writer is in
// the middle of writing it (a slow disk sync, a lock another process holds) does the main thread
// wait for it. lateHandovers() counts the frames that found the writer behind, handoverWaits() those
// in which the main thread waited: the only frames in which it waits for the writer.
// Checkpoints: automatic checkpointing is off, because it stalls the committing thread for a
// dropped frame now and then. Instead, when a commit leaves the log longer than twice the file (see
// checkpointPages), a
// background thread with its own connection runs PASSIVE checkpoints (they never wait for, nor
// block, the main thread's commits) and, once the log is wholly folded in, restarts it with a
// one-page write of its own, so the disk sync that a log restart needs happens on that thread too.
// A restarted log is cut back to that length, so the files stay a small multiple of the data. The
// store checkpoints once more when it is closed. If commits come faster than a checkpoint can catch
// up (back-to-back commits, far above one per frame), the log grows until they pause; a commit that
// finds no room on the disk first folds in and truncates the log itself and tries once more.
// Several processes may share the folder: each commit is its own transaction, and the last commit
// of a key wins.
// Bad files: a file that is not one of our settings files is moved aside (with its -wal and -shm) as
// "<file>.corrupt-YYYYMMDD-HHMMSS" and the store starts empty; a damaged one the same way, once what
// SQLite still reads of it is written to the new file. A settings table that is not exactly ours (a
// view, other columns or column types, a key that is not unique on its own, e.g. a lost key, so
// every save added a row) is moved aside the same way, and its values (the newest row of each key,
// converted back where a column type changed them) are written to the new file; so is a file holding
// a trigger (which could undo saves), with its values. Integers stored beyond 32 bits and floats
// beyond a float's range read as the nearest value held. A log (-wal, -shm) that makes a sound file look bad (another
// database's log, a folder in its place) is moved aside alone as "<file>-wal.corrupt-..." and the
// file is kept.
// Files that cannot be written: a folder that cannot be written, another process holding the lock
// past the busy timeout at open, a read-only file (in a folder that can be written too): the store reads what the file holds (read-only)
// and runs in memory only (persistent() is false, saveState() MemoryOnly); it never writes the file
// in that session, so it cannot overwrite what another session saves. A folder that cannot be
// created, or a file from a newer version, leaves the store in memory from defaults. Each case logs
// one line; none throws.
// Ownership: owned through the shared_ptr Open() returns (usually shared with PlayerPrefs). The
// store owns its connections, its writer thread and its checkpoint thread. Main thread only (the
// threads are the store's own).
class SqliteSettingsStore final : public OverlaySettingsStore {
    struct Key {};

public:
    static std::shared_ptr<SqliteSettingsStore> Open(const std::string& dataDir);
    static std::shared_ptr<SqliteSettingsStore> Open(const std::string& dataDir, const SqliteStoreOptions& options);

    explicit SqliteSettingsStore(Key);
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    // Writes the pending changes in one transaction. On failure (disk full, another process holding
    // the lock past the timeout) the changes stay pending for the next call, the first failure of a
    // run is logged, and it returns false. In memory-only mode it just marks them committed.
    // With the writer thread: hands over and waits for the writer. Without: writes here.
    bool Commit() override;
    // With the writer thread: hands the pending changes over and returns at once; false while the
    // last commit attempt failed. Without: Commit().
    bool CommitAsync() override;
    // Pending in the overlay, or handed to the writer and not written yet (or kept after a failure).
    bool HasPendingWrites() const override;

    SaveState saveState() const override;
    bool HasUnsavedWrites() const override;
    std::string saveProblem() const override;

    // False when the store could not use its file and keeps the settings in memory only.
    bool persistent() const;
    // The settings file's path.
    const std::string& path() const;
    // Background checkpoints run so far.
    std::uint64_t checkpointCount() const;
    // Whether a writer thread writes the commits.
    bool writerThread() const;
    // Frames whose handover found the writer behind, with an earlier batch not yet written.
    std::uint64_t lateHandovers() const;
    // Of those, the frames in which the main thread waited for the writer (it was in the middle of
    // that batch); in the others it wrote the batch itself.
    std::uint64_t handoverWaits() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
