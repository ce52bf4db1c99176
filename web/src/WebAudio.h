// Sound in the page: the engine's mixer runs on the main thread, once a frame, a little ahead of the
// speakers, and an AudioWorklet plays what it made (the worklet's own thread never runs game code).
#pragma once

#include "engine/audio/AudioMixer.h"

#include <memory>
#include <vector>

namespace web {

// How many frames to mix now so that `lead` frames are queued ahead of the speakers: `written` is
// every frame handed to the worklet so far, `played` every frame the audio clock has passed. After
// an underrun (played beyond written: the page stalled and the worklet played silence) the queue is
// empty and `written` is moved up to `played`. At most `lead` frames a call.
int FramesToMix(double& written, double played, int lead);

// WebAudioOutput: one per page. Main thread only.
class WebAudioOutput {
public:
    // Starts an AudioContext and loads the worklet (which is ready a moment later; until then Pump
    // mixes nothing). False, with a log line, when the browser has no AudioWorklet.
    bool Open(std::shared_ptr<engine::AudioMixer> mixer);
    // Mixes what keeps the worklet's queue LeadSeconds ahead, and posts it. Call once a frame, with
    // the time since the last call.
    void Pump(double frameSeconds);
    bool isOpen() const { return mixer_ != nullptr; }

    // How far ahead of the speakers to mix, given the slowest recent frame: two and a half frames,
    // so one late frame never leaves the worklet empty; within kMinLead (a phone at full speed) and
    // kMaxLead (a page drawing a few frames a second: late sound rather than broken sound).
    static double LeadSeconds(double slowFrameSeconds);
    static constexpr double kMinLead = 0.1;
    static constexpr double kMaxLead = 0.5;
    static constexpr int kChannels = 2;

private:
    std::shared_ptr<engine::AudioMixer> mixer_;
    std::vector<float> buffer_;
    double written_ = 0;
    double slowFrame_ = 0;  // the slowest recent frame, decaying
    int rate_ = 0;
};

}  // namespace web
