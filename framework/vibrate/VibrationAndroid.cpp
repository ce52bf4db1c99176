/*
 * Sends vibration requests to the Java plugin through the current bridge. The vibrate, cancel and
 * query calls first go through EnsureInitialized, which runs the setup until it has succeeded
 * once, and then use the stored plugin object or a cached answer. All of that state is static and
 * shared by every caller.
 */
#include "framework/vibrate/VibrationAndroid.h"

namespace Brelk::Vibrate {
namespace {

// Releases a class handle when the scope ends, on success or when a call throws.
class ClassHandle {
public:
    // If OpenClass throws, the object was never built and its destructor does not run, so there is
    // no handle to release.
    ClassHandle(engine::JavaBridge& bridge, const std::string& name) : bridge_(bridge), cls_(bridge.OpenClass(name)) {}
    ~ClassHandle() {
        try {
            bridge_.ReleaseClass(cls_);
        } catch (...) {
            // A release that fails while another failure propagates must not end the process.
        }
    }
    // A copy would release the same class handle twice.
    ClassHandle(const ClassHandle&) = delete;
    ClassHandle& operator=(const ClassHandle&) = delete;
    engine::JavaClass get() const { return cls_; }

private:
    engine::JavaBridge& bridge_;
    engine::JavaClass cls_;
};

}  // namespace

void VibrationAndroid::Initialize() {
    engine::JavaBridge& bridge = engine::JavaBridge::Current();
    {
        // The inner scope releases the player class before the plugin class is opened; only the
        // activity is kept, for Init below.
        ClassHandle player(bridge, std::string(engine::kJavaPlayerClass));
        mActivityContext = bridge.GetStaticObjectField(player.get(), "currentActivity");
    }
    ClassHandle plugin(bridge, pluginClassName);
    mAndroidNativeVibratorJavaObject = bridge.CallStaticObjectMethod(plugin.get(), "Instance", {});
    bridge.CallVoidMethod(mAndroidNativeVibratorJavaObject, "Init", {mActivityContext});
    mHasVibrator = bridge.CallBoolMethod(mAndroidNativeVibratorJavaObject, "HasVibrator", {});
    mHasAmplitudeControl = bridge.CallBoolMethod(mAndroidNativeVibratorJavaObject, "HasAmplitudeControl", {});
    // Set last, after every call that can throw. A retry therefore starts at the first step and
    // overwrites whatever a partial run stored.
    mInitialized = true;
}

void VibrationAndroid::EnsureInitialized() {
    if (!mInitialized) Initialize();
}

void VibrationAndroid::Vibrate(std::int64_t milliseconds, std::int32_t amplitude) {
    EnsureInitialized();
    // The bridge is looked up on each call, while the object handle comes from the bridge that was
    // current during setup.
    engine::JavaBridge::Current().CallVoidMethod(mAndroidNativeVibratorJavaObject, "VibrateOneShot",
                                                 {milliseconds, amplitude});
}

void VibrationAndroid::Vibrate(const std::vector<std::int64_t>& pattern, const std::vector<std::int32_t>& amplitudes,
                               std::int32_t repeat) {
    EnsureInitialized();
    engine::JavaBridge::Current().CallVoidMethod(mAndroidNativeVibratorJavaObject, "VibratePattern",
                                                 {pattern, amplitudes, repeat});
}

void VibrationAndroid::Cancel() {
    EnsureInitialized();
    engine::JavaBridge::Current().CallVoidMethod(mAndroidNativeVibratorJavaObject, "CancelVibration", {});
}

bool VibrationAndroid::HasVibrator() {
    EnsureInitialized();
    return mHasVibrator;
}

bool VibrationAndroid::HasAmplitudeControl() {
    EnsureInitialized();
    return mHasAmplitudeControl;
}

void VibrationAndroid::ResetForTests() {
    mActivityContext = {};
    mAndroidNativeVibratorJavaObject = {};
    // Clearing this flag is what makes the next use run the setup again; pluginClassName keeps its
    // value.
    mInitialized = false;
    mHasVibrator = false;
    mHasAmplitudeControl = false;
}

}  // namespace Brelk::Vibrate
