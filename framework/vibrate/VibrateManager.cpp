/*
 * Plays three vibration patterns at the chosen strength and keeps that strength in the save data.
 * The static calls forward to the instance, which does nothing while vibration is off and
 * otherwise sends the scaled pattern through SendToBridge. The setting is stored under two keys,
 * an on/off switch and a strength, which SetStrength writes together and Awake reconciles.
 */
#include "framework/vibrate/VibrateManager.h"

#include "engine/core/Log.h"
#include "framework/access/Options.h"
#include "framework/save/SaveManager.h"
#include "framework/vibrate/VibrationAndroid.h"

#include <exception>

namespace Brelk::Vibrate {
namespace {
constexpr const char* kVibrateKey = "Vibrate";
}

template <typename Call>
void VibrateManager::SendToBridge(const char* what, Call&& call) const {
    // Exceptions end here as log entries, so a failing vibration does not interrupt the caller, be
    // it a tap handler or OnDestroy.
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
    if (!IsVibrate()) return;
    SendToBridge("VibratePop", [this] { VibrationAndroid::Vibrate(std::int64_t{Scaled(55)}, std::int32_t{Scaled(75)}); });
}

void VibrateManager::VibratePeekLocal() {
    if (!IsVibrate()) return;
    SendToBridge("VibratePeek", [this] { VibrationAndroid::Vibrate(std::int64_t{Scaled(70)}, std::int32_t{Scaled(140)}); });
}

void VibrateManager::VibrateNopeLocal() {
    if (!IsVibrate()) return;
    const std::int32_t a = Scaled(50);
    // Only the second list follows the strength; the first stays at 20 throughout, unlike pop and
    // peek, where both values are scaled.
    SendToBridge("VibrateNope", [a] { VibrationAndroid::Vibrate({20, 20, 20}, {a, a, a}, -1); });
}

// Switching back on gives NORMAL, so an earlier LIGHT is not restored.
void VibrateManager::ChangeVibrate() { SetStrength(IsVibrate() ? Strength::OFF : Strength::NORMAL); }

void VibrateManager::SetStrength(Strength _strength) {
    // Assigned before the keys are written, so that IsVibrate below already answers for the new
    // strength.
    strength_ = _strength;
    Save::SaveManager::SetKey(kStrengthKey, static_cast<int>(_strength));
    Save::SaveManager::SetKey(kVibrateKey, IsVibrate() ? 1 : 0);
}

void VibrateManager::NextStrength() {
    switch (strength_) {
        case Strength::NORMAL: SetStrength(Strength::LIGHT); break;
        case Strength::LIGHT: SetStrength(Strength::OFF); break;
        case Strength::OFF: SetStrength(Strength::NORMAL); break;
    }
}

// A strength that agrees with the switch is kept: switch 1 with LIGHT stays LIGHT. Switch 1 with
// OFF becomes NORMAL, and switch 0 with LIGHT becomes OFF. The result is not written back here.
void VibrateManager::Awake() {
    const int stored = Save::SaveManager::GetKeyChecked(kVibrateKey, 1, "VibrateManager");
    if (stored != 0 && stored != 1)
        engine::Log::Warning("VibrateManager: stored \"{}\" is {}, not 1 or 0; vibration stays off until switched",
                             kVibrateKey, stored);
    const Strength fromSwitch = stored == 1 ? Strength::NORMAL : Strength::OFF;
    strength_ = static_cast<Strength>(
        Access::Options::ReadChoice(kStrengthKey, static_cast<int>(fromSwitch), 3, "VibrateManager"));
    // Where the two disagree on whether it vibrates at all, the switch decides.
    if ((strength_ == Strength::OFF) != (fromSwitch == Strength::OFF)) strength_ = fromSwitch;
}

void VibrateManager::OnApplicationPause(bool _paused) {
    if (_paused && cancelOnPause) SendToBridge("Cancel", [] { VibrationAndroid::Cancel(); });
}

// Cancels regardless of cancelOnPause, which governs only the pause case.
void VibrateManager::OnDestroy() { SendToBridge("Cancel", [] { VibrationAndroid::Cancel(); }); }

}  // namespace Brelk::Vibrate
