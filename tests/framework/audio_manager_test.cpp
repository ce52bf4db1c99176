// The audio manager driven frame by frame: the sound and music switches, the music rules, name
// resolution, the clean-up of one-shot sources and the limited plays.
#include "framework/audio/AudioManager.h"
#include "framework/save/SaveManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using Brelk::Audio::AudioManager;
using Brelk::Save::SaveManager;
using engine::AudioClip;
using engine::AudioSource;
using engine::PlayerPrefs;

namespace {

constexpr float kFrame = 0.0625f;  // exact in binary, so that frame times add up without rounding

// One engine with a manager as the scene makes it; the stored switches are written first (left absent
// when nullopt). Built anew for each case of a table.
struct Rig {
    explicit Rig(std::optional<int> sound = std::nullopt, std::optional<int> music = std::nullopt,
                 float timeScale = 1.0f) {
        PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        SaveManager::ResetSharedStateForTests();
        if (sound) PlayerPrefs::SetInt("Sound", *sound);
        if (music) PlayerPrefs::SetInt("Music", *music);
        engine.SetTimeScale(timeScale);
        manager = engine.CreateObject("Audio")->AddComponentWith<AudioManager>([this](AudioManager& m) {
            m.sounds = {{"Luck", luck}, {"Background", background}, {"Drop1", special}};
            m.groups = {{"Drop", drops}, {"Empty", {}}};
        });
    }
    ~Rig() { SaveManager::ResetSharedStateForTests(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    int SourcesOnManager() const { return static_cast<int>(manager->gameObject().GetComponents<AudioSource>().size()); }
    void Steps(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }

    AudioManager::Clip luck = AudioClip::CreateSilent("Luck", 0.2f, 1, 1000);
    AudioManager::Clip background = AudioClip::CreateSilent("Background", 0.5f, 1, 1000);
    AudioManager::Clip special = AudioClip::CreateSilent("Special", 0.1f, 1, 1000);
    std::vector<AudioManager::Clip> drops{AudioClip::CreateSilent("Drop0", 0.1f, 1, 1000),
                                          AudioClip::CreateSilent("Drop1", 0.1f, 1, 1000),
                                          AudioClip::CreateSilent("Drop2", 0.1f, 1, 1000)};
    engine::Engine engine;
    engine::TraceCapture trace;
    AudioManager* manager = nullptr;
};

std::vector<std::string> SoundNames(const engine::TraceCapture& trace) {
    std::vector<std::string> out;
    for (const auto& r : trace.Of("sound")) out.push_back(r["name"].get<std::string>());
    return out;
}

// Sound off mutes one-shots but still plays them; music off leaves the loop paused. Flipping a
// switch applies to what is playing and is stored.
TEST(AudioManager, SwitchesApplyToWhatPlaysAndAreStored) {
    struct Case {
        const char* name;
        std::optional<int> storedSound, storedMusic;
        bool sound, music;
    };
    const Case cases[] = {
        {"absent keys are on", std::nullopt, std::nullopt, true, true},
        {"sound off", 0, 1, false, true},
        {"music off", 1, 0, true, false},
        {"a stored 2 reads as off", 2, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.storedSound, c.storedMusic);
        EXPECT_EQ(AudioManager::GetStateSound(), c.sound);
        EXPECT_EQ(AudioManager::GetStateMusic(), c.music);

        AudioSource* sfx = AudioManager::Play("Luck");
        AudioSource* loop = AudioManager::PlayLoop("Background");
        ASSERT_TRUE(sfx && loop);
        EXPECT_TRUE(sfx->isPlaying()) << "a muted sound still plays";
        EXPECT_EQ(sfx->mute, !c.sound);
        EXPECT_TRUE(loop->loop);
        EXPECT_EQ(loop->isPlaying(), c.music);
        EXPECT_EQ(SoundNames(rig.trace), c.music ? std::vector<std::string>({"Luck", "Background"})
                                                 : std::vector<std::string>({"Luck"}));
        rig.Steps(1);

        AudioManager::ActivateSound(!c.sound);
        AudioManager::ActivateMusic(!c.music);
        EXPECT_TRUE(sfx->isPlaying());
        EXPECT_EQ(sfx->mute, c.sound) << "the playing sound follows the switch";
        EXPECT_EQ(loop->isPlaying(), !c.music) << "the music follows the switch";
        EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), c.sound ? 0 : 1);
        EXPECT_EQ(PlayerPrefs::GetInt("Music", -1), c.music ? 0 : 1);
        EXPECT_EQ(rig.manager->musicEffects.size(), 1u);
        const std::vector<std::string> heard = SoundNames(rig.trace);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "Background"), 1) << "the music is reported once it is heard";
    }
}

