// The platform's share sheet: hands one file, with a title and a text, to whatever the platform
// shares with (the system share dialog on a phone, a panel of the game on the desktop).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

// One share: the file to share (no explicit type), a title and a text. A title or a text may be
// absent (nullopt), which the sheet shows as nothing.
struct ShareRequest {
    std::string path;
    std::optional<std::string> title;
    std::optional<std::string> text;
};

// ShareSheet: forwards share requests to the sheet the platform (or the game) installs; headless (no
// sheet) a request is only traced. Process-wide, main thread only.
class ShareSheet {
public:
    // Shows the request; returns whether it was taken.
    using Sheet = std::function<bool(const ShareRequest& request)>;

    // Installs a sheet (empty: none); returns the previous one.
    static Sheet SetSheet(Sheet sheet);
    static bool hasSheet();

    // Leaves a "share" trace record (path, title and text — null when absent —, whether the file
    // exists, whether a sheet took it) and hands the request to the installed sheet. A request
    // without a path is refused with a log line (no record, no sheet). Returns whether a sheet took
    // it; with none, logs that nothing was shown and returns false.
    static bool Share(const ShareRequest& request);
};

}  // namespace engine
