/*
 * Plays one-shot sounds and looping music through audio sources added to the manager's own object.
 * The static calls resolve the single instance and forward to it; a name becomes a clip in
 * GetClip, a clip becomes a source in ClipToSource. One-shots then go through PlayNamed, which
 * schedules their removal, while loops stay in a map by name until deleted. The sound switch mutes
 * running one-shots, whereas the music switch pauses and resumes loops, and both are read from the
 * save store in Awake.
 */
#include "framework/audio/AudioManager.h"

#include "framework/save/SaveManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"

#include <algorithm>
#include <charconv>

namespace Brelk::Audio {
namespace {

// The margin of real time a one-shot source outlives its clip by.
constexpr float kCleanUpDelay = 0.05f;

// Callers check isPlaying first, so a record means the source really started; a muted one-shot is
// still recorded, with mute set to true.
void TraceSound(const std::string& _name, bool _mute) {
    engine::EventTrace::Emit("sound", [&](nlohmann::json& j) {
        j["name"] = _name;
        j["mute"] = _mute;
    });
}

// Both parameters are taken by value because the coroutine outlives the call that starts it:
// references would dangle after the first suspension.
engine::Routine AfterRealtime(float _seconds, AudioManager::Callback _func) {
    co_await engine::WaitForSecondsRealtime{_seconds};
    _func();
}

// The index i for which `_name` is `_key` followed by i in decimal, or -1.
int DerivedIndex(const std::string& _name, const std::string& _key) {
    // The name must be longer than the key, which also makes reading *first below valid: "Drop"
    // against the key "Drop" stops here with -1.
    if (_name.size() <= _key.size() || _name.compare(0, _key.size(), _key) != 0) return -1;
    const char* first = _name.data() + _key.size();
    const char* last = _name.data() + _name.size();
    if (*first == '0' && last - first > 1) return -1;  // "Drop01" is not a name the group forms
    int index = -1;
    // The whole rest must be one number. For the key "Drop", "Drop12" gives 12; "Drop1x" fails
    // because parsing stops before the end, "Drop-1" because the index is negative, and a number
    // too large for int through ec.
    auto [end, ec] = std::from_chars(first, last, index);
    if (ec != std::errc() || end != last || index < 0) return -1;
    return index;
}

}  // namespace

// --- class-level operations ---

engine::AudioSource* AudioManager::Play(const std::string& _key, Callback _funcAfterFinish) {
    return Instance()->PlayLocal(_key, std::move(_funcAfterFinish));
}

engine::AudioSource* AudioManager::Play(const Clip& _clip, Callback _funcAfterFinish) {
    return Instance()->PlayLocal(_clip, std::move(_funcAfterFinish));
}

// Takes the clip straight from the group, so a `sounds` entry of the same formed name is not
// consulted here, unlike in PlayRandom, which goes through GetClip. The formed name, such as
// "Drop2" for index 2, serves only the trace.
engine::AudioSource* AudioManager::Play(const std::string& _keyGroup, int _index, Callback _funcAfterFinish) {
    AudioManager* self = Instance();
    const SoundsGroup* group = self->FindGroup(_keyGroup);
    if (!group || _index < 0 || _index >= static_cast<int>(group->clips.size())) return nullptr;
    return self->PlayNamed(_keyGroup + std::to_string(_index), group->clips[static_cast<size_t>(_index)],
                           std::move(_funcAfterFinish));
}

engine::AudioSource* AudioManager::PlayRandom(const std::string& _keyGroup, Callback _funcAfterFinish) {
    AudioManager* self = Instance();
    return self->PlayLocal(_keyGroup + std::to_string(self->RandomIndex(_keyGroup)), std::move(_funcAfterFinish));
}

// `queueIndexes` holds one entry per sounding play, so the number of equal entries is the number
// of plays in that queue. With the limit at 3, a fourth play of queue 7 returns nullptr until one
// of the three has finished; other queue numbers are unaffected.
engine::AudioSource* AudioManager::PlayRandom(const std::string& _keyGroup, int _indexGroupQueue) {
    AudioManager* self = Instance();
    if (std::count(self->queueIndexes.begin(), self->queueIndexes.end(), _indexGroupQueue) >=
        self->maxCountIndexesOneGroup)
        return nullptr;
    // The slot is taken before playing so that `release` has an entry to remove on both paths,
    // after the clip or after a miss.
    self->queueIndexes.push_back(_indexGroupQueue);
    const engine::Ref<AudioManager> ref(self);
    // Holds the manager through a Ref because it runs after the clip, when the manager may be
    // gone. It erases a single matching entry, since equal entries stand for other plays that
    // still sound.
    auto release = [ref, _indexGroupQueue] {
        AudioManager* m = ref.Get();
        if (!m) return;
        auto it = std::find(m->queueIndexes.begin(), m->queueIndexes.end(), _indexGroupQueue);
        if (it != m->queueIndexes.end()) m->queueIndexes.erase(it);
    };
    // The lambda converts to Callback and not to int, so this picks the other overload and does
    // not recurse.
    engine::AudioSource* source = PlayRandom(_keyGroup, release);
    // Nothing sounds when the drawn name has no clip; the slot taken for it is given back at once, or
    // a few such misses would block this queue index for good.
    if (!source) release();
    return source;
}

engine::AudioSource* AudioManager::PlayLoop(const std::string& _key) { return Instance()->PlayLoopLocal(_key); }

// The loop is held under the name formed from the drawn index, for example "Theme2" and not
// "Theme"; DeleteMusic needs that same name to find it.
engine::AudioSource* AudioManager::PlayLoopRandom(const std::string& _keyGroup) {
    AudioManager* self = Instance();
    return self->PlayLoopLocal(_keyGroup + std::to_string(self->RandomIndex(_keyGroup)));
}

// The old loop is removed first and whatever the outcome of the new one: if the new key has no
// clip, nothing replaces it.
void AudioManager::SwapMusic(const std::string& _oldKey, const std::string& _newKey, EnTypePlay _typePlay) {
    DeleteMusic(_oldKey);
    if (_typePlay == EnTypePlay::RANDOM) PlayLoopRandom(_newKey);
    else PlayLoop(_newKey);
}

void AudioManager::DeleteMusic(const std::string& _key) { Instance()->DeleteMusicLocal(_key); }

int AudioManager::GetCountClipsInGroup(const std::string& _keyGroup) { return Instance()->GetGroupSize(_keyGroup); }

int AudioManager::GetSizeSoundsGroup(const std::string& _key) { return Instance()->GetGroupSize(_key); }

bool AudioManager::GetStateSound() { return Instance()->soundState; }

bool AudioManager::GetStateMusic() { return Instance()->musicState; }

void AudioManager::ActivateSound(bool _state) { Instance()->ActivateSoundLocal(_state); }

void AudioManager::ActivateMusic(bool _state) { Instance()->ActivateMusicLocal(_state); }

// --- instance operations ---

void AudioManager::Awake() {
    // Only a stored 1 counts as on, matching the 1 and 0 that the Activate methods write.
    soundState = Brelk::Save::SaveManager::GetKeyChecked("Sound", 1, "AudioManager") == 1;
    musicState = Brelk::Save::SaveManager::GetKeyChecked("Music", 1, "AudioManager") == 1;
}

engine::AudioSource* AudioManager::PlayLocal(const std::string& _key, Callback _funcAfterFinish) {
    return PlayNamed(_key, GetClip(_key), std::move(_funcAfterFinish));
}

engine::AudioSource* AudioManager::PlayLocal(const Clip& _clip, Callback _funcAfterFinish) {
    return PlayNamed(_clip ? _clip->name() : std::string(), _clip, std::move(_funcAfterFinish));
}

// Adds the source, starts it and schedules its end. The callback's timing comes from the clip's
// length, not from the source's state, so it also runs for a muted sound or one whose source was
// destroyed early.
engine::AudioSource* AudioManager::PlayNamed(const std::string& _name, const Clip& _clip, Callback _funcAfterFinish) {
    engine::AudioSource* source = ClipToSource(_clip, false);
    if (!source) return nullptr;
    // The mute is set before Play, so that nothing is heard at the start while sound is off.
    SetSoundState(*source, soundState);
    soundEffects.emplace_back(source);
    source->Play();
    if (source->isPlaying()) TraceSound(_name, source->mute);

    const engine::Ref<AudioManager> self(this);
    const engine::Ref<engine::AudioSource> played(source);
    Invoke(
        [self, played, after = std::move(_funcAfterFinish)] {
            // The callback runs before the references are resolved, because it may itself destroy
            // the source or the manager; pointers fetched earlier could then dangle.
            if (after) after();
            AudioManager* m = self.Get();
            engine::AudioSource* s = played.Get();
            if (m) {
                // Entries of sources destroyed early go too.
                std::erase_if(m->soundEffects, [s](const engine::Ref<engine::AudioSource>& r) {
                    engine::AudioSource* live = r.Get();
                    return !live || live == s;
                });
            }
            if (s) s->engine().Destroy(s);
        },
        _clip->length() + kCleanUpDelay);
    // The pointer is good only while the source lives; a caller that keeps it past the clip must
    // hold it in a Ref.
    return source;
}

// Any loop already held under this name is removed first, so one name has at most one loop, and
// calling again restarts the music. While music is off the source is still created and recorded
// but not started, which lets ActivateMusicLocal start it later.
engine::AudioSource* AudioManager::PlayLoopLocal(const std::string& _key) {
    DeleteMusicLocal(_key);
    engine::AudioSource* source = ClipToSource(GetClip(_key), true);
    if (!source) return nullptr;
    if (musicState) SetMusicState(*source, true);
    musicEffects[_key] = engine::Ref<engine::AudioSource>(source);
    if (source->isPlaying()) TraceSound(_key, source->mute);
    return source;
}

// The map entry goes even when its source has already been destroyed elsewhere; an unknown name
// does nothing.
void AudioManager::DeleteMusicLocal(const std::string& _key) {
    auto it = musicEffects.find(_key);
    if (it == musicEffects.end()) return;
    if (engine::AudioSource* source = it->second.Get()) {
        source->Stop();  // silent at once; the component goes at the end of the frame
        engine().Destroy(source);
    }
    musicEffects.erase(it);
}

// The first `sounds` entry with the key decides, even if its clip is empty. Among groups, an index
// out of range lets the search go on: with keys "Drop" (5 clips) and "Drop1" (4 clips), "Drop12"
// fails as index 12 of the first and resolves to index 2 of the second.
AudioManager::Clip AudioManager::GetClip(const std::string& _key) const {
    for (const Atributes& a : sounds)
        if (a.key == _key) return a.clip;
    for (const SoundsGroup& g : groups) {
        const int i = DerivedIndex(_key, g.key);
        if (i >= 0 && i < static_cast<int>(g.clips.size())) return g.clips[static_cast<size_t>(i)];
    }
    return nullptr;
}

int AudioManager::GetGroupSize(const std::string& _keyGroup) const {
    const SoundsGroup* group = FindGroup(_keyGroup);
    return group ? static_cast<int>(group->clips.size()) : 0;
}

// Leaves the source unstarted, so the caller can apply the sound or music switch before anything
// is heard.
engine::AudioSource* AudioManager::ClipToSource(const Clip& _clip, bool _isLoop) {
    if (!_clip) return nullptr;
    auto* source = gameObject().AddComponent<engine::AudioSource>();
    source->clip = _clip;
    source->loop = _isLoop;
    return source;
}

void AudioManager::SetSoundState(engine::AudioSource& _source, bool _state) { _source.mute = !_state; }

// Turning music on has three cases: a paused source continues from where it stopped, one not yet
// started begins, and one already playing is left alone, so repeating the call does not restart
// it.
void AudioManager::SetMusicState(engine::AudioSource& _source, bool _state) {
    if (!_state) {
        _source.Pause();
    } else if (_source.isPaused()) {
        _source.UnPause();
    } else if (!_source.isPlaying()) {
        _source.Play();
    }
}

// Running one-shots are only muted or unmuted, so they keep their place in the clip and their
// scheduled clean-up stays correct.
void AudioManager::ActivateSoundLocal(bool _state) {
    soundState = _state;
    Brelk::Save::SaveManager::SetKey("Sound", _state ? 1 : 0);
    for (const auto& ref : soundEffects)
        if (engine::AudioSource* source = ref.Get()) SetSoundState(*source, _state);
}

void AudioManager::ActivateMusicLocal(bool _state) {
    musicState = _state;
    Brelk::Save::SaveManager::SetKey("Music", _state ? 1 : 0);
    for (const auto& [key, ref] : musicEffects) {
        engine::AudioSource* source = ref.Get();
        if (!source) continue;
        // Compared with the state afterwards, so a loop is traced only when this call made it
        // sound, not when it was already playing.
        const bool wasPlaying = source->isPlaying();
        SetMusicState(*source, _state);
        if (!wasPlaying && source->isPlaying()) TraceSound(key, source->mute);
    }
}

void AudioManager::Invoke(Callback _func, float _time) { StartRoutine(AfterRealtime(_time, std::move(_func))); }

// The result points into `groups` and is valid only until that vector changes; nullptr stands for
// an unknown key.
const AudioManager::SoundsGroup* AudioManager::FindGroup(const std::string& _keyGroup) const {
    for (const SoundsGroup& g : groups)
        if (g.key == _keyGroup) return &g;
    return nullptr;
}

int AudioManager::RandomIndex(const std::string& _keyGroup) const {
    return engine::Random::Range(0, GetGroupSize(_keyGroup));
}

}  // namespace Brelk::Audio
