// Opening the game's own files inside its data folder so that nothing else in their place can be
// turned against the player: a symbolic link is never followed (it could point at any file of the
// user's), a FIFO or a device never blocks or feeds the game without end, a folder under a file's
// name never stops a start. What is found in the place of one of the game's files is moved aside
// under a new name, with one log line, and the game goes on with a fresh file.
//
// Every call takes a folder's descriptor and a plain name (no '/'); the data folder itself is the
// one place where links are followed, as it is the folder the user (or --data-dir) chose.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An open descriptor, closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release();
    void Reset();

private:
    int fd_ = -1;
};

namespace DataFiles {

// The data folder (made when missing, links in its own path followed), or none with errno set.
UniqueFd OpenDataFolder(const std::string& path);

// A folder `name` inside `dir`, made when missing, never through a link. A link, a file or anything
// else under that name is moved aside first (one log line from `who`). None, with errno set, when
// it cannot be opened or made.
UniqueFd OpenFolder(int dir, std::string_view name, std::string_view who);

// How OpenFile opens a file.
struct FileMode {
    bool write = false;    // read and write (else read only)
    bool create = false;   // make it when missing (needs write)
    bool append = false;   // O_APPEND
    bool exclusive = false;  // O_EXCL: a new file only (a temporary one)
};

// Opens `name` in `dir` as a regular file: never through a link, never blocking (a FIFO, a device),
// the file's kind checked on the opened descriptor. What is not a regular file under that name is
// moved aside (one log line from `who`) and, with `create`, a fresh file is made in its place.
// None, with errno set, when it cannot be opened (ENOENT: missing and not to be made).
UniqueFd OpenFile(int dir, std::string_view name, FileMode mode, std::string_view who);

// Renames `name` in `dir` to "<name>.aside-<local time>[-n]" (the first free name). Returns the new
// name, or none (errno set). Logs "<who>: <name> <why>; moved aside to <new name>".
std::optional<std::string> MoveAside(int dir, std::string_view name, std::string_view why, std::string_view who);

// What ReadBounded gives back.
enum class Read { Ok, TooLarge, Failed };
// Reads a whole regular file opened by OpenFile, refusing one larger than `limit` bytes without
// reading it (its size is checked on the descriptor first, and the read stops past the limit).
Read ReadBounded(int fd, std::uint64_t limit, std::vector<std::uint8_t>& out);

// Writes all of `data` to `fd` (retrying short writes and EINTR). False, with errno set, when it cannot.
bool WriteAll(int fd, const void* data, std::size_t size);

// Writes `data` to `name` in `dir` through a temporary file of its own and a rename over the name,
// so a reader sees the old file or the new one, never a part; the rename replaces a link in that
// place, never what it points at. False, with errno set, when it cannot.
bool ReplaceFile(int dir, std::string_view name, const void* data, std::size_t size, std::string_view who);

// The kind of what `name` in `dir` is, without following a link: S_IFREG, S_IFDIR, S_IFLNK, ... or
// 0 when there is nothing under that name.
unsigned KindOf(int dir, std::string_view name);

// The names in `dir` (not "." and ".."), unsorted. Empty when it cannot be read.
std::vector<std::string> List(int dir);

}  // namespace DataFiles

}  // namespace engine
