// The speakers: an SDL audio device whose callback pulls the engine's mixer.
#pragma once

#include "engine/audio/AudioMixer.h"

#include <cstdint>
#include <memory>

namespace frontend {

// AudioOutput: owns the SDL audio device and a share of the mixer, so the callback stays valid
// whatever happens to the engine. Main thread for every call; the callback runs on SDL's thread.
class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device and starts playing; false (with a log line) when there is none.
    bool Open(std::shared_ptr<engine::AudioMixer> mixer);
    // Closes the device, waiting for SDL to let two buffers drain first (20-30 ms).
    void Close();
    // Closes it without waiting: the device is paused (the callback never runs again, so neither
    // this object nor the mixer is touched any more) and closed by a thread of its own, which a
    // process that ends meanwhile does not wait for. The audio subsystem, when this object started
    // it, is left running until FinishClosing. Falls back to Close() when no thread can be had.
    void CloseInBackground();
    // Whether devices are being closed in the background.
    static bool Closing();
    // Waits for the devices being closed in the background, then quits the audio subsystem if one
    // of them had started it (and SDL if nothing else runs). Main thread; called before SDL is
    // started or quit again, so those calls never race the closing thread.
    static void FinishClosing();
    bool isOpen() const { return device_ != 0; }
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::shared_ptr<engine::AudioMixer> mixer_;
    std::uint32_t device_ = 0;
    int rate_ = 0;
    int channels_ = 0;
    bool ownsSubsystem_ = false;
};

}  // namespace frontend
