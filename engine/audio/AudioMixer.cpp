/*
 * Keeps one entry per source id and sums the entries into the caller's buffer. SetVoice adds or
 * updates an entry; MixInto resamples each from its own read position, moves that position on, and
 * passes the sum to Limit. The limiter gain and the positions carry over between buffers, so
 * consecutive calls join without a jump.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioMixer::SetVoice(const AudioVoice& voice) {
    std::lock_guard lock(mutex_);
    for (auto& e : voices_) {
        if (e.voice.sourceId != voice.sourceId) continue;
        // Only a new serial or another clip takes the incoming position. Otherwise the mixer's own
        // position and done flag stay, so a routine gain or pitch update neither makes the sound
        // skip nor revives a finished voice.
        const bool restart = e.voice.playSerial != voice.playSerial || e.voice.clip != voice.clip;
        const double pos = e.voice.position;
        e.voice = voice;
        if (restart) {
            e.done = false;
        } else {
            e.voice.position = pos;
        }
        return;
    }
    voices_.push_back({voice, false});
}

void AudioMixer::RemoveVoice(std::uint64_t sourceId) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [sourceId](const Entry& e) { return e.voice.sourceId == sourceId; });
}

void AudioMixer::Clear() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

std::vector<AudioVoice> AudioMixer::Snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<AudioVoice> out;
    out.reserve(voices_.size());
    for (const auto& e : voices_) out.push_back(e.voice);
    return out;
}

void AudioMixer::MixInto(float* out, int frames, int channels, int sampleRate) {
    if (!out || frames < 1 || channels < 1 || sampleRate < 1) return;
    const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    // Cleared before the pause check, so a paused mixer hands back silence and not the buffer's
    // old contents.
    std::fill(out, out + total, 0.0f);
    std::lock_guard lock(mutex_);
    if (paused_) return;
    for (auto& e : voices_) {
        AudioVoice& v = e.voice;
        if (e.done || !v.clip || v.clip->frames() == 0) continue;
        const AudioClip& clip = *v.clip;
        const double length = static_cast<double>(clip.frames());
        // Clip frames per output frame: a 22050 Hz clip mixed at 44100 Hz with pitch 1 moves 0.5
        // each time. A pitch of 0 holds the position still.
        const double step = static_cast<double>(clip.sampleRate()) / sampleRate * std::max(0.0f, v.pitch);
        const float gain = v.gain * master_ * kHeadroom;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= length) {
                if (!v.loop) {
                    e.done = true;
                    break;
                }
                // The remainder keeps the overshoot: in a 100-frame loop, position 100.5 continues
                // at 0.5. It also copes with a step longer than the clip.
                v.position = std::fmod(v.position, length);
            }
            const auto i0 = static_cast<std::int64_t>(v.position);
            const float frac = static_cast<float>(v.position - static_cast<double>(i0));
            std::int64_t i1 = i0 + 1;
            // At the last frame a loop blends towards frame 0 to join its ends, while a one-shot
            // repeats its last frame.
            if (i1 >= clip.frames()) i1 = v.loop ? 0 : clip.frames() - 1;
            float l = clip.Sample(i0, 0) + (clip.Sample(i1, 0) - clip.Sample(i0, 0)) * frac;
            float r = clip.Sample(i0, 1) + (clip.Sample(i1, 1) - clip.Sample(i0, 1)) * frac;
            float* o = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
            // Zero gain skips only the adding. The position still advances, so an unmuted voice
            // comes back in at the right place.
            if (gain != 0) {
                if (channels == 1) {
                    o[0] += 0.5f * (l + r) * gain;
                } else if (clip.channels() == 1) {
                    for (int c = 0; c < channels; ++c) o[c] += l * gain;
                } else {
                    o[0] += l * gain;
                    o[1] += r * gain;
                }
            }
            v.position += step;
        }
    }
    Limit(out, frames, channels, sampleRate);
}

void AudioMixer::Limit(float* out, int frames, int channels, int sampleRate) {
    // The share of the remaining distance to 1 recovered per frame; after kReleaseSeconds about
    // 37% of the gap is left.
    const float release = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(sampleRate)));
    float gain = limiterGain_;
    for (int f = 0; f < frames; ++f) {
        float* o = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
        float peak = 0;
        for (int c = 0; c < channels; ++c) {
            // A voice with a NaN or infinite sample must not poison the limiter's state.
            if (!std::isfinite(o[c])) o[c] = 0;
            peak = std::max(peak, std::abs(o[c]));
        }
        const float wanted = peak > kCeiling ? kCeiling / peak : 1.0f;
        // A peak of 1.8 wants gain 0.5 and gets it on this very frame, while recovery is limited
        // to the release step. One gain serves the whole frame, which keeps the balance between
        // channels.
        gain = std::min(wanted, gain + (1.0f - gain) * release);
        for (int c = 0; c < channels; ++c) o[c] = std::clamp(o[c] * gain, -kCeiling, kCeiling);
    }
    limiterGain_ = gain;
}

float AudioMixer::limiterGain() const {
    std::lock_guard lock(mutex_);
    return limiterGain_;
}

}  // namespace engine
