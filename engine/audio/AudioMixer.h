// The mixer a frontend's audio callback pulls samples from: the playing voices and their positions.
//
// Thread safety: every member takes the mixer's lock, so the main thread (AudioSystem) may update
// voices while the audio thread calls MixInto or Snapshot. The lock is held only while copying a
// voice list or mixing one buffer; no callback runs under it.
//
// Positions: the game's clock (AudioSource::time, advanced by frame time) decides when a voice starts
// and stops; the mixer keeps its own read position per voice, which starts at the source's position
// when it is (re)started (Play, UnPause, SetTime) and then advances with the frames mixed. A voice
// that reaches the end of a non-looping clip is silent until the game removes it.
#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// One playing sound as the mixer sees it.
struct AudioVoice {
    std::uint64_t sourceId = 0;    // the AudioSource's InstanceId
    std::uint64_t playSerial = 0;  // changes when the source restarts or seeks
    std::shared_ptr<const AudioClip> clip;
    double position = 0;           // frames of the clip; the mixer's read position in a Snapshot
    float gain = 1;                // source volume, 0 when muted (the master volume applies on top)
    bool loop = false;
    float pitch = 1;
};

// AudioMixer: shared (std::shared_ptr) between the engine's AudioSystem and the frontend.
class AudioMixer {
public:
    // Adds or updates a voice. With a new playSerial the read position restarts at voice.position.
    void SetVoice(const AudioVoice& voice);
    void RemoveVoice(std::uint64_t sourceId);
    void Clear();
    void SetMasterVolume(float volume);  // the listener volume, 0..1
    void SetPaused(bool paused);         // silent and not advancing while paused

    std::vector<AudioVoice> Snapshot() const;
    // Overwrites out[0 .. frames*channels) with the mix of every voice at the output sample rate:
    // linear resampling (clip rate and pitch), mono clips on every channel, stereo clips on channels
    // 0 and 1 (averaged for a mono output), gain × master volume × kHeadroom, then the limiter.
    // Silence where nothing plays. Bad arguments (frames or channels < 1, rate < 1, null out) write
    // nothing.
    void MixInto(float* out, int frames, int channels, int sampleRate);

    // The bus leaves headroom for voices that sum: one full-scale voice comes out at this level.
    static constexpr float kHeadroom = 0.7f;
    // The limiter keeps every sample within ±kCeiling. When a frame's peak would pass it, the gain
    // drops at once to bring that frame to the ceiling (no sample ever clips), then recovers towards
    // 1 with a time constant of kReleaseSeconds, so a loud moment dips the mix instead of distorting.
    static constexpr float kCeiling = 0.9f;
    static constexpr float kReleaseSeconds = 0.08f;
    float limiterGain() const;  // 1 when the limiter is not working

private:
    void Limit(float* out, int frames, int channels, int sampleRate);  // under mutex_

    struct Entry {
        AudioVoice voice;
        bool done = false;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> voices_;
    float master_ = 1;
    float limiterGain_ = 1;
    bool paused_ = false;
};

}  // namespace engine
