// The application's place on the host: its data folder, its identifier, and opening web/store links.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Application: process-wide values and the URL opener, main thread only.
class Application {
public:
    // The folder where the game keeps its files (screenshots, ...). The app sets it at start-up;
    // until then it is "." (the working directory).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // `name` joined to the data folder; an absolute name is returned as it is.
    static std::string DataFile(std::string_view name);

    // The application's identifier (its package name in the store). Set by the app; default "".
    static const std::string& identifier();
    static void SetIdentifier(std::string id);

    // Hands the URL, as one string, to the platform. Returns whether the opener took it.
    using UrlOpener = std::function<bool(const std::string& url)>;

    // Whether OpenURL would pass the URL on: an http://, https:// or market:// URL (scheme in any
    // case) with something after the "//" and no spaces or control characters.
    static bool IsAllowedUrl(std::string_view url);
    // Opens an allowed URL through the installed opener (an "url" trace record); refuses any other
    // with a log line. Returns whether it was handed on and the opener accepted it. With the default
    // opener, a market:// URL is only handed on when the desktop has a handler for the scheme (see
    // HasDesktopHandler); otherwise it is logged as not openable (an "url" record, opened false) and
    // no program is started.
    static bool OpenURL(std::string_view url);
    // Whether the desktop's MIME associations name an application for URLs of `scheme` (a
    // "x-scheme-handler/<scheme>=" entry in mimeapps.list, mimeinfo.cache or defaults.list under the
    // XDG config and data folders, outside "[Removed Associations]").
    static bool HasDesktopHandler(std::string_view scheme);
    // Installs an opener; returns the previous one. An empty function restores the default, which
    // runs `xdg-open <url>` (see CommandOpener).
    static UrlOpener SetUrlOpener(UrlOpener opener);
    // An opener that starts `program url` as a child process with posix_spawnp, the URL being one
    // argv entry (no shell). It does not wait for the child; the child is reaped in the background.
    // Returns false, with a log line, when the program cannot be started.
    static UrlOpener CommandOpener(std::string program);

    // Shows a folder of this machine in the platform's file browser. The folder is made absolute and
    // normal before it is handed on (so it never reads as an option), then passed to the folder
    // opener as one string (an "open-folder" trace record). Refused with a log line: an empty name,
    // control characters, or no folder at that place. Returns whether the opener took it.
    using FolderOpener = std::function<bool(const std::string& folder)>;
    static bool OpenFolder(std::string_view folder);
    // Whether opens reach the platform at all. Off (a headless or offscreen run, or --no-open),
    // OpenURL and OpenFolder check and trace what they are asked ("opened": false, "off": true) and
    // log one line, but no opener is called and no program started. On by default.
    static void SetOpeningEnabled(bool enabled);
    static bool openingEnabled();
    // Installs a folder opener; returns the previous one. An empty function restores the default,
    // which runs `xdg-open <folder>` (one argv entry, no shell, see CommandOpener).
    static FolderOpener SetFolderOpener(FolderOpener opener);
};

// Starts argv[0] (searched in PATH) with these arguments, without a shell, and reaps it in the
// background. Returns false, with a log line, when it cannot be started.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace engine
