/*
 * Runs a play/stop clock and traces each change of state. Play() resets the clock, Update()
 * advances it, and a run that ends by itself goes through Stop(), so it traces the same "stop" as
 * an explicit call.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"

#include <cmath>

namespace engine {

void ParticleSystem::Emit(const char* action) const {
    EventTrace::Emit("particles", [&](nlohmann::json& j) {
        j["object"] = gameObject().Path();
        j["action"] = action;
    });
}

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    time_ = 0;
    ++playCount_;
    Emit("play");
}

void ParticleSystem::Stop() {
    if (!playing_) return;
    playing_ = false;
    Emit("stop");
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += engine().time().deltaTime;
    // Keeps a zero or non-finite duration away from fmod, which would give NaN for zero. A looping
    // effect stays playing at time 0; any other stops on its first update.
    if (duration <= 0 || !std::isfinite(duration)) {
        if (!loop) Stop();
        time_ = 0;
        return;
    }
    if (time_ < duration) return;
    if (loop) {
        // Keeps the overshoot: with a duration of 5, a time of 5.25 becomes 0.25.
        time_ = std::fmod(time_, duration);
    } else {
        time_ = duration;
        Stop();
    }
}

}  // namespace engine
