/*
 * Takes the first usable base folder from the environment, else one under the current directory,
 * and only puts the path together.
 */
#include "engine/storage/DataDir.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

// An environment variable holding an absolute path, or nullptr.
const char* AbsoluteFromEnv(const char* name) {
    const char* v = std::getenv(name);
    // An empty value is refused too, since its first character is the terminator.
    return (v && v[0] == '/') ? v : nullptr;
}

}  // namespace

std::string DefaultDataDir() {
    namespace fs = std::filesystem;
    if (const char* xdg = AbsoluteFromEnv("XDG_DATA_HOME")) return (fs::path(xdg) / "cafe").string();
    if (const char* home = AbsoluteFromEnv("HOME")) return (fs::path(home) / ".local" / "share" / "cafe").string();
    std::error_code ec;
    // This overload reports failure through ec instead of throwing; the result is then the
    // relative path "./cafe-data".
    fs::path cwd = fs::current_path(ec);
    fs::path dir = (ec ? fs::path(".") : cwd) / "cafe-data";
    Log::Warning("data folder: neither XDG_DATA_HOME nor HOME is set to an absolute path; using {}", dir.string());
    return dir.string();
}

}  // namespace engine
