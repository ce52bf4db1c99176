#include "WebAudio.h"

#include "engine/core/Log.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace web {
namespace {

// clang-format off
// Creates the context (Module.cafeAudio: the context, the worklet's node once it is loaded, the frames
// posted to it) and loads the worklet from a Blob: the processor keeps the chunks posted to it
// (interleaved stereo) and plays them in order, silence when there are none. Returns the context's
// sample rate, 0 when the browser has no AudioWorklet.
EM_JS(int, js_audio_open, (), {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context || !window.AudioWorkletNode) return 0;
  const ctx = new Context({ latencyHint: "interactive" });
  const audio = { ctx: ctx, node: null, start: 0, posted: 0 };
  Module.cafeAudio = audio;
  const source = `
    class CafeOutput extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = [];
        this.offset = 0;
        this.port.onmessage = (e) => this.queue.push(e.data);
      }
      process(inputs, outputs) {
        const out = outputs[0], left = out[0], right = out[1] || out[0], n = left.length;
        let i = 0;
        while (i < n && this.queue.length) {
          const chunk = this.queue[0], frames = chunk.length >> 1;
          const take = Math.min(n - i, frames - this.offset);
          for (let k = 0, s = 2 * this.offset; k < take; ++k, s += 2) {
            left[i + k] = chunk[s];
            right[i + k] = chunk[s + 1];
          }
          i += take;
          this.offset += take;
          if (this.offset >= frames) { this.queue.shift(); this.offset = 0; }
        }
        for (; i < n; ++i) { left[i] = 0; right[i] = 0; }
        return true;
      }
    }
    registerProcessor("cafe-output", CafeOutput);`;
  const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
  ctx.audioWorklet.addModule(url).then(() => {
    URL.revokeObjectURL(url);
    audio.node = new AudioWorkletNode(ctx, "cafe-output", { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
    audio.node.connect(ctx.destination);
    audio.start = ctx.currentTime;
  }, (e) => { if (window.cafe) window.cafe.log.push("audio: " + e); });
  if (ctx.state !== "running") ctx.resume().catch(() => {});
  return ctx.sampleRate;
});
// Frames the audio clock has passed since the worklet started; -1 while it is not ready.
EM_JS(double, js_audio_played, (), {
  const a = Module.cafeAudio;
  if (!a || !a.node) return -1;
  return Math.max(0, (a.ctx.currentTime - a.start) * a.ctx.sampleRate);
});
EM_JS(void, js_audio_post, (const float* samples, int count), {
  const a = Module.cafeAudio;
  if (!a || !a.node) return;
  const chunk = HEAPF32.slice(samples >> 2, (samples >> 2) + count);
  a.posted += count >> 1;
  a.node.port.postMessage(chunk, [chunk.buffer]);
});
// clang-format on

}  // namespace

int FramesToMix(double& written, double played, int lead) {
    if (lead <= 0) return 0;
    if (written < played) written = played;  // an underrun: nothing is queued any more
    const double queued = written - played;
    const double want = static_cast<double>(lead) - queued;
    if (want < 1) return 0;
    return static_cast<int>(std::min(std::ceil(want), static_cast<double>(lead)));
}

bool WebAudioOutput::Open(std::shared_ptr<engine::AudioMixer> mixer) {
    if (!mixer) return false;
    rate_ = js_audio_open();
    if (rate_ <= 0) {
        engine::Log::Info("audio: the browser has no AudioWorklet; the game runs silent");
        return false;
    }
    mixer_ = std::move(mixer);
    written_ = 0;
    return true;
}

double WebAudioOutput::LeadSeconds(double slowFrameSeconds) {
    return std::clamp(2.5 * slowFrameSeconds, kMinLead, kMaxLead);
}

void WebAudioOutput::Pump(double frameSeconds) {
    if (!mixer_) return;
    // A slow frame is remembered at once and forgotten over about a second of frames.
    slowFrame_ = std::max(std::clamp(frameSeconds, 0.0, 1.0), slowFrame_ * 0.98);
    const double played = js_audio_played();
    if (played < 0) return;
    const int frames = FramesToMix(written_, played, static_cast<int>(LeadSeconds(slowFrame_) * rate_));
    if (frames <= 0) return;
    buffer_.resize(static_cast<size_t>(frames) * kChannels);
    mixer_->MixInto(buffer_.data(), frames, kChannels, rate_);
    js_audio_post(buffer_.data(), static_cast<int>(buffer_.size()));
    written_ += frames;
}

}  // namespace web
