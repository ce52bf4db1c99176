// Capturing the rendered screen to an image file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// ScreenCapture: forwards capture requests to the capturer the frontend installs; headless (no
// capturer) nothing is captured and no file is written. Process-wide, main thread only.
class ScreenCapture {
public:
    // Writes the screen, superSize times its size, as a PNG at `path` (already resolved, see
    // CaptureScreenshot). The frontend may write it after the frame is drawn. Returns whether the
    // request was taken; a capturer that took one reports how it ended through Finished.
    using Capturer = std::function<bool(const std::string& path, int superSize)>;

    // Installs a capturer (empty: none); returns the previous one.
    static Capturer SetCapturer(Capturer capturer);
    static bool hasCapturer();

    // Captures to `path`; a relative path is taken inside Application::persistentDataPath().
    // superSize below 1 counts as 1. Returns whether the capturer took the request; with no capturer
    // (or an empty path) logs that nothing was captured and returns false. Each request leaves one
    // "screenshot" trace record with "captured": false at once when it was not taken, else the one
    // Finished leaves.
    static bool CaptureScreenshot(std::string_view path, int superSize = 1);
    // The capturer's word on a request it took: the file at `path` was written in full, or not. Leaves
    // the request's "screenshot" trace record.
    static void Finished(const std::string& path, bool written);
};

}  // namespace engine
