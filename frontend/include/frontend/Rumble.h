// Vibration on the desktop: the Java bridge the game's vibration plugin calls, answered by rumbling
// a connected game controller.
#pragma once

#include "engine/platform/JavaBridge.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace frontend {

// One rumble of both motors: strength 0..65535 for `milliseconds` (0 with strength 0 stops it).
struct RumbleCommand {
    std::uint16_t strength = 0;
    std::uint32_t milliseconds = 0;
    bool operator==(const RumbleCommand&) const = default;
};

// What a plugin call becomes: "VibrateOneShot"(long ms, int amplitude) rumbles for ms at
// amplitude/255; "VibratePattern"(long[] timings, int[] amplitudes, int repeat) rumbles for the
// pattern's total length at its strongest amplitude; "CancelVibration"() stops. Amplitudes are
// clamped to 0..255 and durations to 0..2^32-1 ms. nullopt for other calls and mistyped arguments.
std::optional<RumbleCommand> RumbleFor(const std::string& method, const engine::JavaArgs& args);

// RumbleBridge: the tracing bridge (every call still goes to the event trace, so a recording is the
// same with or without a controller) that also rumbles the first connected game controller, opened
// on demand and owned by the bridge. "HasVibrator" and "HasAmplitudeControl" answer whether that
// controller can rumble.
class RumbleBridge : public engine::TracingJavaBridge {
public:
    RumbleBridge();
    ~RumbleBridge() override;
    RumbleBridge(const RumbleBridge&) = delete;
    RumbleBridge& operator=(const RumbleBridge&) = delete;

    void CallVoidMethod(engine::JavaObject target, const std::string& method, const engine::JavaArgs& args) override;
    bool CallBoolMethod(engine::JavaObject target, const std::string& method, const engine::JavaArgs& args) override;

private:
    struct Controller;
    std::unique_ptr<Controller> controller_;
};

// Starts SDL's game-controller subsystem and installs a RumbleBridge for as long as it lives; then
// puts the previous bridge back and stops the subsystem. When the subsystem does not start, one log
// line says so and the bridge in place (tracing) stays.
class RumbleInstallation {
public:
    RumbleInstallation();
    ~RumbleInstallation();
    RumbleInstallation(const RumbleInstallation&) = delete;
    RumbleInstallation& operator=(const RumbleInstallation&) = delete;

    bool installed() const { return installed_; }

private:
    std::unique_ptr<engine::JavaBridge> previous_;
    bool installed_ = false;
};

}  // namespace frontend
