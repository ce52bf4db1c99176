/*
 * Picks the data folder from the environment and locks a folder through an open descriptor.
 * Acquire does not wait for another holder: it returns with the descriptor in fd_ on success, or
 * with -1 and the reason reduced to heldElsewhere_. Moving hands the descriptor on, so one object
 * closes it and thereby lets go of the lock.
 */
#include "engine/storage/DataDir.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace engine {
namespace {

// An environment variable holding an absolute path, or nullptr.
const char* AbsoluteFromEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && v[0] == '/') ? v : nullptr;
}

}  // namespace

std::string DefaultDataDir() {
    namespace fs = std::filesystem;
    if (const char* xdg = AbsoluteFromEnv("XDG_DATA_HOME")) return (fs::path(xdg) / "cafe").string();
    if (const char* home = AbsoluteFromEnv("HOME")) return (fs::path(home) / ".local" / "share" / "cafe").string();
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    fs::path dir = (ec ? fs::path(".") : cwd) / "cafe-data";
    Log::Warning("data folder: neither XDG_DATA_HOME nor HOME is set to an absolute path; using {}", dir.string());
    return dir.string();
}

DataDirLock DataDirLock::Acquire(const std::string& dir) {
    DataDirLock lock;
    std::error_code ec;
    // The error is ignored because the open below decides whether the folder is usable.
    std::filesystem::create_directories(dir, ec);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lock;
    int rc = 0;
    // Only an interrupting signal repeats the attempt.
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) {
        lock.fd_ = fd;
        return lock;
    }
    // Read before close(), which may change errno.
    lock.heldElsewhere_ = errno == EWOULDBLOCK;
    ::close(fd);
    return lock;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor closes nothing.
DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), heldElsewhere_(other.heldElsewhere_) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        // A lock already held here is given up first, or its descriptor would leak.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        heldElsewhere_ = other.heldElsewhere_;
    }
    return *this;
}

}  // namespace engine
