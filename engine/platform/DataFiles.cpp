/*
 * Works on files through an open folder descriptor plus one plain name, so a path is resolved just
 * once, when OpenDataFolder opens the root. OpenFolder and OpenFile descend from there without
 * following a link. When the name holds the wrong kind of thing, they have MoveAside rename it,
 * then make a fresh folder or file if asked. ReplaceFile builds on OpenFile and WriteAll to swap
 * in new content by a rename. UniqueFd owns the descriptors, and several failure paths save errno
 * around cleanup so the caller can still report the first cause.
 */
#include "engine/platform/DataFiles.h"

#include "engine/core/Log.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine {

// Closes the descriptor held so far before taking the other's. Without the self check, assigning
// an object to itself would close its own descriptor and lose it.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

UniqueFd::~UniqueFd() { Reset(); }

// Hands ownership to the caller, who must now close the descriptor; the destructor then finds -1
// and does nothing.
int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// Setting -1 makes a second call harmless: the number may by then belong to another file, which
// must not be closed.
void UniqueFd::Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace DataFiles {

namespace {

// The phrases complete MoveAside's log line, after the name.
const char* KindName(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFLNK: return "is a symbolic link";
        case S_IFIFO: return "is a FIFO";
        case S_IFCHR:
        case S_IFBLK: return "is a device";
        case S_IFDIR: return "is a folder";
        case S_IFSOCK: return "is a socket";
        default: return "is not a regular file";
    }
}

// Keeps a name inside the given folder: a slash or ".." would let the *at calls walk out of it,
// and an embedded NUL would cut the name short at c_str(), so "a\0b" would act on "a".
bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

UniqueFd OpenDataFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The result of create_directories is ignored because this open decides: it fails if no folder
    // is there. Unlike OpenFolder, it follows links in the path.
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Returns the S_IFMT bits of the entry itself, a link counting as a link, or 0 when the name is
// refused or cannot be examined.
unsigned KindOf(int dir, std::string_view name) {
    struct stat st {};
    if (!PlainName(name) || ::fstatat(dir, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    return st.st_mode & S_IFMT;
}

std::optional<std::string> MoveAside(int dir, std::string_view name, std::string_view why, std::string_view who) {
    if (!PlainName(name)) {
        errno = EINVAL;
        return std::nullopt;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    (void)std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);  // 15 characters: it fits
    const std::string base = std::string(name) + ".aside-" + stamp;
    std::string target = base;
    // Looks for a free name: base first, then base-2, base-3 and so on up to base-1000, after
    // which it gives up with EEXIST.
    for (int n = 2; KindOf(dir, target) != 0; ++n) {
        if (n > 1000) {
            errno = EEXIST;
            return std::nullopt;
        }
        target = base + "-" + std::to_string(n);
    }
    // renameat moves a link itself, never what it points at.
    if (::renameat(dir, std::string(name).c_str(), dir, target.c_str()) != 0) {
        // Logging may change errno, so it is saved for the caller.
        const int err = errno;
        Log::Warning("{}: {} {} and cannot be moved aside: {}", who, name, why, ErrnoText(err));
        errno = err;
        return std::nullopt;
    }
    Log::Warning("{}: {} {}; moved aside to {}", who, name, why, target);
    return target;
}

UniqueFd OpenFolder(int dir, std::string_view name, std::string_view who) {
    if (!PlainName(name)) {
        errno = EINVAL;
        return {};
    }
    const std::string n(name);
    // Two attempts cover the usual repair: the first finds nothing, or a link or file, and makes
    // the folder; the second opens it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UniqueFd fd(::openat(dir, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd) return fd;
        if (errno == ENOENT) {
            // EEXIST is accepted because another process may have made the entry in between; the
            // next open checks what it is.
            if (::mkdirat(dir, n.c_str(), 0755) != 0 && errno != EEXIST) return {};
            continue;
        }
        const unsigned kind = KindOf(dir, n);
        if (errno != ELOOP && errno != ENOTDIR) return {};
        // Nothing there any more, or a folder after all: the entry changed since the open failed,
        // so there is nothing to move.
        if (kind == 0 || kind == S_IFDIR) return {};
        if (!MoveAside(dir, n, KindName(kind), who)) return {};
        if (::mkdirat(dir, n.c_str(), 0755) != 0 && errno != EEXIST) return {};
    }
    return UniqueFd(::openat(dir, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

UniqueFd OpenFile(int dir, std::string_view name, FileMode mode, std::string_view who) {
    if (!PlainName(name)) {
        errno = EINVAL;
        return {};
    }
    const std::string n(name);
    // O_NOCTTY keeps a terminal device under this name from becoming the process's controlling
    // terminal.
    int flags = (mode.write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (mode.write && mode.create) flags |= O_CREAT;
    // With O_EXCL an existing entry of any kind, even a link, gives EEXIST; that is returned to
    // the caller and nothing is moved aside.
    if (mode.write && mode.exclusive) flags |= O_EXCL;
    if (mode.append) flags |= O_APPEND;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_NONBLOCK: a FIFO without a writer opens at once instead of waiting for one (and one
        // opened for writing without a reader fails), so the kind can be checked below.
        UniqueFd fd(::openat(dir, n.c_str(), flags, 0644));
        mode_t kind = 0;
        if (fd) {
            struct stat st {};
            if (::fstat(fd.get(), &st) != 0) return {};
            if (S_ISREG(st.st_mode)) {
                const int now = ::fcntl(fd.get(), F_GETFL);
                // Clears only O_NONBLOCK, which was needed just for the open; other flags such as
                // O_APPEND stay.
                if (now < 0 || ::fcntl(fd.get(), F_SETFL, now & ~O_NONBLOCK) != 0) return {};
                return fd;
            }
            kind = st.st_mode & S_IFMT;
        } else {
            const int err = errno;
            if (err == ENOENT) return {};
            kind = KindOf(dir, n);
            // ELOOP: a link under the name; EISDIR: a folder opened for writing; ENXIO: a FIFO
            // without a reader opened for writing. Anything else (no permission, no space) is the
            // caller's to report.
            if (kind == 0 || kind == S_IFREG || (err != ELOOP && err != EISDIR && err != ENXIO && err != EWOULDBLOCK)) {
                errno = err;
                return {};
            }
        }
        fd.Reset();
        if (!MoveAside(dir, n, KindName(kind), who)) return {};
        // The name is now free. A caller that may create goes round again to make the file; for
        // others it simply does not exist.
        if (!(mode.write && mode.create)) {
            errno = ENOENT;
            return {};
        }
    }
    errno = ELOOP;
    return {};
}

// Reads from offset 0 with pread, so the descriptor's own position is neither used nor moved.
Read ReadBounded(int fd, std::uint64_t limit, std::vector<std::uint8_t>& out) {
    out.clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Read::Failed;
    if (static_cast<std::uint64_t>(st.st_size) > limit) return Read::TooLarge;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    // The file may grow while it is read: never past the limit.
    for (;;) {
        if (have == out.size()) {
            // The buffer is full at the limit, so one byte is probed beyond it. With limit 100 and
            // a 100-byte file, a probe that reads 0 bytes ends the loop with Ok; one that reads a
            // byte means the file grew, giving TooLarge.
            if (out.size() >= limit) {
                std::uint8_t probe = 0;
                const ssize_t more = ::pread(fd, &probe, 1, static_cast<off_t>(have));
                if (more > 0) return Read::TooLarge;
                break;
            }
            // Makes room to notice growth: a 10-byte file under a limit of 100000 gets a
            // 65546-byte buffer, the next read returns 0, and the final resize cuts it back to 10.
            out.resize(std::min<std::uint64_t>(limit, out.size() + 65536));
        }
        const ssize_t n = ::pread(fd, out.data() + have, out.size() - have, static_cast<off_t>(have));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Read::Failed;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    out.resize(have);
    return Read::Ok;
}

// write may take only part of the data, so the loop advances by what was taken. A size of 0
// succeeds without a call.
bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // No progress without an error would loop forever, so it counts as an I/O error.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Readers of the name see the old content or the new, never a partial file. The temporary file
// sits in the same folder, since a rename cannot cross file systems.
bool ReplaceFile(int dir, std::string_view name, const void* data, std::size_t size, std::string_view who) {
    if (!PlainName(name)) {
        errno = EINVAL;
        return false;
    }
    const std::string temp = std::string(name) + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    (void)::unlinkat(dir, temp.c_str(), 0);  // an earlier run's leftover of this process id
    UniqueFd fd = OpenFile(dir, temp, {.write = true, .create = true, .exclusive = true}, who);
    if (!fd) return false;
    // The data is flushed before the rename, so the name does not come to stand for content still
    // unwritten.
    if (!WriteAll(fd.get(), data, size) || ::fsync(fd.get()) != 0) {
        const int err = errno;
        fd.Reset();
        (void)::unlinkat(dir, temp.c_str(), 0);
        errno = err;
        return false;
    }
    // Release comes first so that close's result can be checked and the destructor does not close
    // the number again. The rename replaces a link under the name, not its target.
    if (::close(fd.Release()) != 0 || ::renameat(dir, temp.c_str(), dir, std::string(name).c_str()) != 0) {
        const int err = errno;
        (void)::unlinkat(dir, temp.c_str(), 0);
        errno = err;
        return false;
    }
    return true;
}

// Names come in the order readdir gives, unsorted. A folder that cannot be opened gives the same
// empty list as an empty one.
std::vector<std::string> List(int dir) {
    std::vector<std::string> names;
    // A new open of "." has its own read position, so each listing starts at the beginning; a dup
    // would share it. closedir closes this one, and the caller's dir stays open.
    const int copy = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return names;
    DIR* d = ::fdopendir(copy);
    if (!d) {
        ::close(copy);
        return names;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
    return names;
}

}  // namespace DataFiles

}  // namespace engine
