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
// -wal and -shm) as "<file>.corrupt-YYYYMMDD-HHMMSS" and the store starts empty; a folder that cannot
// be created or written, or a file that stays unusable, leaves the store running in memory only
// (persistent() is false). Each case logs one line; none throws.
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
