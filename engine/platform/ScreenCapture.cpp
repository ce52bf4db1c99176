/*
 * Hands screenshot requests to one installed capturer and records outcomes in the event trace.
 * CaptureScreenshot resolves the path, calls the capturer and itself reports a refusal or a
 * missing capturer through Finished.
 */
#include "engine/platform/ScreenCapture.h"

#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace engine {
namespace {
ScreenCapture::Capturer& Installed() {
    static ScreenCapture::Capturer capturer;
    return capturer;
}
}  // namespace

ScreenCapture::Capturer ScreenCapture::SetCapturer(Capturer capturer) {
    // The old capturer is moved out before the slot is overwritten, so the caller can put it back
    // later.
    Capturer previous = std::move(Installed());
    Installed() = std::move(capturer);
    return previous;
}

bool ScreenCapture::hasCapturer() { return static_cast<bool>(Installed()); }

bool ScreenCapture::CaptureScreenshot(std::string_view path, int superSize) {
    if (path.empty()) {
        Log::Warning("screen capture: no file name given; nothing captured");
        return false;
    }
    const std::string resolved = Application::DataFile(path);
    bool taken = false;
    if (Installed()) {
        // A scale of 0 or below becomes 1.
        taken = Installed()(resolved, superSize < 1 ? 1 : superSize);
        if (!taken) Log::Warning("screen capture: the capturer refused {}", resolved);
    } else {
        Log::Info("screen capture: no capturer installed (headless); nothing captured for {}", resolved);
    }
    // Only failure is recorded here; true means the capturer accepted the request, and no record
    // is emitted for it at this point.
    if (!taken) Finished(resolved, false);
    return taken;
}

void ScreenCapture::Finished(const std::string& path, bool written) {
    EventTrace::Emit("screenshot", [&](nlohmann::json& j) {
        j["path"] = path;
        j["captured"] = written;
    });
}

}  // namespace engine
