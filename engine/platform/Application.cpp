/*
 * Holds the application's process-wide values in one static record and hands links and folders to
 * the desktop. An open passes through fixed stages: the argument is checked, the opening switch is
 * read, an opener is chosen, and the outcome is traced. An argument that fails its check leaves a
 * log line and no trace record. With no opener installed a child process running xdg-open does the
 * work; its start is what counts as success, so for store links the desktop's association files
 * are searched beforehand.
 */
#include "engine/platform/Application.h"

#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace engine {
namespace {
struct AppState {
    std::string dataPath = ".";
    std::string identifier;
    Application::UrlOpener opener;
    Application::FolderOpener folderOpener;
    bool opening = true;
};
// Built on first use, so it can be called from another file's static initialisers in whatever
// order those run.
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

// The folders of an XDG search path variable, else of its default.
std::vector<std::filesystem::path> XdgDirs(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    std::string list = value && *value ? value : fallback;
    std::vector<std::filesystem::path> dirs;
    std::stringstream in(list);
    // An empty entry, as between the colons of "/a::/b", is dropped: a file name joined to it
    // would be looked up in the working directory.
    for (std::string dir; std::getline(in, dir, ':');)
        if (!dir.empty()) dirs.emplace_back(dir);
    return dirs;
}

// A user folder: the variable when set, else `home_relative` under $HOME (none without a home).
std::vector<std::filesystem::path> XdgHome(const char* variable, const char* home_relative) {
    // Gives one folder or none, as a list to which the caller appends the search path, so the
    // user's own files are read first.
    if (const char* value = std::getenv(variable); value && *value) return {value};
    if (const char* home = std::getenv("HOME"); home && *home) return {std::filesystem::path(home) / home_relative};
    return {};
}

// Whether one associations file names an application for `key` ("x-scheme-handler/...").
bool FileNamesHandler(const std::filesystem::path& file, const std::string& key) {
    std::ifstream in(file);
    bool removed = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            removed = line == "[Removed Associations]";
            continue;
        }
        // The equals sign is part of the comparison, so a key ending in "market" does not match
        // the entry of a scheme "marketplace".
        if (removed || line.compare(0, key.size() + 1, key + "=") != 0) continue;
        // An entry with nothing but separators, as in "key=;", names no application, and the
        // search goes on.
        if (line.find_first_not_of("; \t", key.size() + 1) != std::string::npos) return true;
    }
    return false;
}

bool IsStoreUrl(std::string_view url) { return StartsWithNoCase(url, "market://"); }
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
    // Read as unsigned, since bytes of 0x80 and above in UTF-8 text could otherwise be negative,
    // fall under 0x20 and be refused.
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
    std::string text(url);
    if (!State().opening) {
        Log::Info("OpenURL: '{}' not opened: opening is off in this run", text);
        EventTrace::Emit("url", [&](nlohmann::json& j) {
            j["url"] = text;
            j["opened"] = false;
            j["off"] = true;
        });
        return false;
    }
    const bool desktopOpener = !State().opener;
    // An installed opener gets store links without this lookup, as the desktop's associations say
    // nothing about what it can open.
    if (desktopOpener && IsStoreUrl(url) && !Application::HasDesktopHandler("market")) {
        Log::Warning("OpenURL: '{}' is not openable here: no application on this desktop handles market:// links",
                     text);
        EventTrace::Emit("url", [&](nlohmann::json& j) {
            j["url"] = text;
            j["opened"] = false;
        });
        return false;
    }
    // A copy, so the function being called stays alive even if it installs another opener
    // meanwhile.
    UrlOpener opener = desktopOpener ? CommandOpener("xdg-open") : State().opener;
    const bool opened = opener(text);
    EventTrace::Emit("url", [&](nlohmann::json& j) {
        j["url"] = text;
        j["opened"] = opened;
    });
    if (!opened) Log::Warning("OpenURL: the platform did not open '{}'", text);
    return opened;
}

bool Application::HasDesktopHandler(std::string_view scheme) {
    std::string key = "x-scheme-handler/";
    // FileNamesHandler compares case-sensitively, so the scheme is brought to lower case here:
    // "Market" looks for "x-scheme-handler/market".
    for (char c : scheme) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::filesystem::path> configDirs = XdgHome("XDG_CONFIG_HOME", ".config");
    for (auto& d : XdgDirs("XDG_CONFIG_DIRS", "/etc/xdg")) configDirs.push_back(std::move(d));
    std::vector<std::filesystem::path> dataDirs = XdgHome("XDG_DATA_HOME", ".local/share");
    for (auto& d : XdgDirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) dataDirs.push_back(std::move(d));
    for (const auto& dir : configDirs)
        if (FileNamesHandler(dir / "mimeapps.list", key)) return true;
    for (const auto& dir : dataDirs)
        for (const char* name : {"mimeapps.list", "mimeinfo.cache", "defaults.list"})
            if (FileNamesHandler(dir / "applications" / name, key)) return true;
    return false;
}

Application::UrlOpener Application::SetUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(State().opener);
    State().opener = std::move(opener);
    return previous;
}

Application::UrlOpener Application::CommandOpener(std::string program) {
    return [program = std::move(program)](const std::string& url) { return SpawnDetached({program, url}); };
}

bool Application::OpenFolder(std::string_view folder) {
    if (folder.empty()) {
        Log::Warning("OpenFolder: no folder given; nothing opened");
        return false;
    }
    for (unsigned char c : folder)
        if (c < 0x20 || c == 0x7F) {
            Log::Warning("OpenFolder: refused a folder name with control characters");
            return false;
        }
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(folder), ec);
    // is_directory gives false when it cannot examine the path, so an unreadable place is refused
    // as well.
    if (ec || !std::filesystem::is_directory(path, ec)) {
        Log::Warning("OpenFolder: refused '{}': no such folder", folder);
        return false;
    }
    // Works on the text alone: "/a/./b/../c" becomes "/a/c", and links are not resolved.
    const std::string text = path.lexically_normal().string();
    if (!State().opening) {
        Log::Info("OpenFolder: '{}' not opened: opening is off in this run", text);
        EventTrace::Emit("open-folder", [&](nlohmann::json& j) {
            j["path"] = text;
            j["opened"] = false;
            j["off"] = true;
        });
        return false;
    }
    FolderOpener opener = State().folderOpener ? State().folderOpener : FolderOpener(CommandOpener("xdg-open"));
    const bool opened = opener(text);
    EventTrace::Emit("open-folder", [&](nlohmann::json& j) {
        j["path"] = text;
        j["opened"] = opened;
    });
    if (!opened) Log::Warning("OpenFolder: the platform did not open '{}'", text);
    return opened;
}

void Application::SetOpeningEnabled(bool enabled) { State().opening = enabled; }
bool Application::openingEnabled() { return State().opening; }

Application::FolderOpener Application::SetFolderOpener(FolderOpener opener) {
    FolderOpener previous = std::move(State().folderOpener);
    State().folderOpener = std::move(opener);
    return previous;
}

bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) {
        Log::Error("spawn: no program given");
        return false;
    }
    // The pointers lead into argv's strings, which outlive the spawn call; posix_spawnp takes
    // char* but does not change the texts.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The error number comes back as the result and not in errno, hence ErrnoText(rc).
    int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        Log::Error("spawn: cannot start {}: {}", argv.front(), ErrnoText(rc));
        return false;
    }
    // An ended child stays a zombie until someone waits for it, so a thread does that while the
    // caller goes on. It takes the pid by value because this function may have returned by then.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace engine
