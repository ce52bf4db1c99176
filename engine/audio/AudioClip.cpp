/*
 * Builds clips from interleaved PCM and reads single samples back. Create checks channels, rate
 * and sample count before it constructs, and frames() and length() rely on that because they
 * divide by the first two. CreateSilent computes a buffer size and then goes through Create as
 * well.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <cmath>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int sampleRate, std::vector<float> samples) {
    // Tested first because the frame check below takes a remainder by channels, which must not be
    // zero.
    if (channels != 1 && channels != 2) {
        Log::Warning("audio clip {}: {} channels (1 or 2 expected); not created", name, channels);
        return nullptr;
    }
    if (sampleRate <= 0) {
        Log::Warning("audio clip {}: sample rate {} is not positive; not created", name, sampleRate);
        return nullptr;
    }
    if (samples.size() % static_cast<size_t>(channels) != 0) {
        Log::Warning("audio clip {}: {} samples are not a whole number of {}-channel frames; not created", name,
                     samples.size(), channels);
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), channels, sampleRate, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::CreateSilent(std::string name, float seconds, int channels, int sampleRate) {
    // Written as !(seconds >= 0) so that NaN, which fails every comparison, is refused too.
    if (!(seconds >= 0) || !std::isfinite(seconds) || sampleRate <= 0 || (channels != 1 && channels != 2)) {
        Log::Warning("audio clip {}: silent clip of {} s, {} channels at {} Hz is not possible; not created", name, seconds,
                     channels, sampleRate);
        return nullptr;
    }
    // Rounded to the nearest frame: 0.5 s at 44100 Hz gives 22050 frames, or 44100 samples in
    // stereo.
    const auto frames = static_cast<size_t>(std::llround(static_cast<double>(seconds) * sampleRate));
    return Create(std::move(name), channels, sampleRate, std::vector<float>(frames * static_cast<size_t>(channels), 0.0f));
}

float AudioClip::Sample(std::int64_t frame, int channel) const {
    if (frame < 0 || frame >= frames()) return 0;
    // Keeps the index inside the frame for any channel number: stereo frame 3, channel 1 reads
    // samples_[7].
    const int c = channels_ == 1 ? 0 : (channel > 0 ? 1 : 0);
    return samples_[static_cast<size_t>(frame) * static_cast<size_t>(channels_) + static_cast<size_t>(c)];
}

}  // namespace engine
