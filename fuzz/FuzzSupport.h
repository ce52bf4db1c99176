// Helpers shared by the fuzz targets: a failed property check, a quiet log, a scratch folder.
#pragma once

#include "engine/core/Log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace cafe::fuzz {

// A property the code under test promises did not hold: says which, and aborts (libFuzzer keeps the
// input as a crash; the replay test fails).
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(cond) ((cond) ? void(0) : ::cafe::fuzz::Fail(#cond, __FILE__, __LINE__))

// Drops every log line (they would cost more than the parsing), for the life of the process. Lines
// are still formatted, so a bad format argument is still found.
inline void QuietLog() {
    static const bool done = [] {
        engine::Log::SetMinimumLevel(engine::LogLevel::Debug);
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        return true;
    }();
    (void)done;
}

// The input as text (it may hold any byte, '\0' among them).
inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Splits off the text up to the first '\n' of `rest` (all of it when there is none).
inline std::string_view NextLine(std::string_view& rest) {
    const std::size_t n = rest.find('\n');
    const std::string_view line = rest.substr(0, n);
    rest = n == std::string_view::npos ? std::string_view{} : rest.substr(n + 1);
    return line;
}

// A folder of this process's own, emptied for every input: in memory (/dev/shm) where there is one,
// so that the file targets stay fast.
inline const std::filesystem::path& ScratchRoot() {
    static const std::filesystem::path root = [] {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
        if (const char* t = std::getenv("CAFE_TEST_TMP"); t && *t) base = t;
        fs::path dir = base / ("cafe-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(dir, ec);
        // Removed when the process ends normally (libFuzzer's -max_total_time, the replay's end).
        static struct Remover {
            fs::path dir;
            ~Remover() {
                std::error_code e;
                fs::remove_all(dir, e);
            }
        } remover{dir};
        return dir;
    }();
    return root;
}

inline std::filesystem::path FreshScratch() {
    namespace fs = std::filesystem;
    const fs::path dir = ScratchRoot() / "case";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What may be found in the place of a file the game keeps: the file itself, a link to a file outside
// the game's folder (holding the bytes), a FIFO nothing writes to, or the bytes followed by
// gigabytes of holes (a sparse file: no memory or disk taken).
enum class Place { File, LinkOutside, Fifo, HugeSparse };
inline constexpr Place kPlaces[] = {Place::File, Place::LinkOutside, Place::Fifo, Place::HugeSparse};
inline constexpr std::uint64_t kHugeSparseBytes = std::uint64_t{4} << 30;

// Puts `bytes` at `path` as `place` says; a link points at `outside`, which then holds them.
inline void PutAt(const std::filesystem::path& path, std::string_view bytes, Place place,
                  const std::filesystem::path& outside) {
    namespace fs = std::filesystem;
    std::error_code ec;
    switch (place) {
        case Place::File: WriteFile(path, bytes); break;
        case Place::LinkOutside:
            WriteFile(outside, bytes);
            fs::create_symlink(outside, path, ec);
            break;
        case Place::Fifo: (void)::mkfifo(path.c_str(), 0644); break;
        case Place::HugeSparse:
            WriteFile(path, bytes);
            fs::resize_file(path, std::max<std::uint64_t>(kHugeSparseBytes, bytes.size()), ec);
            break;
    }
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace cafe::fuzz
