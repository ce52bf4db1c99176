// The colour-blind help and the comfort options change how the game looks and moves, never what it
// scores or where its buttons are: the same seed and bot score the same cups with the help on and
// off, and every button stands in the same place whatever the options.
#include "app/runner/Runner.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "framework/save/SaveManager.h"
#include "scene/Scenes.h"
#include "services/ads/AdsManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

namespace {

class ComfortOptionsRun : public ::testing::Test {
protected:
    void SetUp() override {
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Screen::SetSize(1080, 1920);
    }
    void TearDown() override {
        AdsManager::ResetForTests();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::PlayerPrefs::Install(nullptr);
    }
    // A player on day 6 with the given options stored.
    static void Install(const std::map<std::string, int>& _options) {
        auto store = std::make_shared<engine::MemorySettingsStore>();
        store->SetInt("cafe_CurrentLevel", 6);
        for (const auto& [key, value] : _options) store->SetInt("cafe_" + key, value);
        store->Commit();
        engine::PlayerPrefs::Install(store);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
    }
};

TEST_F(ComfortOptionsRun, TheSameSeedScoresTheSameCupsWithTheHelpOnAndOff) {
    cafe::RunOptions options;
    options.autoplayLevels = 3;
    options.botSkill = 0.3f;  // a clumsy bot: scores of every kind, not only 100
    options.seed = 5;
    options.frames = 20000;
    auto run = [&](int _help) {
        Install({{"ColourHelp", _help}});
        AdsManager::ResetForTests();
        engine::Random::Seed(options.seed);  // as the game seeds before it builds a scene
        engine::Engine engine;
        scenes::RegisterScenes(engine);
        engine.LoadScene(scenes::kStartScene);
        nlohmann::json scored = cafe::RunHeadless(engine, options)["cupsScored"];
        engine.Quit();
        return scored;
    };
    const nlohmann::json off = run(0), on = run(1), offAgain = run(0);
    ASSERT_GE(off.size(), 9u) << off.dump();
    ASSERT_EQ(off, offAgain) << "the run itself is not repeatable";
    EXPECT_EQ(on, off);
}

TEST_F(ComfortOptionsRun, EveryButtonStandsInThePlaceWhateverTheOptions) {
    const std::map<std::string, int> cases[] = {
        {},
        {{"ColourHelp", 1}},
        {{"ColourHelp", 1}, {"ReduceMotion", 1}, {"TextSize", 1}, {"VibrateStrength", 1}},
    };
    std::map<std::string, std::string> first;
    for (const auto& c : cases) {
        Install(c);
        engine::Engine engine;
        scenes::RegisterScenes(engine);
        engine.LoadScene(scenes::kStartScene);
        cafe::RunOptions options;
        options.seconds = 3.0;
        cafe::RunHeadless(engine, options);
        std::map<std::string, std::string> places;
        engine.VisitAll([&](engine::GameObject& _go) {
            auto* rect = _go.GetComponent<engine::RectTransform>();
            if (!rect || !_go.GetComponent<engine::Button>()) return;
            const engine::Rect r = rect->PixelRect();
            places[_go.Name()] = std::to_string(r.xMin()) + "," + std::to_string(r.yMin()) + " " +
                                 std::to_string(r.width) + "x" + std::to_string(r.height);
        });
        engine.Quit();
        ASSERT_FALSE(places.empty());
        if (first.empty()) first = places;
        else EXPECT_EQ(places, first);
    }
}

}  // namespace