// Switching music off and on again continues the loop where it was.
TEST(AudioManager, MusicResumesWhereItPaused) {
    Rig rig;
    AudioSource* loop = AudioManager::PlayLoop("Background");
    rig.Steps(3);
    AudioManager::ActivateMusic(false);
    rig.Steps(1);
    const float pausedAt = loop->time();
    EXPECT_GT(pausedAt, 0.0f);
    AudioManager::ActivateMusic(true);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FLOAT_EQ(loop->time(), pausedAt);
}

TEST(AudioManager, MusicIsHeldByNameUntilReplacedOrDeleted) {
    Rig rig;
    AudioManager* m = rig.manager;
    AudioSource* first = AudioManager::PlayLoop("Background");
    AudioSource* second = AudioManager::PlayLoop("Background");
    EXPECT_FALSE(first->isPlaying()) << "the replaced loop is silent at once";
    rig.Steps(1);
    EXPECT_EQ(rig.SourcesOnManager(), 1) << "one source per name";
    EXPECT_EQ(m->musicEffects.at("Background").Get(), second);

    AudioManager::SwapMusic("Background", "Drop", AudioManager::EnTypePlay::RANDOM);
    rig.Steps(1);
    ASSERT_EQ(m->musicEffects.size(), 1u);
    const std::string derived = m->musicEffects.begin()->first;
    EXPECT_TRUE(derived == "Drop0" || derived == "Drop1" || derived == "Drop2") << derived;
    EXPECT_EQ(rig.SourcesOnManager(), 1);

    AudioManager::SwapMusic(derived, "Background", AudioManager::EnTypePlay::SPECIFIC);
    ASSERT_EQ(m->musicEffects.count("Background"), 1u);
    AudioManager::DeleteMusic("Background");
    rig.Steps(1);
    EXPECT_TRUE(m->musicEffects.empty());
    EXPECT_EQ(rig.SourcesOnManager(), 0);

    AudioManager::PlayLoop("Luck");
    EXPECT_EQ(AudioManager::PlayLoop("Nothing"), nullptr);
    EXPECT_EQ(m->musicEffects.count("Luck"), 1u) << "an unknown name touches no other music";
}

