// Sound data: float PCM samples of one or two channels at a sample rate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// AudioClip: a shared, immutable asset (std::shared_ptr<AudioClip>); safe to read from any thread.
class AudioClip {
public:
    // `samples` are interleaved (L R L R... for stereo), nominally in -1..1. Returns nullptr, with a
    // log line, when channels is not 1 or 2, the rate is not positive, or the sample count is not a
    // whole number of frames.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int sampleRate, std::vector<float> samples);
    // A clip of silence of the given length (for stand-ins where only the length matters).
    static std::shared_ptr<AudioClip> CreateSilent(std::string name, float seconds, int channels = 1, int sampleRate = 44100);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    std::int64_t frames() const { return static_cast<std::int64_t>(samples_.size()) / channels_; }
    float length() const { return static_cast<float>(static_cast<double>(frames()) / sampleRate_); }
    const std::vector<float>& samples() const { return samples_; }
    // The sample of one channel at a frame (0 outside the clip; channel 1 of a mono clip is channel 0).
    float Sample(std::int64_t frame, int channel) const;

    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);

private:
    std::string name_;
    int channels_;
    int sampleRate_;
    std::vector<float> samples_;
};

}  // namespace engine
