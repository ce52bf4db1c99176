// Linked GL programs kept in a file between runs (glGetProgramBinary / glProgramBinary), so that a
// later start skips compiling and linking them.
#pragma once

#include "Gl.h"
#include "ProgramCacheFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// ProgramCache: builds programs from their sources, taking them from the file when it holds a
// binary made from the same sources by the same GL renderer and version. Anything wrong with the
// file (missing, truncated, another renderer, a damaged entry, a binary the driver refuses) is
// logged once and only costs a compile; Save() then writes a good file over it.
// Needs a current GL context for its whole life. An empty path keeps nothing on disk.
class ProgramCache {
public:
    explicit ProgramCache(std::string path = {});
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    // Same contract as BuildProgram: a linked program, or 0 (logged) when the sources do not build.
    GLuint Build(const char* name, const char* vertexSource, const char* fragmentSource);
    // Writes the file when this run added or replaced a program (through a temporary file and a
    // rename, so a reader never sees half a file). False, with a log line, when it cannot.
    bool Save();

    const std::string& path() const { return path_; }
    int loaded() const { return loaded_; }      // programs taken from the file this run
    int compiled() const { return compiled_; }  // programs compiled from source this run
    bool usable() const { return usable_; }     // the driver can hand out program binaries

    // The file's header names the driver; entries beyond this many (oldest first) are dropped.
    static constexpr size_t kMaxEntries = kMaxProgramCacheEntries;

private:
    using Entry = ProgramCacheEntry;
    void Load();
    Entry* Find(std::uint64_t key);

    std::string path_;
    std::string driver_;  // renderer, version and GLSL version, as the GL reports them
    std::vector<Entry> entries_;
    bool usable_ = false;
    bool dirty_ = false;
    int loaded_ = 0, compiled_ = 0;
};

}  // namespace frontend
