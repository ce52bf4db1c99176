// The program cache's file layout, read and written without GL (so the reader can be fuzzed and
// tested without a context).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace frontend {

struct ProgramCacheEntry {
    std::uint64_t key = 0;  // hash of both sources
    std::uint32_t format = 0;
    std::vector<std::uint8_t> binary;
    bool operator==(const ProgramCacheEntry&) const = default;
};

inline constexpr std::size_t kMaxProgramCacheEntries = 64;
inline constexpr std::uint32_t kMaxProgramBinary = 16u << 20;
// The largest cache file read: the game's few programs take well under a megabyte; a larger file is
// another program's or damaged, and is never read into memory.
inline constexpr std::uint64_t kMaxProgramCacheFile = 64u << 20;

enum class CacheFileRead {
    Ok,
    Foreign,      // not a program cache of this game (or of another layout)
    CutShort,     // ends inside the header
    OtherDriver,  // made by another GL driver
    Damaged,      // an entry cut short, empty, too large or failing its checksum, too many, bytes after
};

// Reads a whole cache file made for `driver`. Only Ok fills `entries` (replacing what it held).
CacheFileRead ReadProgramCacheFile(const std::vector<std::uint8_t>& data, std::string_view driver,
                                   std::vector<ProgramCacheEntry>& entries);
// The file that ReadProgramCacheFile reads back as `entries`.
std::vector<std::uint8_t> WriteProgramCacheFile(std::string_view driver, const std::vector<ProgramCacheEntry>& entries);

}  // namespace frontend
