/*
 * Routes a share request to one process-wide callable, kept in a function-local static that both
 * installing and sharing go through. A request passes a path check, a file probe, the installed
 * callable if there is one, and then a trace record that carries the outcome. A missing file does
 * not stop the request; it is only recorded.
 */
#include "engine/platform/ShareSheet.h"

#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <system_error>

namespace engine {
namespace {
ShareSheet::Sheet& Installed() {
    static ShareSheet::Sheet sheet;
    return sheet;
}

nlohmann::json OrNull(const std::optional<std::string>& _text) {
    return _text ? nlohmann::json(*_text) : nlohmann::json(nullptr);
}
}  // namespace

ShareSheet::Sheet ShareSheet::SetSheet(Sheet sheet) {
    // Moved out before the new sheet moves in, so the caller can put the previous one back later.
    Sheet previous = std::move(Installed());
    Installed() = std::move(sheet);
    return previous;
}

bool ShareSheet::hasSheet() { return static_cast<bool>(Installed()); }

bool ShareSheet::Share(const ShareRequest& request) {
    if (request.path.empty()) {
        Log::Warning("share sheet: no file given; nothing shared");
        return false;
    }
    std::error_code ec;
    // With the error_code overload a failed lookup does not throw; it counts as not existing.
    const bool exists = std::filesystem::is_regular_file(request.path, ec);
    bool taken = false;
    if (Installed()) {
        // A copy, so that a sheet replacing itself while it runs stays alive for the call.
        Sheet sheet = Installed();
        taken = sheet(request);
        if (!taken) Log::Warning("share sheet: the sheet refused {}", request.path);
    } else {
        Log::Info("share sheet: none installed (headless); {} not shown", request.path);
    }
    EventTrace::Emit("share", [&](nlohmann::json& j) {
        j["path"] = request.path;
        j["title"] = OrNull(request.title);
        j["text"] = OrNull(request.text);
        j["exists"] = exists;
        j["shown"] = taken;
    });
    return taken;
}

}  // namespace engine