TEST(AudioManager, NamesResolveToSoundsThenToGroupClips) {
    Rig rig;
    struct Case {
        const char* name;
        AudioManager::Clip expected;
    };
    const Case cases[] = {
        {"Luck", rig.luck},      {"Drop0", rig.drops[0]}, {"Drop1", rig.special} /* the sounds entry wins */,
        {"Drop2", rig.drops[2]}, {"Drop3", nullptr},      {"Drop01", nullptr},
        {"Drop", nullptr},       {"Empty0", nullptr},     {"Missing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.manager->GetClip(c.name), c.expected);
        AudioSource* s = AudioManager::Play(c.name);
        EXPECT_EQ(s != nullptr, c.expected != nullptr);
        if (s) {
            EXPECT_EQ(s->clip, c.expected);
        }
    }
    EXPECT_EQ(AudioManager::Play("Drop", 2)->clip, rig.drops[2]) << "by index within the group";
    EXPECT_EQ(AudioManager::Play("Drop", 3), nullptr);
    EXPECT_EQ(AudioManager::PlayRandom("Missing"), nullptr) << "plays Missing0, which is nothing";
    EXPECT_EQ(AudioManager::Play(AudioManager::Clip{}), nullptr);
    EXPECT_EQ(AudioManager::GetCountClipsInGroup("Drop"), 3);
    EXPECT_EQ(AudioManager::GetSizeSoundsGroup("Missing"), 0);
}

// The after-finish callback runs once the clip's length + 0.05 s of real time have passed, whatever
// the time scale, while the source still exists; the source goes at the end of that frame.
TEST(AudioManager, OneShotIsCleanedUpJustAfterItsClip) {
    struct Case {
        const char* name;
        float timeScale;
        bool destroyedEarly;  // the caller stops it first, as the pouring sound is stopped
    };
    const Case cases[] = {{"normal time", 1, false}, {"paused game", 0, false}, {"fast game", 3, false},
                          {"stopped by its caller", 1, true}};
    // Clip of 0.2 s: 0.25 s is the 16th frame of 1/64 s after the play (the clip itself ends in the 13th).
    constexpr float kFine = 1.0f / 64;
    constexpr int kCleanUpFrame = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(std::nullopt, std::nullopt, c.timeScale);
        rig.Steps(1);

        int calledAtFrame = -1;
        bool sourceAliveInCallback = false;
        int frame = 0;
        engine::Ref<AudioSource> ref;
        AudioSource* source = AudioManager::Play("Luck", [&] {
            calledAtFrame = frame;
            sourceAliveInCallback = ref.Get() != nullptr;
        });
        ref = engine::Ref<AudioSource>(source);
        if (c.destroyedEarly) rig.engine.Destroy(source);
        for (frame = 1; frame <= kCleanUpFrame; ++frame) {
            rig.Steps(1, kFine);
            if (frame < kCleanUpFrame) {
                EXPECT_EQ(calledAtFrame, -1) << "frame " << frame;
                EXPECT_EQ(rig.manager->soundEffects.size(), 1u) << "frame " << frame;
                EXPECT_EQ(ref.Get() != nullptr, !c.destroyedEarly) << "frame " << frame;
            }
        }
        EXPECT_EQ(calledAtFrame, kCleanUpFrame);
        EXPECT_EQ(sourceAliveInCallback, !c.destroyedEarly) << "callback first, destruction after";
        EXPECT_EQ(ref.Get(), nullptr);
        EXPECT_TRUE(rig.manager->soundEffects.empty());
        EXPECT_EQ(rig.SourcesOnManager(), 0);
    }
}

// At most maxCountIndexesOneGroup plays of one queue index sound together; a play that found no clip
// does not hold a place.
TEST(AudioManager, LimitedPlaysPerQueueIndex) {
    Rig rig;
    std::vector<int>& queue = rig.manager->queueIndexes;
    for (int i = 0; i < 3; ++i) EXPECT_NE(AudioManager::PlayRandom("Drop", 7), nullptr) << i;
    EXPECT_EQ(AudioManager::PlayRandom("Drop", 7), nullptr) << "a fourth while three sound";
    EXPECT_NE(AudioManager::PlayRandom("Drop", 8), nullptr) << "another index has its own limit";

    for (int i = 0; i < 4; ++i) EXPECT_EQ(AudioManager::PlayRandom("Missing", 9), nullptr);
    EXPECT_EQ(std::count(queue.begin(), queue.end(), 9), 0);

    rig.Steps(3);  // the 0.1 s drops are cleaned up after 0.15 s
    EXPECT_TRUE(queue.empty());
    EXPECT_NE(AudioManager::PlayRandom("Drop", 7), nullptr) << "allowed again once they finished";
}

}  // namespace
