// The synthesized sound bank: every sound the game plays has a clip, and no clip is silent, clipped
// or broken at its loop point.
#include "framework/audio/AudioManager.h"

#include "scene/SoundBank.h"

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

}  // namespace
