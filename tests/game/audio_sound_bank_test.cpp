// The synthesized sound bank: every sound the game plays has a clip, and no clip is silent, clipped
// or broken at its loop point; made on a worker or not, stopped or not, it is the same bank, and
// "Main" hands it to its audio manager before anything wakes.
#include "framework/audio/AudioManager.h"
#include "framework/save/SaveManager.h"

#include "scene/Scenes.h"
#include "scene/SoundBank.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Brelk::Audio::AudioManager;

namespace {

// Every name the game plays through AudioManager::Play or PlayLoop.
const char* const kNamesPlayed[] = {
    "Background",    "Pouring",  "Luck", "Fail",      "Win",      "SpawnBottles",  "ChangeMilk",
    "ChangeSyrup",   "TapButtonDrink", "Start", "BuyStiker", "BuyFurniture", "Gift", "OpenSettings",
    "CloseSettings", "CheckBox", "Seal", "SelectCup", "ShopTick", "ShopFinishTick",
};

struct ClipStats {
    float peak = 0.0f;
    bool finite = true;
};
ClipStats Measure(const engine::AudioClip& clip) {
    ClipStats s;
    for (float v : clip.samples()) {
        s.finite = s.finite && std::isfinite(v);
        s.peak = std::max(s.peak, std::fabs(v));
    }
    return s;
}

TEST(SoundBank, EveryPlayedNameAndReferenceHasAnAudibleClip) {
    engine::Engine engine;
    const SoundBank::Bank bank = SoundBank::Build();
    AudioManager* manager = engine.CreateObject("Audio")->AddComponent<AudioManager>();
    SoundBank::Apply(bank, *manager);

    std::vector<std::pair<std::string, AudioManager::Clip>> clips;
    for (const char* name : kNamesPlayed) clips.emplace_back(name, manager->GetClip(name));
    for (const auto& [name, clip] : std::vector<std::pair<std::string, AudioManager::Clip>>{
             {"tapButton", manager->tapButton},       {"actionNotPossible", manager->actionNotPossible},
             {"spentMoney", manager->spentMoney},     {"spawnMoney", manager->spawnMoney},
             {"addCoin", manager->addCoin},           {"notEnoughMoney", manager->notEnoughMoney},
             {"spentCrystal", manager->spentCrystal}, {"spawnCrystal", manager->spawnCrystal},
             {"addCrystal", manager->addCrystal},     {"notEnoughCrystal", manager->notEnoughCrystal}})
        clips.emplace_back(name, clip);

    for (const auto& [name, clip] : clips) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GT(clip->length(), 0.03f);
        const ClipStats s = Measure(*clip);
        EXPECT_TRUE(s.finite);
        EXPECT_GT(s.peak, 0.05f) << "silent";
        EXPECT_LE(s.peak, 1.0f) << "clipped";
    }
    std::vector<std::string> listed(SoundBank::NamesPlayed());
    std::vector<std::string> expected(std::begin(kNamesPlayed), std::end(kNamesPlayed));
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

// The music and the pouring sound are looped: the step across the loop point is no bigger than the
// steps inside the clip, and the music lasts a few bars.
TEST(SoundBank, LoopsJoinSmoothly) {
    const SoundBank::Bank bank = SoundBank::Build();
    for (const char* name : {"Background", "Pouring"}) {
        SCOPED_TRACE(name);
        auto it = std::find_if(bank.sounds.begin(), bank.sounds.end(), [&](const auto& a) { return a.key == name; });
        ASSERT_NE(it, bank.sounds.end());
        const std::vector<float>& s = it->clip->samples();
        float largestStep = 0.0f;
        for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
        EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
    }
    const float music = bank.sounds.front().clip->length();
    EXPECT_GE(music, 8.0f);
    EXPECT_LE(music, 16.0f);
}

// The loudest moment of play: a cup won while pouring, over the music: the pouring loop, taps of a
// drink button, the win, the seal and the ten coins of the payment, each at full volume. Summed
// plainly they pass full scale; the mixer's output stays within its ceiling for the whole second and
// is still loud (the limiter dips, it does not mute).
TEST(SoundBank, TheLoudestMomentNeverClips) {
    const SoundBank::Bank bank = SoundBank::Build();
    AudioManager::Clip coin;
    {
        engine::Engine engine;
        AudioManager* manager = engine.CreateObject("Audio")->AddComponent<AudioManager>();
        SoundBank::Apply(bank, *manager);
        coin = manager->addCoin;
    }
    auto clipOf = [&](const char* name) -> AudioManager::Clip {
        auto it = std::find_if(bank.sounds.begin(), bank.sounds.end(), [&](const auto& a) { return a.key == name; });
        EXPECT_NE(it, bank.sounds.end()) << name;
        return it == bank.sounds.end() ? nullptr : it->clip;
    };
    constexpr int kRate = SoundBank::kSampleRate;  // mixed at the clips' own rate, so the plain sum lines up
    constexpr int kBlock = 512;
    struct Start {
        AudioManager::Clip clip;
        int block;  // starts at the beginning of this block
        bool loop;
    };
    std::vector<Start> starts = {{clipOf("Background"), 0, true}, {clipOf("Pouring"), 0, true},
                                 {clipOf("Win"), 40, false},      {clipOf("Seal"), 44, false}};
    for (int b = 0; b < 40; b += 8) starts.push_back({clipOf("TapButtonDrink"), b, false});
    for (int c = 0; c < 10; ++c) starts.push_back({coin, 48 + c * 3, false});
    for (const auto& s : starts) ASSERT_TRUE(s.clip);

    engine::AudioMixer mixer;
    const int blocks = kRate / kBlock + 40;
    float rawPeak = 0, outPeak = 0;
    std::vector<float> out(kBlock * 2);
    for (int block = 0; block < blocks; ++block) {
        for (size_t i = 0; i < starts.size(); ++i)
            if (starts[i].block == block)
                mixer.SetVoice({i + 1, 1, starts[i].clip, 0, 1.0f, starts[i].loop, 1.0f});
        mixer.MixInto(out.data(), kBlock, 2, kRate);
        for (int f = 0; f < kBlock; ++f) {
            float sum = 0;  // every clip is mono
            for (const auto& s : starts) {
                std::int64_t at = static_cast<std::int64_t>(block - s.block) * kBlock + f;
                if (at < 0) continue;
                if (s.loop) at %= s.clip->frames();
                if (at < s.clip->frames()) sum += s.clip->Sample(at, 0);
            }
            rawPeak = std::max(rawPeak, std::fabs(sum));
            for (int c = 0; c < 2; ++c) {
                ASSERT_TRUE(std::isfinite(out[static_cast<size_t>(f * 2 + c)]));
                outPeak = std::max(outPeak, std::fabs(out[static_cast<size_t>(f * 2 + c)]));
            }
        }
    }
    EXPECT_GT(rawPeak, 1.0f) << "the case no longer passes full scale; make it louder";
    EXPECT_LE(outPeak, engine::AudioMixer::kCeiling);
    EXPECT_GT(outPeak, 0.5f) << "the limiter muted the mix";
}

// Every clip of a bank by the name it is reached by, in a fixed order.
std::vector<std::pair<std::string, AudioManager::Clip>> ClipsOf(const std::vector<AudioManager::Atributes>& _sounds,
                                                                const std::vector<AudioManager::Clip>& _fields) {
    std::vector<std::pair<std::string, AudioManager::Clip>> out;
    for (const auto& a : _sounds) out.emplace_back(a.key, a.clip);
    for (const auto& c : _fields) out.emplace_back(c ? "field " + c->name() : "field (none)", c);
    return out;
}
std::vector<std::pair<std::string, AudioManager::Clip>> ClipsOf(const SoundBank::Bank& _b) {
    return ClipsOf(_b.sounds, {_b.tapButton, _b.actionNotPossible, _b.spentMoney, _b.spawnMoney, _b.addCoin,
                               _b.notEnoughMoney, _b.spentCrystal, _b.spawnCrystal, _b.addCrystal, _b.notEnoughCrystal});
}
std::vector<std::pair<std::string, AudioManager::Clip>> ClipsOf(const AudioManager& _m) {
    return ClipsOf(_m.sounds, {_m.tapButton, _m.actionNotPossible, _m.spentMoney, _m.spawnMoney, _m.addCoin,
                               _m.notEnoughMoney, _m.spentCrystal, _m.spawnCrystal, _m.addCrystal, _m.notEnoughCrystal});
}

// The same clips under the same names, sample for sample to the bit.
void ExpectSameClips(const std::vector<std::pair<std::string, AudioManager::Clip>>& _got,
                     const std::vector<std::pair<std::string, AudioManager::Clip>>& _want) {
    ASSERT_EQ(_got.size(), _want.size());
    for (size_t i = 0; i < _want.size(); ++i) {
        SCOPED_TRACE(_want[i].first);
        EXPECT_EQ(_got[i].first, _want[i].first);
        ASSERT_TRUE(_got[i].second);
        ASSERT_TRUE(_want[i].second);
        const engine::AudioClip& g = *_got[i].second;
        const engine::AudioClip& w = *_want[i].second;
        EXPECT_EQ(g.sampleRate(), w.sampleRate());
        EXPECT_EQ(g.channels(), w.channels());
        ASSERT_EQ(g.samples().size(), w.samples().size());
        EXPECT_EQ(std::memcmp(g.samples().data(), w.samples().data(), w.samples().size() * sizeof(float)), 0)
            << "the samples differ";
    }
}

const SoundBank::Bank& Reference() {
    static const SoundBank::Bank bank = SoundBank::Build();
    return bank;
}

// On a worker or on the caller's thread, taken as soon as asked or after a stop that may have cut
// the worker short (taken right after the start, or once it has had time to finish): the bank of
// Build(), once.
TEST(SoundSynthesis, TakesTheBankOfBuildOnceOnEveryPath) {
    struct Case {
        const char* name;
        bool worker;
        bool stop;
    };
    for (const Case& c : {Case{"worker", true, false}, Case{"worker stopped at once", true, true},
                          Case{"caller's thread", false, false}, Case{"caller's thread, stopped", false, true}}) {
        SCOPED_TRACE(c.name);
        SoundBank::Synthesis synthesis(SoundBank::kSampleRate, c.worker);
        if (c.stop) synthesis.Stop();
        const SoundBank::Bank bank = synthesis.Take();
        ExpectSameClips(ClipsOf(bank), ClipsOf(Reference()));
        const SoundBank::Bank again = synthesis.Take();
        EXPECT_TRUE(again.sounds.empty());
        EXPECT_FALSE(again.tapButton);
    }
    // Dropped while its worker runs: it stops and is waited for, nothing left running.
    for (int i = 0; i < 3; ++i) SoundBank::Synthesis dropped(SoundBank::kSampleRate, true);
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* _name, const char* _value) : name_(_name) {
        if (const char* old = std::getenv(_name)) old_ = old;
        ::setenv(_name, _value, 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class MainSceneSounds : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
    }
    void TearDown() override { Brelk::Save::SaveManager::ResetSharedStateForTests(); }
};

// "Main" loaded through the loading screen, one step a frame, with and without the worker, and
// with a quit in the middle of the build (the worker is stopped; the build, stepped on, still
// ends with every clip): the audio manager has the bank of Build() from the frame "Main" replaces
// the loading screen, before any of its components runs.
TEST_F(MainSceneSounds, TheAudioManagerHasTheWholeBankWhenMainReplacesTheLoadingScreen) {
    struct Case {
        const char* thread;
        bool quitDuringBuild;
    };
    for (const Case& c : {Case{"1", false}, Case{"0", false}, Case{"1", true}}) {
        SCOPED_TRACE(std::string("CAFE_SOUND_THREAD=") + c.thread + (c.quitDuringBuild ? ", quit during the build" : ""));
        const ScopedEnv env("CAFE_SOUND_THREAD", c.thread);
        engine::Engine engine;
        scenes::RegisterScenes(engine);
        ASSERT_TRUE(engine.LoadScene(scenes::kStartScene));
        int frames = 0;
        while (engine.activeScene().name() == scenes::kStartScene && frames < 20) {
            engine.Step(1.0f / 60.0f);
            ++frames;
            if (c.quitDuringBuild && frames == 3) engine.Quit();
        }
        ASSERT_EQ(engine.activeScene().name(), scenes::kMainScene);
        const AudioManager* manager = engine.FindFirstActive<AudioManager>();
        ASSERT_NE(manager, nullptr);
        ExpectSameClips(ClipsOf(*manager), ClipsOf(Reference()));
    }
}

}  // namespace
