/*
 * Runs a source's play state on the game clock and mirrors it to the mixer as a voice. Play and
 * UnPause both go through Begin, which registers the source and publishes its voice; Advance then
 * moves time_ and ends a one-shot through Stop. Raising serial_ makes the mixer jump to time_,
 * whereas a publish without it leaves the mixer's read position alone.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Absorbs rounding in the summed frame times, so a total a hair below the clip length still counts
// as the end.
constexpr double kTimeTolerance = 1e-6;
}

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
    if (!clip) {
        Log::Warning("audio source {}: Play with no clip; nothing plays", gameObject().Name());
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("audio source {}: Play on a disabled source; nothing plays", gameObject().Name());
        return;
    }
    // Reset before Begin, which publishes the start position computed from time_.
    time_ = 0;
    Begin();
    if (EventTrace::Enabled())
        EventTrace::Emit("audio-play", {{"clip", clip->name()}, {"object", gameObject().Name()}, {"loop", loop}, {"mute", mute}});
}

void AudioSource::Begin() {
    playing_ = true;
    paused_ = false;
    // Remembered so that Advance can notice when the public clip field has been swapped.
    playingClip_ = clip;
    startFrame_ = engine().time().frameCount;
    ++serial_;
    // Must precede Publish, which only looks the system up and does nothing if it has not been
    // added yet.
    engine().GetOrAddSystem<AudioSystem>().Register(*this);
    Publish();
}

void AudioSource::Pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
    // Only the voice goes; the source stays registered and keeps time_, from which UnPause
    // resumes.
    Unpublish();
}

void AudioSource::UnPause() {
    if (!paused_) return;
    if (!isActiveAndEnabled() || !clip) {
        Log::Warning("audio source {}: UnPause on a disabled source or without a clip; ignored", gameObject().Name());
        return;
    }
    Begin();
}

void AudioSource::Stop() {
    const bool was = playing_ || paused_;
    playing_ = false;
    paused_ = false;
    time_ = 0;
    playingClip_.reset();
    // An idle source leaves here without touching the engine, so a repeated Stop, as when
    // OnDestroy follows OnDisable, is harmless.
    if (!was) return;
    Unpublish();
    if (auto* sys = engine().FindSystem<AudioSystem>()) sys->Unregister(*this);
}

void AudioSource::SetTime(float seconds) {
    const double len = clip ? static_cast<double>(clip->length()) : 0.0;
    // A non-finite time counts as 0, and without a clip the upper bound is 0 as well.
    time_ = std::clamp(std::isfinite(seconds) ? static_cast<double>(seconds) : 0.0, 0.0, len);
    // When not playing, only time_ changes; a paused source publishes it on UnPause.
    if (playing_) {
        ++serial_;
        Publish();
    }
}

std::int64_t AudioSource::timeSamples() const {
    return clip ? static_cast<std::int64_t>(time_ * clip->sampleRate()) : 0;
}

void AudioSource::Advance(double seconds, std::uint64_t frame) {
    if (!playing_ || frame == startFrame_) return;
    if (clip != playingClip_) {  // the clip was replaced while playing
        Stop();
        return;
    }
    const double len = clip ? static_cast<double>(clip->length()) : 0.0;
    time_ += seconds * std::clamp(pitch, 0.0f, 3.0f);
    // A 2 s loop that reaches 2.1 s goes on at 0.1 s. A looping clip of zero length takes the
    // other branch and stops, since fmod by 0 gives NaN.
    if (loop && len > 0) {
        if (time_ >= len) time_ = std::fmod(time_, len);
    } else if (time_ >= len - kTimeTolerance) {
        Stop();
        return;
    }
    Publish();
}

AudioVoice AudioSource::MakeVoice() const {
    AudioVoice v;
    v.sourceId = InstanceId();
    v.playSerial = serial_;
    v.clip = playingClip_;
    v.position = playingClip_ ? time_ * playingClip_->sampleRate() : 0.0;
    v.gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    v.loop = loop;
    v.pitch = std::clamp(pitch, 0.0f, 3.0f);
    return v;
}

void AudioSource::Publish() const {
    if (auto* sys = engine().FindSystem<AudioSystem>()) sys->mixer()->SetVoice(MakeVoice());
}

void AudioSource::Unpublish() const {
    if (auto* sys = engine().FindSystem<AudioSystem>()) sys->mixer()->RemoveVoice(InstanceId());
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
