// The game's three short haptic signals (pop, peek, nope), the player's vibration switch and the
// cancelling of vibration on pause and when the manager goes away.
#pragma once

#include "framework/Singleton.h"

namespace Brelk::Vibrate {

// VibrateManager: single instance; owns the switch (stored as "Vibrate", 1 on / 0 off, default 1,
// read in Awake, so the save store must exist first) and the cancel-on-pause setting. The signals go
// to VibrationAndroid only while the switch is on; pausing cancels whatever the switch says. A failing
// bridge is logged as an error here and never reaches the game's button and coin handlers.
class VibrateManager : public Brelk::Singleton<VibrateManager> {
public:
    // Cancel vibration when the app is paused.
    bool cancelOnPause = true;

    // Pop (55 ms, amplitude 75), peek (70 ms, amplitude 140), nope (pattern 20/20/20 ms, amplitudes
    // 50/50/50, played once); nothing while the switch is off.
    static void VibratePop();
    static void VibratePeek();
    static void VibrateNope();

    void VibratePopLocal();
    void VibratePeekLocal();
    void VibrateNopeLocal();

    // Flips the switch and stores 1 or 0 under "Vibrate".
    void ChangeVibrate();
    bool IsVibrate() const { return isVibrate_; }
    void SetCancelOnPause(bool enable) { cancelOnPause = enable; }

protected:
    void Awake() override;
    void OnApplicationPause(bool _paused) override;
    void OnDestroy() override;

private:
    template <typename Call>
    void SendToBridge(const char* what, Call&& call) const;

    bool isVibrate_ = true;
};

}  // namespace Brelk::Vibrate
