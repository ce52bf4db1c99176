#include "engine/platform/Application.h"

#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace engine {
namespace {
struct AppState {
    std::string dataPath = ".";
    std::string identifier;
    Application::UrlOpener opener;
};
AppState& State() {
    static AppState state;
    return state;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

const std::string& Application::persistentDataPath() { return State().dataPath; }

void Application::SetPersistentDataPath(std::string path) { State().dataPath = std::move(path); }

std::string Application::DataFile(std::string_view name) {
    std::filesystem::path p(name);
    if (p.is_absolute()) return p.string();
    return (std::filesystem::path(persistentDataPath()) / p).string();
}

const std::string& Application::identifier() { return State().identifier; }

void Application::SetIdentifier(std::string id) { State().identifier = std::move(id); }

bool Application::IsAllowedUrl(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    for (std::string_view scheme : {"http://", "https://", "market://"})
        if (StartsWithNoCase(url, scheme)) return url.size() > scheme.size();
    return false;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsAllowedUrl(url)) {
        Log::Warning("OpenURL: refused '{}': only http://, https:// and market:// links are opened", url);
        return false;
    }
    UrlOpener opener = State().opener ? State().opener : CommandOpener("xdg-open");
    std::string text(url);
    bool opened = opener(text);
    EventTrace::Emit("url", [&](nlohmann::json& j) {
        j["url"] = text;
        j["opened"] = opened;
    });
    if (!opened) Log::Warning("OpenURL: the platform did not open '{}'", text);
    return opened;
}

Application::UrlOpener Application::SetUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(State().opener);
    State().opener = std::move(opener);
    return previous;
}

Application::UrlOpener Application::CommandOpener(std::string program) {
    return [program = std::move(program)](const std::string& url) { return SpawnDetached({program, url}); };
}

bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) {
        Log::Error("spawn: no program given");
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        Log::Error("spawn: cannot start {}: {}", argv.front(), std::strerror(rc));
        return false;
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace engine
