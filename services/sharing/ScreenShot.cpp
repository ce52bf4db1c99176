#include "services/sharing/ScreenShot.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFiles.h"
#include "engine/platform/ScreenCapture.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

// Ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

}  // namespace

std::int32_t ScreenShot::Hash(std::int64_t _localTicks) {
    const auto bits = static_cast<std::uint64_t>(_localTicks);
    // The unsigned shift brings in zeros and the narrowing keeps the low half: 0x0000000100000003
    // gives 3 ^ 1 = 2.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
}

std::string ScreenShot::FileName(std::int64_t _localTicks) {
    return "screenshot" + std::to_string(Hash(_localTicks)) + ".png";
}

std::int64_t ScreenShot::LocalTicksNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    // Nanoseconds / 100 are ticks; the zone offset is in seconds east of UTC, so two hours east
    // adds 7200 * 10000000 = 72000000000 ticks.
    return kUnixEpochTicks + sinceEpoch / 100 + static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

std::string ScreenShot::Capture() {
    const std::filesystem::path folder = engine::Application::DataFile(kFolder);
    // The folder is the game's own: never reached through a link (what is in its place goes aside).
    const engine::UniqueFd data = engine::DataFiles::OpenDataFolder(folder.parent_path().string());
    const engine::UniqueFd dir =
        data ? engine::DataFiles::OpenFolder(data.get(), folder.filename().string(), "ScreenShot") : engine::UniqueFd();
    if (!dir) {
        engine::Log::Warning("ScreenShot: cannot make the folder {}; nothing captured", folder.string());
        return {};
    }
    const std::string name = FileName(LocalTicksNow());
    const std::string stem = std::filesystem::path(name).stem().string();
    std::string free = name;
    // A name nothing holds yet, not even a link.
    for (int i = 1; engine::DataFiles::KindOf(dir.get(), free) != 0; ++i) free = stem + "_" + std::to_string(i) + ".png";
    const std::filesystem::path path = folder / free;
    // The capture takes a name inside the data folder: the folder itself is not named twice.
    engine::ScreenCapture::CaptureScreenshot((std::filesystem::path(kFolder) / free).string(), multiply);
    ++countCaptures;
    return path.string();
}

void ScreenShot::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::X)) Capture();
}
