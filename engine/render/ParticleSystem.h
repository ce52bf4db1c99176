// Particle effects: their play state, for the frontend to draw.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

// ParticleSystem: an effect that plays for `duration` seconds of game (scaled) time, or forever
// when `loop` is set. Headless it only keeps its state: Play() starts it, Stop() or the end of a
// non-looping run stops it. Its clock advances in its Update, so it starts counting in the first
// frame in which the component updates. Owned by its object.
class ParticleSystem : public Component {
public:
    Color startColor = Color::White();
    // A one-shot burst throws some of its particles in this colour too (none while its alpha is 0).
    Color accentColor = Color::Clear();
    float duration = 5.0f;  // seconds of one run
    bool loop = true;
    // Starts playing when the component wakes (first active). Off by default: effects here are
    // started by the code that owns them. While the object is inactive the clock stands still.
    bool playOnAwake = false;

    // Starts a run from time 0; nothing when already playing.
    void Play();
    // Stops emitting; nothing when not playing.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the current run (within 0..duration; wraps while looping).
    float time() const { return time_; }
    // Bumped by every Play() that starts a run (the frontend spawns a new burst).
    std::uint64_t playCount() const { return playCount_; }

    std::string TypeName() const override { return "ParticleSystem"; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Emit(const char* action) const;

    bool playing_ = false;
    float time_ = 0;
    std::uint64_t playCount_ = 0;
};

}  // namespace engine
