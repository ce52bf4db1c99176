/*
 * Runs one screenshot share at a time as a coroutine spread over frames. Share sets the flag and
 * starts the routine; the routine waits for the file, clears the flag, raises the signal and only
 * then turns to the share sheet. OnDisable clears the flag when the routine is cut off midway.
 */
#include "services/sharing/Sharing.h"

#include "progression/localisation/LocalizationBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/platform/ShareSheet.h"

#include <filesystem>
#include <system_error>

namespace {

bool FileExists(const std::string& _path) {
    std::error_code ec;
    // With an error code, a missing file gives false instead of an exception; a directory of that
    // name does not count either.
    return std::filesystem::is_regular_file(_path, ec);
}

}  // namespace

std::string Sharing::Destination() { return engine::Application::DataFile(kFileName); }

bool Sharing::Share() {
    if (sharing) {
        engine::Log::Warning("Sharing: a share is already in progress; this one is dropped");
        return false;
    }
    if (!gameObject().activeInHierarchy()) {
        engine::Log::Warning("Sharing: the sharing object is inactive; nothing shared");
        return false;
    }
    sharing = true;
    StartRoutine(ShareRoutine());
    return true;
}

void Sharing::OnDisable() {
    if (!sharing) return;
    // The routine stops with the object: the share is abandoned.
    engine::Log::Warning("Sharing: deactivated during a share; the share is abandoned");
    // The stopped routine never reaches its own reset, so without this one each later Share would
    // be refused.
    sharing = false;
}

engine::Routine Sharing::ShareRoutine() {
    co_await engine::WaitForEndOfFrame{};

    const std::string destination = Destination();
    std::error_code ec;
    // Removing a file that is not there sets no error, so a first share logs nothing here.
    std::filesystem::remove(destination, ec);
    if (ec) engine::Log::Warning("Sharing: cannot remove the last picture {}: {}", destination, ec.message());
    engine::ScreenCapture::CaptureScreenshot(kFileName);

    for (int waits = 0; waits < kWaitFrames && !FileExists(destination); ++waits) co_await engine::NextFrame{};
    const bool written = FileExists(destination);

    // Cleared before the signal, so a listener that calls Share again is not refused.
    sharing = false;
    CompleteShare();

    if (!written) {
        engine::Log::Warning("Sharing: no picture at {} after {} frames; nothing shared", destination, kWaitFrames);
        co_return;
    }
    engine::ShareSheet::Share({destination, LocalizationBase::GetTranslate("TitleKey"),
                               LocalizationBase::GetTranslate("DescriptionKey")});
}
