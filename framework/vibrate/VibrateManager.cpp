/*
 * Turns the game's haptic signals into calls of VibrationAndroid, gated by a saved switch. The
 * static signals forward to the instance, whose local methods return early while the switch is off
 * and otherwise hand a lambda to SendToBridge, where exceptions stop. Awake loads the switch, and
 * ChangeVibrate flips and stores it.
 */
#include "framework/vibrate/VibrateManager.h"

#include "engine/core/Log.h"
#include "framework/save/SaveManager.h"
#include "framework/vibrate/VibrationAndroid.h"

#include <exception>

namespace Brelk::Vibrate {
namespace {
constexpr const char* kVibrateKey = "Vibrate";
}

template <typename Call>
void VibrateManager::SendToBridge(const char* what, Call&& call) const {
    // The call may also run VibrationAndroid's setup on first use, so a failure there ends here
    // too.
    try {
        call();
    } catch (const std::exception& e) {
        engine::Log::Error("VibrateManager: {} failed in the vibration bridge: {}", what, e.what());
    } catch (...) {
        engine::Log::Error("VibrateManager: {} failed in the vibration bridge", what);
    }
}

void VibrateManager::VibratePop() { Instance()->VibratePopLocal(); }
void VibrateManager::VibratePeek() { Instance()->VibratePeekLocal(); }
void VibrateManager::VibrateNope() { Instance()->VibrateNopeLocal(); }

void VibrateManager::VibratePopLocal() {
    if (!isVibrate_) return;
    SendToBridge("VibratePop", [] { VibrationAndroid::Vibrate(std::int64_t{55}, std::int32_t{75}); });
}

void VibrateManager::VibratePeekLocal() {
    if (!isVibrate_) return;
    SendToBridge("VibratePeek", [] { VibrationAndroid::Vibrate(std::int64_t{70}, std::int32_t{140}); });
}

void VibrateManager::VibrateNopeLocal() {
    if (!isVibrate_) return;
    SendToBridge("VibrateNope", [] { VibrationAndroid::Vibrate({20, 20, 20}, {50, 50, 50}, -1); });
}

void VibrateManager::ChangeVibrate() {
    isVibrate_ = !isVibrate_;
    Save::SaveManager::SetKey(kVibrateKey, isVibrate_ ? 1 : 0);
}

void VibrateManager::Awake() {
    const int stored = Save::SaveManager::GetKeyChecked(kVibrateKey, 1, "VibrateManager");
    if (stored != 0 && stored != 1)
        engine::Log::Warning("VibrateManager: stored \"{}\" is {}, not 1 or 0; vibration stays off until switched",
                             kVibrateKey, stored);
    // Just the value 1 means on: a stored 2 gives the warning and false, and the next
    // ChangeVibrate then stores 1.
    isVibrate_ = stored == 1;
}

void VibrateManager::OnApplicationPause(bool _paused) {
    // Cancel sets the plugin up if nothing has used it yet, so a pause can be its first use.
    if (_paused && cancelOnPause) SendToBridge("Cancel", [] { VibrationAndroid::Cancel(); });
}

void VibrateManager::OnDestroy() { SendToBridge("Cancel", [] { VibrationAndroid::Cancel(); }); }

}  // namespace Brelk::Vibrate
