/*
 * Drives the registered sources from the engine's frame phases and passes the global volume and
 * pause state to the mixer. Sources advance at FrameStart, and at EndOfFrame the playing ones send
 * their current settings again. The AudioListener functions at the end reach the same state
 * through the current engine, adding the system on first use.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSystem::AudioSystem() : mixer_(std::make_shared<AudioMixer>()) {}

// The mixer can outlive this system in other holders, so its voices are dropped to leave it
// silent.
AudioSystem::~AudioSystem() { mixer_->Clear(); }

AudioSystem* AudioSystem::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetOrAddSystem<AudioSystem>() : nullptr;
}

void AudioSystem::SetVolume(float volume) {
    // Tested before the clamp, because std::clamp would let NaN through to the mixer.
    if (!std::isfinite(volume)) {
        Log::Warning("audio: listener volume {} refused; it stays {}", volume, volume_);
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    mixer_->SetMasterVolume(volume_);
}

void AudioSystem::SetListenerPaused(bool paused) {
    listenerPaused_ = paused;
    UpdatePaused();
}

void AudioSystem::OnPause(bool paused) {
    appPaused_ = paused;
    UpdatePaused();
}

// Either flag is enough to pause: when the application resumes while the listener is still paused,
// the mix stays silent.
void AudioSystem::UpdatePaused() { mixer_->SetPaused(listenerPaused_ || appPaused_); }

std::vector<AudioSource*> AudioSystem::Sources() const {
    std::vector<AudioSource*> out;
    for (const auto& r : sources_)
        if (AudioSource* s = r.Get(); s && (s->isPlaying() || s->isPaused())) out.push_back(s);
    return out;
}

void AudioSystem::Register(AudioSource& source) {
    // Begin registers on each start, and a second entry would advance the source twice per frame.
    // A source already listed keeps its place.
    for (const auto& r : sources_)
        if (r.Get() == &source) return;
    sources_.emplace_back(&source);
}

void AudioSystem::Unregister(const AudioSource& source) {
    std::erase_if(sources_, [&source](const Ref<AudioSource>& r) { return r.Get() == &source; });
}

void AudioSystem::Tick(FramePhase phase, const Time& time) {
    if (phase == FramePhase::FrameStart) {
        // Comes before the pause check, so references to destroyed sources are dropped during a
        // pause too.
        std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
        if (listenerPaused_ || appPaused_) return;
        // A copy into a kept buffer: a source may start or stop others while it advances.
        snapshot_.assign(sources_.begin(), sources_.end());
        // Each reference is resolved just before use, so a source destroyed by an earlier one in
        // this pass is skipped.
        for (const auto& r : snapshot_)
            if (AudioSource* s = r.Get()) s->Advance(time.unscaledDeltaTime, time.frameCount);
        // Drops the references but keeps the capacity for the next frame.
        snapshot_.clear();
    } else if (phase == FramePhase::EndOfFrame) {
        // Volume, mute and loop set during the frame reach the mixer.
        for (const auto& r : sources_)
            if (AudioSource* s = r.Get(); s && s->isPlaying()) mixer_->SetVoice(s->MakeVoice());
    }
}

// ---------------------------------------------------------------- listener facade

float AudioListener::volume() {
    Engine* e = Engine::Current();
    return e ? e->GetOrAddSystem<AudioSystem>().volume() : 1.0f;
}

void AudioListener::SetVolume(float v) {
    if (AudioSystem* s = AudioSystem::Current()) s->SetVolume(v);
    else Log::Warning("audio: no engine; listener volume not set");
}

bool AudioListener::pause() {
    // Without an engine this yields false before any system is requested.
    Engine* e = Engine::Current();
    return e && e->GetOrAddSystem<AudioSystem>().listenerPaused();
}

void AudioListener::SetPause(bool paused) {
    if (AudioSystem* s = AudioSystem::Current()) s->SetListenerPaused(paused);
    else Log::Warning("audio: no engine; listener pause not set");
}

}  // namespace engine
