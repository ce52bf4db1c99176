#include "AudioOutput.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <system_error>

namespace frontend {

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open(std::shared_ptr<engine::AudioMixer> mixer) {
    Close();
    FinishClosing();
    if (!mixer) return false;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            engine::Log::Info("audio: no audio device ({}); the game runs silent", SDL_GetError());
            return false;
        }
        ownsSubsystem_ = true;
    }
    mixer_ = std::move(mixer);
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // 512 frames (about 11 ms): low latency for the pour, and closing the device (SDL lets two
    // buffers drain first) stays short.
    want.samples = 512;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        engine::Log::Info("audio: no audio device ({}); the game runs silent", SDL_GetError());
        Close();
        return false;
    }
    rate_ = have.freq;
    channels_ = have.channels;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

namespace {
// Devices being closed by threads of their own, and whether the audio subsystem is to be quit once
// they have (lock-free and trivially destructible: a closing thread may outlive main).
std::atomic<int> gClosing{0};
std::atomic<bool> gQuitAudioAfterClosing{false};
}  // namespace

bool AudioOutput::Closing() { return gClosing.load() != 0; }

void AudioOutput::FinishClosing() {
    for (int n = gClosing.load(); n != 0; n = gClosing.load()) gClosing.wait(n);
    if (gQuitAudioAfterClosing.exchange(false)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}

void AudioOutput::CloseInBackground() {
    if (!device_) {
        Close();
        return;
    }
    // Paused, the callback does not run again once this returns (SDL holds the device's lock around it).
    SDL_PauseAudioDevice(device_, 1);
    const SDL_AudioDeviceID device = device_;
    gClosing.fetch_add(1);
    try {
        std::thread([device] {
            SDL_CloseAudioDevice(device);
            gClosing.fetch_sub(1);
            gClosing.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        gClosing.fetch_sub(1);
        Close();
        return;
    }
    device_ = 0;
    mixer_.reset();
    if (ownsSubsystem_) {
        gQuitAudioAfterClosing.store(true);
        ownsSubsystem_ = false;
    }
}

void AudioOutput::Close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback
        device_ = 0;
    }
    mixer_.reset();
    if (ownsSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
    }
}

void AudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    const int channels = out->channels_ > 0 ? out->channels_ : 2;
    const int frames = bytes / static_cast<int>(sizeof(float)) / channels;
    if (!out->mixer_ || frames < 1) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    out->mixer_->MixInto(reinterpret_cast<float*>(stream), frames, channels, out->rate_);
}

}  // namespace frontend
