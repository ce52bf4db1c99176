// Stored settings in an SQLite file in the data folder.
#pragma once

#include "engine/storage/SettingsOverlay.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

struct SqliteStoreOptions {
    std::string fileName = "settings.db";
    // How long a commit (or the open) waits for another process holding the write lock.
    int busyTimeoutMs = 200;
    // Write-ahead-log size, in pages, past which the background checkpoint folds it into the file.
    int checkpointPages = 256;
    // The largest size the file may grow to, in pages (0: no limit). A commit past it fails as on a
    // full disk.
    std::int64_t maxPages = 0;
};

// SqliteSettingsStore: the durable settings store. Every value of the file is read at open; writes
// go to the in-memory overlay and Commit() writes every pending change (sets, deletes, DeleteAll) in
// one short transaction. Destroying the store drops uncommitted writes.
//
// Durability: the file is in WAL mode with synchronous=NORMAL. A killed process (SIGKILL, a crash)
// loses nothing that Commit() returned true for and never leaves a half-written commit; only a
// power cut can lose the last commits, which is acceptable for settings.
// Checkpoints: automatic checkpointing is off, because it stalls the committing thread for a
// dropped frame now and then. Instead, when a commit leaves the log longer than checkpointPages, a
// background thread with its own connection runs PASSIVE checkpoints (they never wait for, nor
// block, the main thread's commits) and, once the log is wholly folded in, restarts it with a
// one-page write of its own, so the disk sync that a log restart needs happens on that thread too.
// The store checkpoints once more when it is closed. If commits come faster than a checkpoint can
// catch up (back-to-back commits, far above one per frame), the log grows until they pause.
// Several processes may share the folder: each commit is its own transaction, and the last commit
// of a key wins.
// Bad files: a file that is not one of our settings files, or is damaged, is moved aside (with its
// -wal and -shm) as "<file>.corrupt-YYYYMMDD-HHMMSS" and the store starts empty. A settings table that
// lost its unique key (so every save added a row) is moved aside the same way, and the newest row of
// each key is written to the new file; so is a file holding a trigger (which could undo saves), with
// its values. A log (-wal, -shm) that makes a sound file look bad (another
// database's log, a folder in its place) is moved aside alone as "<file>-wal.corrupt-..." and the
// file is kept.
// Files that cannot be written: a folder that cannot be written, another process holding the lock
// past the busy timeout at open, a read-only file: the store reads what the file holds (read-only)
// and runs in memory only (persistent() is false, saveState() MemoryOnly); it never writes the file
// in that session, so it cannot overwrite what another session saves. A folder that cannot be
// created, or a file from a newer version, leaves the store in memory from defaults. Each case logs
// one line; none throws.
// Ownership: owned through the shared_ptr Open() returns (usually shared with PlayerPrefs). The
// store owns its connections and its checkpoint thread. Main thread only.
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
    bool Commit() override;

    SaveState saveState() const override;
    bool HasUnsavedWrites() const override;
    std::string saveProblem() const override;

    // False when the store could not use its file and keeps the settings in memory only.
    bool persistent() const;
    // The settings file's path.
    const std::string& path() const;
    // Background checkpoints run so far.
    std::uint64_t checkpointCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
