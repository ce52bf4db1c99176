/*
 * Turns a list of cached GL programs into one byte buffer and back. Reading goes from the outside
 * in: first the mark and layout, then the driver name, then the entries, each of which must match
 * its checksum. A local list collects the entries and reaches the caller only once the whole
 * buffer has proved sound. Writing emits the same fields in the same order, so a change to one
 * side needs the same change on the other and a new kLayout.
 */
#include "ProgramCacheFile.h"

#include <cstring>
#include <iterator>
#include <string>

namespace frontend {

namespace {

// File layout (native byte order; the file never leaves the machine that wrote it):
//   "CAFEGLPC" u32 layout  u32 n driver[n]  u32 count
//   count x { u64 key  u32 format  u32 size  u64 checksum  bytes[size] }
constexpr char kMagic[8] = {'C', 'A', 'F', 'E', 'G', 'L', 'P', 'C'};
constexpr std::uint32_t kLayout = 1;

// Xors in each byte, then multiplies, wrapping at 64 bits. The start value and the multiplier are
// part of the file format: with others, the entries already saved would fail their checksum.
std::uint64_t Fnv(const void* data, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Reads a byte buffer front to back; every read fails once past the end.
struct Reader {
    const std::vector<std::uint8_t>& data;
    std::size_t at = 0;
    bool ok = true;
    template <typename T>
    T Get() {
        T v{};
        // `at` never passes data.size(), so the subtraction can't wrap, whereas a sum of `at` and
        // a large length could.
        if (!ok || data.size() - at < sizeof(T)) {
            ok = false;
            return v;
        }
        std::memcpy(&v, data.data() + at, sizeof(T));
        at += sizeof(T);
        return v;
    }
    bool Bytes(std::size_t n, const std::uint8_t*& out) {
        // With 20 bytes and `at` at 16, asking for 8 fails, as only 4 are left, and `at` stays
        // put. On success `out` points into the buffer, not at a copy.
        if (!ok || data.size() - at < n) return ok = false;
        out = data.data() + at;
        at += n;
        return true;
    }
};

template <typename T>
void Put(std::vector<std::uint8_t>& out, T v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

}  // namespace

CacheFileRead ReadProgramCacheFile(const std::vector<std::uint8_t>& data, std::string_view driver,
                                   std::vector<ProgramCacheEntry>& entries) {
    Reader r{data};
    const std::uint8_t* magic = nullptr;
    // The mark is compared only if its 8 bytes exist. A layout cut short reads as 0, which differs
    // from kLayout, so it is Foreign too.
    if (!r.Bytes(sizeof kMagic, magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        r.Get<std::uint32_t>() != kLayout || !r.ok)
        return CacheFileRead::Foreign;
    const auto driverSize = r.Get<std::uint32_t>();
    const std::uint8_t* name = nullptr;
    if (!r.Bytes(driverSize, name)) return CacheFileRead::CutShort;
    if (std::string_view(reinterpret_cast<const char*>(name), driverSize) != driver) return CacheFileRead::OtherDriver;
    const auto count = r.Get<std::uint32_t>();
    std::vector<ProgramCacheEntry> read;
    for (std::uint32_t i = 0; r.ok && i < count && i < kMaxProgramCacheEntries; ++i) {
        ProgramCacheEntry e;
        e.key = r.Get<std::uint64_t>();
        e.format = r.Get<std::uint32_t>();
        const auto size = r.Get<std::uint32_t>();
        const auto sum = r.Get<std::uint64_t>();
        const std::uint8_t* bytes = nullptr;
        // The size is checked before any bytes are taken or hashed. A size field cut short reads
        // as 0 and ends here as well.
        if (size == 0 || size > kMaxProgramBinary || !r.Bytes(size, bytes) || Fnv(bytes, size) != sum) {
            r.ok = false;
            break;
        }
        e.binary.assign(bytes, bytes + size);
        read.push_back(std::move(e));
    }
    // The loop stops at the entry limit, so a larger count has to be refused here.
    if (!r.ok || count > kMaxProgramCacheEntries || r.at != data.size()) return CacheFileRead::Damaged;
    entries = std::move(read);
    return CacheFileRead::Ok;
}

// The caller keeps to the reader's limits: at most kMaxProgramCacheEntries entries, each with 1 to
// kMaxProgramBinary bytes.
std::vector<std::uint8_t> WriteProgramCacheFile(std::string_view driver,
                                                const std::vector<ProgramCacheEntry>& entries) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    Put(out, kLayout);
    Put(out, static_cast<std::uint32_t>(driver.size()));
    out.insert(out.end(), driver.begin(), driver.end());
    Put(out, static_cast<std::uint32_t>(entries.size()));
    for (const ProgramCacheEntry& e : entries) {
        Put(out, e.key);
        Put(out, e.format);
        Put(out, static_cast<std::uint32_t>(e.binary.size()));
        Put(out, Fnv(e.binary.data(), e.binary.size()));
        out.insert(out.end(), e.binary.begin(), e.binary.end());
    }
    return out;
}

}  // namespace frontend
