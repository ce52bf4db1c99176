// The bridge to the native Android vibration plugin, a Java class reached through engine::JavaBridge.
#pragma once

#include "engine/platform/JavaBridge.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Brelk::Vibrate {

// VibrationAndroid: class-level only. Holds the activity and the plugin's single instance (Java
// handles owned by the bridge) and the plugin's two answers. Initialises on first use; every failure
// of the bridge propagates to the caller and leaves mInitialized false, so the next use tries again.
class VibrationAndroid {
public:
    // The plugin's fully qualified Java class name.
    static inline std::string pluginClassName = "com.brelk.vibrate.AndroidNativeVibrator";

    static inline engine::JavaObject mActivityContext{};
    static inline engine::JavaObject mAndroidNativeVibratorJavaObject{};
    static inline bool mInitialized = false;
    static inline bool mHasVibrator = false;
    static inline bool mHasAmplitudeControl = false;

    // "VibrateOneShot"(long milliseconds, int amplitude).
    static void Vibrate(std::int64_t milliseconds, std::int32_t amplitude);
    // "VibratePattern"(long[] pattern, int[] amplitudes, int repeat); repeat -1 plays once.
    static void Vibrate(const std::vector<std::int64_t>& pattern, const std::vector<std::int32_t>& amplitudes,
                        std::int32_t repeat);
    // "CancelVibration"().
    static void Cancel();
    static bool HasVibrator();
    static bool HasAmplitudeControl();

    // Reads the activity from the player class, takes the plugin's "Instance", calls its "Init" with
    // the activity and caches "HasVibrator" and "HasAmplitudeControl".
    static void Initialize();

    // Back to the state of a fresh process (tests).
    static void ResetForTests();

private:
    static void EnsureInitialized();
};

// VibrationIOS: the iOS side has no vibrator test of its own; every signal goes through the Android
// bridge.
class VibrationIOS {
public:
    static bool HasVibrator() { return false; }
};

}  // namespace Brelk::Vibrate
