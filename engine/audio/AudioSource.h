// A component that plays an AudioClip.
//
// Timing (headless and with a frontend alike): a playing source's time advances at the FrameStart
// tick of each frame by the real (unscaled) frame time × pitch, from the frame after the one in
// which Play (or UnPause) was called; the time scale has no effect. A non-looping source therefore
// plays while the accumulated real time since Play is below length / pitch, and reports not playing
// (time back at 0) from the first frame at which it has reached it. A looping source wraps.
// While AudioListener::pause() is set, no source advances and the mix is silent; isPlaying stays.
// Disabling or destroying a source stops it.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <memory>

namespace engine {

// AudioSource: a component; shares its clip. Owned by its GameObject.
class AudioSource final : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool mute = false;      // muted sources keep advancing
    float volume = 1;       // 0..1, read clamped
    float pitch = 1;        // playing rate, read clamped to 0..3
    bool playOnAwake = false;

    // Starts the clip from its beginning (again, if playing). Without a clip, or on an inactive
    // object, logs a warning and does nothing. Reports "audio-play" to the event trace.
    void Play();
    void Pause();    // keeps the time; isPlaying false until UnPause
    void UnPause();  // continues a paused source
    void Stop();     // time back to 0

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    float time() const { return static_cast<float>(time_); }
    // Moves within the clip (clamped to its length); the mix continues from there.
    void SetTime(float seconds);
    // The position in frames of the clip.
    std::int64_t timeSamples() const;

    // One frame of the game clock (called by the AudioSystem).
    void Advance(double seconds, std::uint64_t frame);
    // The voice the mixer plays for this source.
    AudioVoice MakeVoice() const;

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Begin();
    void Publish() const;
    void Unpublish() const;

    double time_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    std::uint64_t startFrame_ = 0;  // does not advance in the frame it started in
    std::uint64_t serial_ = 0;
    std::shared_ptr<AudioClip> playingClip_;
};

}  // namespace engine
