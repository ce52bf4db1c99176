// The game's three short haptic signals (pop, peek, nope), the player's vibration switch and the
// cancelling of vibration on pause and when the manager goes away.
#pragma once

#include "framework/Singleton.h"

namespace Brelk::Vibrate {

// How strongly the signals are played: not at all, at half amplitude and a shorter beat, or as given.
enum class Strength { OFF = 0, LIGHT = 1, NORMAL = 2 };

// VibrateManager: single instance; owns the switch (stored as "Vibrate", 1 on / 0 off, default 1,
// read in Awake, so the save store must exist first), its strength (stored as "VibrateStrength",
// 0 off / 1 light / 2 normal; absent, it follows "Vibrate"; a stored value outside 0..2 is refused
// with a warning and "Vibrate" decides) and the cancel-on-pause setting. "Vibrate" stays 0 exactly
// when the strength is off. The signals go
// to VibrationAndroid only while the switch is on; pausing cancels whatever the switch says. A failing
// bridge is logged as an error here and never reaches the game's button and coin handlers.
class VibrateManager : public Brelk::Singleton<VibrateManager> {
public:
    // Cancel vibration when the app is paused.
    bool cancelOnPause = true;

    // Pop (55 ms, amplitude 75), peek (70 ms, amplitude 140), nope (pattern 20/20/20 ms, amplitudes
    // 50/50/50, played once); at light strength every amplitude and one-shot length is halved;
    // nothing while the switch is off.
    static void VibratePop();
    static void VibratePeek();
    static void VibrateNope();

    void VibratePopLocal();
    void VibratePeekLocal();
    void VibrateNopeLocal();

    static constexpr const char* kStrengthKey = "VibrateStrength";

    // Flips the switch between off and normal and stores it.
    void ChangeVibrate();
    bool IsVibrate() const { return strength_ != Strength::OFF; }
    Strength GetStrength() const { return strength_; }
    // Stores the strength under "VibrateStrength" and the switch under "Vibrate".
    void SetStrength(Strength _strength);
    // Normal, light, off, normal again: what the settings window's row steps through.
    void NextStrength();
    void SetCancelOnPause(bool enable) { cancelOnPause = enable; }

protected:
    void Awake() override;
    void OnApplicationPause(bool _paused) override;
    void OnDestroy() override;

private:
    template <typename Call>
    void SendToBridge(const char* what, Call&& call) const;

    // The amplitude (and the beat's length) a signal is sent with at the current strength.
    int Scaled(int _value) const { return strength_ == Strength::LIGHT ? _value / 2 : _value; }

    Strength strength_ = Strength::NORMAL;
};

}  // namespace Brelk::Vibrate
