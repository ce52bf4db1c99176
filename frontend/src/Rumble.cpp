/*
 * Plays the engine's Java vibration calls as rumble on an SDL game controller. Each void call goes
 * to the tracing base first, then RumbleFor turns it into one strength and one duration, and an
 * attached controller plays that. RumbleInstallation puts the bridge in place for its own lifetime
 * and puts the former one back at the end.
 */
#include "frontend/Rumble.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace frontend {
namespace {

// Spreads 0 to 255 over the full 16 bits: 255 gives 65535 and 128 gives 32896. Negative amplitudes
// become 0.
std::uint16_t StrengthOf(std::int64_t amplitude) {
    const std::int64_t a = std::clamp<std::int64_t>(amplitude, 0, 255);
    return static_cast<std::uint16_t>(a * 0xFFFF / 255);
}

std::uint32_t MillisecondsOf(std::int64_t ms) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::uint32_t>::max()));
}

// Null when the argument is missing or holds another type; a 32-bit number does not pass for a
// 64-bit one.
template <typename T>
const T* Arg(const engine::JavaArgs& args, size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

}  // namespace

std::optional<RumbleCommand> RumbleFor(const std::string& method, const engine::JavaArgs& args) {
    if (method == "VibrateOneShot") {
        const auto* ms = Arg<std::int64_t>(args, 0);
        const auto* amplitude = Arg<std::int32_t>(args, 1);
        if (!ms || !amplitude) return std::nullopt;
        return RumbleCommand{StrengthOf(*amplitude), MillisecondsOf(*ms)};
    }
    // A pattern becomes one steady rumble: the sum of its timings at its strongest amplitude.
    // Timings {0, 100, 50, 100} with amplitudes {0, 128, 0, 255} give 250 ms at 65535, pauses
    // included.
    if (method == "VibratePattern") {
        const auto* timings = Arg<std::vector<std::int64_t>>(args, 0);
        const auto* amplitudes = Arg<std::vector<std::int32_t>>(args, 1);
        if (!timings || !amplitudes) return std::nullopt;
        std::int64_t total = 0;
        for (std::int64_t t : *timings) total += std::max<std::int64_t>(t, 0);
        const std::int32_t strongest = amplitudes->empty() ? 0 : *std::max_element(amplitudes->begin(), amplitudes->end());
        return RumbleCommand{StrengthOf(strongest), MillisecondsOf(total)};
    }
    // Zero strength makes SDL stop a rumble that is still running.
    if (method == "CancelVibration") return RumbleCommand{0, 0};
    return std::nullopt;
}

// Owns at most one open controller, looked up again on each use so that plugging and unplugging
// need no events.
struct RumbleBridge::Controller {
    SDL_GameController* pad = nullptr;

    ~Controller() { Close(); }
    void Close() {
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    // The first attached game controller, opened again after it was unplugged; nullptr when none.
    SDL_GameController* Get() {
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return nullptr;
        if (pad && SDL_GameControllerGetAttached(pad)) return pad;
        Close();
        // A controller that fails to open leaves `pad` null, so the search goes on with the next
        // one.
        for (int i = 0; i < SDL_NumJoysticks() && !pad; ++i)
            if (SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
        return pad;
    }
};

RumbleBridge::RumbleBridge() : controller_(std::make_unique<Controller>()) {}

RumbleBridge::~RumbleBridge() = default;

void RumbleBridge::CallVoidMethod(engine::JavaObject target, const std::string& method, const engine::JavaArgs& args) {
    TracingJavaBridge::CallVoidMethod(target, method, args);
    const std::optional<RumbleCommand> command = RumbleFor(method, args);
    if (!command) return;
    if (SDL_GameController* pad = controller_->Get())
        SDL_GameControllerRumble(pad, command->strength, command->strength, command->milliseconds);
}

bool RumbleBridge::CallBoolMethod(engine::JavaObject target, const std::string& method, const engine::JavaArgs& args) {
    TracingJavaBridge::CallBoolMethod(target, method, args);
    // Both questions get the same answer, whether the attached controller can rumble; the base's
    // result is not used.
    if (method != "HasVibrator" && method != "HasAmplitudeControl") return false;
    SDL_GameController* pad = controller_->Get();
    return pad && SDL_GameControllerHasRumble(pad);
}

RumbleInstallation::RumbleInstallation() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        engine::Log::Warning("window: no game controllers, vibration is only traced: {}", SDL_GetError());
        return;
    }
    previous_ = engine::JavaBridge::Install(std::make_unique<RumbleBridge>());
    installed_ = true;
}

RumbleInstallation::~RumbleInstallation() {
    // After a failed start nothing was installed and the subsystem was not taken, so there is
    // nothing to undo.
    if (!installed_) return;
    engine::JavaBridge::Install(std::move(previous_));  // closes the controller before the subsystem stops
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace frontend
