// The engine's audio module: advances playing sources each frame and feeds the mixer.
#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace engine {

class AudioSource;

// AudioSystem: owned by the engine (GetOrAddSystem); the mixer is shared with the frontend, which
// keeps its own std::shared_ptr so the audio callback stays valid after the engine is gone.
class AudioSystem final : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    // The current engine's system (added if missing); nullptr with no engine.
    static AudioSystem* Current();

    const std::shared_ptr<AudioMixer>& mixer() const { return mixer_; }
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool listenerPaused() const { return listenerPaused_; }
    void SetListenerPaused(bool paused);

    // Sources now playing (or paused), in the order they started.
    std::vector<AudioSource*> Sources() const;

    void Tick(FramePhase phase, const Time& time) override;
    void OnPause(bool paused) override;

    void Register(AudioSource& source);
    void Unregister(const AudioSource& source);

private:
    void UpdatePaused();

    std::shared_ptr<AudioMixer> mixer_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioSource>> snapshot_;  // kept between frames: no allocation per frame
    float volume_ = 1;
    bool listenerPaused_ = false;
    bool appPaused_ = false;
};

}  // namespace engine
