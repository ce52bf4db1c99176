// Where the game keeps its files on a desktop system, and the lock that keeps one session per folder.
#pragma once

#include <string>

namespace engine {

// The per-user data folder: $XDG_DATA_HOME/cafe, else $HOME/.local/share/cafe (an empty or relative
// XDG_DATA_HOME is ignored, as the XDG rules say). With neither set, logs a warning and returns
// "cafe-data" in the current directory. Does not create the folder.
std::string DefaultDataDir();

// An advisory lock on a data folder (flock on the folder itself), held while the object lives, so
// two sessions never play on one folder's files at once. The lock goes with the process, however it
// ends (a kill included). Acquire creates the folder if need be; a folder that cannot be created or
// opened is not locked (heldElsewhere() is false: the store reports such a folder itself).
class DataDirLock {
public:
    static DataDirLock Acquire(const std::string& dir);

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Another process holds the folder's lock.
    bool heldElsewhere() const { return heldElsewhere_; }

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
};

}  // namespace engine
