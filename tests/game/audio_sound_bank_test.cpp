// The synthesized sound bank: every sound the game plays has a clip, and no clip is silent, clipped
// or broken at its loop point.
#include "framework/audio/AudioManager.h"

#include "scene/SoundBank.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

}  // namespace
