// The audio manager: plays the game's sounds by name and its looping music, under the persisted
// sound and music switches.
#pragma once

#include "framework/Singleton.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
}

namespace Brelk::Audio {

// AudioManager: single instance (Singleton) that plays clips through audio sources it adds to its own
// scene object. Names resolve to the first `sounds` entry with that key, else to a group's clip by
// the group's key followed by the clip's index. One-shot sources are tracked in `soundEffects` and
// destroyed by the manager 0.05 s of real time after their clip ends; looping sources are held in
// `musicEffects` by name until replaced or deleted. The sources belong to the manager's object; the
// manager and its callers hold them only through engine::Ref (a caller may destroy the source it got
// back to stop it early). Clips are shared assets.
class AudioManager : public Brelk::Singleton<AudioManager> {
public:
    using Clip = std::shared_ptr<engine::AudioClip>;
    using Callback = std::function<void()>;

    struct Atributes {
        std::string key;
        Clip clip;
    };
    struct SoundsGroup {
        std::string key;
        std::vector<Clip> clips;
    };
    enum class EnTypePlay { SPECIFIC = 0, RANDOM = 1 };

    // Scene data.
    std::vector<Atributes> sounds;
    std::vector<SoundsGroup> groups;
    int maxCountIndexesOneGroup = 3;
    std::vector<int> queueIndexes;

    Clip tapButton;
    Clip actionNotPossible;
    Clip spentMoney, spawnMoney, addCoin, notEnoughMoney;
    Clip spentCrystal, spawnCrystal, addCrystal, notEnoughCrystal;

    // Run-time state.
    std::vector<engine::Ref<engine::AudioSource>> soundEffects;
    std::map<std::string, engine::Ref<engine::AudioSource>> musicEffects;
    bool soundState = true;
    bool musicState = true;

    // --- class-level operations (each forwards to the instance) ---
    // One-shot play; the source, or nullptr when the name or the clip gives nothing to play.
    static engine::AudioSource* Play(const std::string& _key, Callback _funcAfterFinish = nullptr);
    static engine::AudioSource* Play(const Clip& _clip, Callback _funcAfterFinish = nullptr);
    static engine::AudioSource* Play(const std::string& _keyGroup, int _index, Callback _funcAfterFinish = nullptr);
    static engine::AudioSource* PlayRandom(const std::string& _keyGroup, Callback _funcAfterFinish = nullptr);
    // Limited play: nothing (nullptr) while `maxCountIndexesOneGroup` plays of this queue index sound.
    static engine::AudioSource* PlayRandom(const std::string& _keyGroup, int _indexGroupQueue);
    static engine::AudioSource* PlayLoop(const std::string& _key);
    static engine::AudioSource* PlayLoopRandom(const std::string& _keyGroup);
    static void SwapMusic(const std::string& _oldKey, const std::string& _newKey, EnTypePlay _typePlay);
    static void DeleteMusic(const std::string& _key);
    static int GetCountClipsInGroup(const std::string& _keyGroup);
    static int GetSizeSoundsGroup(const std::string& _key);
    static bool GetStateSound();
    static bool GetStateMusic();
    static void ActivateSound(bool _state);
    static void ActivateMusic(bool _state);

    // --- instance operations ---
    engine::AudioSource* PlayLocal(const std::string& _key, Callback _funcAfterFinish);
    engine::AudioSource* PlayLocal(const Clip& _clip, Callback _funcAfterFinish);
    engine::AudioSource* PlayLoopLocal(const std::string& _key);
    void DeleteMusicLocal(const std::string& _key);
    Clip GetClip(const std::string& _key) const;
    int GetGroupSize(const std::string& _keyGroup) const;
    // A new source on the manager's object holding the clip; nullptr without a clip.
    engine::AudioSource* ClipToSource(const Clip& _clip, bool _isLoop);
    void SetSoundState(engine::AudioSource& _source, bool _state);
    void SetMusicState(engine::AudioSource& _source, bool _state);
    void ActivateSoundLocal(bool _state);
    void ActivateMusicLocal(bool _state);
    // Runs `_func` after `_time` seconds of real (unscaled) time, in a routine of this manager.
    using engine::Component::Invoke;
    void Invoke(Callback _func, float _time);

protected:
    void Awake() override;

private:
    // The one-shot core; `_name` is what the "sound" trace record reports.
    engine::AudioSource* PlayNamed(const std::string& _name, const Clip& _clip, Callback _funcAfterFinish);
    const SoundsGroup* FindGroup(const std::string& _keyGroup) const;
    int RandomIndex(const std::string& _keyGroup) const;
};

}  // namespace Brelk::Audio
