#include "ProgramCache.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace frontend {

namespace {

// Passing an earlier result as `h` continues the hash, so several pieces can be hashed as one.
std::uint64_t Fnv(const void* data, size_t n, std::uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The program's name is left out, so two names with identical sources share one entry.
std::uint64_t KeyOf(const char* vertexSource, const char* fragmentSource) {
    // BuildProgram's attribute bindings are part of what gets linked.
    std::uint64_t h = Fnv("aPos aNormal aUv|", 17);
    // Counting the terminating zero marks where one source ends: "ab" with "c" and "a" with "bc"
    // feed different bytes.
    h = Fnv(vertexSource, std::strlen(vertexSource) + 1, h);
    return Fnv(fragmentSource, std::strlen(fragmentSource) + 1, h);
}

std::string GlString(GLenum what) {
    const auto* s = reinterpret_cast<const char*>(glGetString(what));
    // glGetString gives null on an error, which a std::string can't be built from.
    return s ? s : "?";
}

}  // namespace

ProgramCache::ProgramCache(std::string path) : path_(std::move(path)) {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // A driver may report no formats at all; then nothing is loaded, looked up or saved.
    usable_ = formats > 0;
    driver_ = GlString(GL_RENDERER) + " | " + GlString(GL_VERSION) + " | " + GlString(GL_SHADING_LANGUAGE_VERSION);
    if (!usable_ && !path_.empty())
        engine::Log::Debug("program cache: the GL driver hands out no program binaries; every start compiles");
    if (usable_ && !path_.empty()) Load();
    CheckGl("program cache setup");
}

// The cache lives in a folder of the game's; its name there.
static std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::filesystem::path p(path);
    return {p.has_parent_path() ? p.parent_path().string() : std::string("."), p.filename().string()};
}

void ProgramCache::Load() {
    // The cache is optional: whatever is in its place that is not a regular file (a link, a FIFO,
    // a device, a folder) is moved aside with one line, and one larger than the cache can be is
    // left unread; either way this start compiles and Save() writes a good file.
    const auto [folder, name] = SplitPath(path_);
    const engine::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return;
    const engine::UniqueFd fd = engine::DataFiles::OpenFile(dir.get(), name, {}, "program cache");
    if (!fd) {
        if (errno != ENOENT) dirty_ = true;
        return;  // the first start: nothing kept yet
    }
    std::vector<std::uint8_t> data;
    switch (engine::DataFiles::ReadBounded(fd.get(), kMaxProgramCacheFile, data)) {
        case engine::DataFiles::Read::Ok: break;
        case engine::DataFiles::Read::TooLarge:
            engine::Log::Warning("program cache: {} is larger than a cache can be ({} bytes); it is ignored and rewritten",
                                 path_, kMaxProgramCacheFile);
            dirty_ = true;
            return;
        case engine::DataFiles::Read::Failed:
            engine::Log::Warning("program cache: {} cannot be read ({}); it is ignored and rewritten", path_,
                                 engine::ErrnoText(errno));
            dirty_ = true;
            return;
    }
    switch (ReadProgramCacheFile(data, driver_, entries_)) {
        case CacheFileRead::Ok: return;
        case CacheFileRead::Foreign:
            engine::Log::Warning("program cache: {} is not a program cache of this game; it is ignored and rewritten", path_);
            break;
        case CacheFileRead::CutShort:
            engine::Log::Warning("program cache: {} is cut short; it is ignored and rewritten", path_);
            break;
        case CacheFileRead::OtherDriver:
            engine::Log::Info("program cache: {} was made by another GL driver; the programs are compiled again", path_);
            break;
        case CacheFileRead::Damaged:
            engine::Log::Warning("program cache: {} is damaged; it is ignored and rewritten", path_);
            break;
    }
    dirty_ = true;
}

// The pointer goes into the vector and is good only until entries are added or erased.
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
        // Draining the queue here also keeps a refused binary from being reported by a later
        // CheckGl under another name.
        while (glGetError() != GL_NO_ERROR) {
            ok = 0;  // an unknown format is an error, not a failed link
        }
        if (ok) {
            ++loaded_;
            return p;
        }
        glDeleteProgram(p);
        engine::Log::Info("program cache: the driver refuses the kept '{}'; it is compiled again", name);
        // The entry's index is recovered from its address; `e` must not be used after this.
        entries_.erase(entries_.begin() + (e - entries_.data()));
        dirty_ = true;
    }
    const GLuint p = BuildProgram(name, vertexSource, fragmentSource, usable_);
    if (!p) return 0;
    ++compiled_;
    if (!usable_) return p;
    GLint size = 0;
    glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &size);
    // The program itself is fine, so it is returned even when its binary can't be kept.
    if (size <= 0 || static_cast<std::uint32_t>(size) > kMaxProgramBinary) return p;
    Entry fresh;
    fresh.key = key;
    fresh.binary.resize(static_cast<size_t>(size));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(p, size, &written, &format, fresh.binary.data());
    if (CheckGl("reading a program binary") > 0 || written <= 0) return p;
    // The driver may write less than the length it announced, so the spare tail is cut off.
    fresh.binary.resize(static_cast<size_t>(written));
    fresh.format = format;
    entries_.push_back(std::move(fresh));
    // New entries go to the back, so trimming the front drops the oldest.
    if (entries_.size() > kMaxEntries) entries_.erase(entries_.begin(), entries_.end() - kMaxEntries);
    dirty_ = true;
    return p;
}

bool ProgramCache::Save() {
    if (path_.empty() || !usable_ || !dirty_) return true;
    const std::vector<std::uint8_t> out = WriteProgramCacheFile(driver_, entries_);
    const auto [folder, name] = SplitPath(path_);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const engine::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // What is in the cache's place and is no file goes aside first: a rename never replaces a folder.
    if (dir) {
        const unsigned kind = engine::DataFiles::KindOf(dir.get(), name);
        if (kind != 0 && kind != S_IFREG && kind != S_IFLNK)
            (void)engine::DataFiles::MoveAside(dir.get(), name, "is not a regular file", "program cache");
    }
    // Through a temporary file and a rename, which replaces a link itself, never what it points at.
    if (!dir || !engine::DataFiles::ReplaceFile(dir.get(), name, out.data(), out.size(), "program cache")) {
        engine::Log::Warning("program cache: cannot write {} ({}); the next start compiles again", path_,
                             engine::ErrnoText(errno));
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace frontend
