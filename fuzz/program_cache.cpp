// The GL program cache file (kept between runs in the data folder): any bytes are either refused,
// costing a compile, or read as entries that are within the file's limits; and entries written out
// read back the same.
#include "ProgramCacheFile.h"
#include "fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cafe::fuzz::QuietLog();
    const std::vector<std::uint8_t> bytes(data, data + size);
    // The driver the corpus's files were made for.
    constexpr std::string_view kDriver = "fuzz renderer | OpenGL ES 3.0 | GLSL ES 3.00";
    std::vector<frontend::ProgramCacheEntry> entries{{1, 2, {3}}};
    const frontend::CacheFileRead r = frontend::ReadProgramCacheFile(bytes, kDriver, entries);
    if (r != frontend::CacheFileRead::Ok) {
        // A refused file leaves what was there.
        FUZZ_CHECK(entries.size() == 1 && entries[0].key == 1);
        return 0;
    }
    FUZZ_CHECK(entries.size() <= frontend::kMaxProgramCacheEntries);
    std::size_t total = 0;
    for (const auto& e : entries) {
        FUZZ_CHECK(!e.binary.empty() && e.binary.size() <= frontend::kMaxProgramBinary);
        total += e.binary.size();
    }
    FUZZ_CHECK(total <= size);
    // A file read whole is the file this game writes for those entries.
    FUZZ_CHECK(frontend::WriteProgramCacheFile(kDriver, entries) == bytes);
    std::vector<frontend::ProgramCacheEntry> again;
    FUZZ_CHECK(frontend::ReadProgramCacheFile(bytes, kDriver, again) == frontend::CacheFileRead::Ok &&
               again == entries);
    // Another driver's game refuses it.
    FUZZ_CHECK(frontend::ReadProgramCacheFile(bytes, "other", again) != frontend::CacheFileRead::Ok);
    return 0;
}
