#include "ProgramCache.h"

#include "engine/core/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace frontend {

namespace {

// File layout (native byte order; the file never leaves the machine that wrote it):
//   "CAFEGLPC" u32 layout  u32 n driver[n]  u32 count
//   count x { u64 key  u32 format  u32 size  u64 checksum  bytes[size] }
constexpr char kMagic[8] = {'C', 'A', 'F', 'E', 'G', 'L', 'P', 'C'};
constexpr std::uint32_t kLayout = 1;
constexpr std::uint32_t kMaxBinary = 16u << 20;

std::uint64_t Fnv(const void* data, size_t n, std::uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::uint64_t KeyOf(const char* vertexSource, const char* fragmentSource) {
    // BuildProgram's attribute bindings are part of what gets linked.
    std::uint64_t h = Fnv("aPos aNormal aUv|", 17);
    h = Fnv(vertexSource, std::strlen(vertexSource) + 1, h);
    return Fnv(fragmentSource, std::strlen(fragmentSource) + 1, h);
}

std::string GlString(GLenum what) {
    const auto* s = reinterpret_cast<const char*>(glGetString(what));
    return s ? s : "?";
}

// Reads a byte buffer front to back; every read fails once past the end.
struct Reader {
    const std::vector<std::uint8_t>& data;
    size_t at = 0;
    bool ok = true;
    template <typename T>
    T Get() {
        T v{};
        if (!ok || data.size() - at < sizeof(T)) {
            ok = false;
            return v;
        }
        std::memcpy(&v, data.data() + at, sizeof(T));
        at += sizeof(T);
        return v;
    }
    bool Bytes(size_t n, const std::uint8_t*& out) {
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

ProgramCache::ProgramCache(std::string path) : path_(std::move(path)) {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    usable_ = formats > 0;
    driver_ = GlString(GL_RENDERER) + " | " + GlString(GL_VERSION) + " | " + GlString(GL_SHADING_LANGUAGE_VERSION);
    if (!usable_ && !path_.empty())
        engine::Log::Debug("program cache: the GL driver hands out no program binaries; every start compiles");
    if (usable_ && !path_.empty()) Load();
    CheckGl("program cache setup");
}

void ProgramCache::Load() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // the first start: nothing kept yet
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r{data};
    const std::uint8_t* magic = nullptr;
    if (!r.Bytes(sizeof kMagic, magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        r.Get<std::uint32_t>() != kLayout || !r.ok) {
        engine::Log::Warning("program cache: {} is not a program cache of this game; it is ignored and rewritten", path_);
        dirty_ = true;
        return;
    }
    const auto driverSize = r.Get<std::uint32_t>();
    const std::uint8_t* driver = nullptr;
    if (!r.Bytes(driverSize, driver)) {
        engine::Log::Warning("program cache: {} is cut short; it is ignored and rewritten", path_);
        dirty_ = true;
        return;
    }
    if (std::string(reinterpret_cast<const char*>(driver), driverSize) != driver_) {
        engine::Log::Info("program cache: {} was made by another GL driver; the programs are compiled again", path_);
        dirty_ = true;
        return;
    }
    const auto count = r.Get<std::uint32_t>();
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; r.ok && i < count && i < kMaxEntries; ++i) {
        Entry e;
        e.key = r.Get<std::uint64_t>();
        e.format = r.Get<std::uint32_t>();
        const auto size = r.Get<std::uint32_t>();
        const auto sum = r.Get<std::uint64_t>();
        const std::uint8_t* bytes = nullptr;
        if (size == 0 || size > kMaxBinary || !r.Bytes(size, bytes) || Fnv(bytes, size) != sum) {
            r.ok = false;
            break;
        }
        e.binary.assign(bytes, bytes + size);
        entries.push_back(std::move(e));
    }
    if (!r.ok || count > kMaxEntries || r.at != data.size()) {
        engine::Log::Warning("program cache: {} is damaged; it is ignored and rewritten", path_);
        dirty_ = true;
        return;
    }
    entries_ = std::move(entries);
}

ProgramCache::Entry* ProgramCache::Find(std::uint64_t key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    return it == entries_.end() ? nullptr : &*it;
}

GLuint ProgramCache::Build(const char* name, const char* vertexSource, const char* fragmentSource) {
    const std::uint64_t key = KeyOf(vertexSource, fragmentSource);
    if (Entry* e = usable_ ? Find(key) : nullptr) {
        GLuint p = glCreateProgram();
        glProgramBinary(p, e->format, e->binary.data(), static_cast<GLsizei>(e->binary.size()));
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        while (glGetError() != GL_NO_ERROR) {
            ok = 0;  // an unknown format is an error, not a failed link
        }
        if (ok) {
            ++loaded_;
            return p;
        }
        glDeleteProgram(p);
        engine::Log::Info("program cache: the driver refuses the kept '{}'; it is compiled again", name);
        entries_.erase(entries_.begin() + (e - entries_.data()));
        dirty_ = true;
    }
    const GLuint p = BuildProgram(name, vertexSource, fragmentSource, usable_);
    if (!p) return 0;
    ++compiled_;
    if (!usable_) return p;
    GLint size = 0;
    glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &size);
    if (size <= 0 || static_cast<std::uint32_t>(size) > kMaxBinary) return p;
    Entry fresh;
    fresh.key = key;
    fresh.binary.resize(static_cast<size_t>(size));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(p, size, &written, &format, fresh.binary.data());
    if (CheckGl("reading a program binary") > 0 || written <= 0) return p;
    fresh.binary.resize(static_cast<size_t>(written));
    fresh.format = format;
    entries_.push_back(std::move(fresh));
    if (entries_.size() > kMaxEntries) entries_.erase(entries_.begin(), entries_.end() - kMaxEntries);
    dirty_ = true;
    return p;
}

bool ProgramCache::Save() {
    if (path_.empty() || !usable_ || !dirty_) return true;
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    Put(out, kLayout);
    Put(out, static_cast<std::uint32_t>(driver_.size()));
    out.insert(out.end(), driver_.begin(), driver_.end());
    Put(out, static_cast<std::uint32_t>(entries_.size()));
    for (const Entry& e : entries_) {
        Put(out, e.key);
        Put(out, e.format);
        Put(out, static_cast<std::uint32_t>(e.binary.size()));
        Put(out, Fnv(e.binary.data(), e.binary.size()));
        out.insert(out.end(), e.binary.begin(), e.binary.end());
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path_);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const fs::path tmp = target.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!f.flush()) {
            engine::Log::Warning("program cache: cannot write {}; the next start compiles again", tmp.string());
            f.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        engine::Log::Warning("program cache: cannot replace {} ({}); the next start compiles again", path_, ec.message());
        fs::remove(tmp, ec);
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace frontend
