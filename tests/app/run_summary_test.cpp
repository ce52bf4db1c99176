// The summary line of a run: the progress it reports is the player's whatever the run's length (a run
// that ends during the loading reads it from the stored settings), and money still flying to the
// counter at the end is in it.
#include "app/runner/Runner.h"

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/save/SaveManager.h"
#include "gameplay/GameManager.h"
#include "scene/Scenes.h"
#include "services/ads/AdsManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

using namespace cafe;

namespace {

class RunSummary : public ::testing::Test {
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
    // A player on day 6 with 750 coins, two furniture steps and a second cup design bought.
    static std::shared_ptr<engine::MemorySettingsStore> DaySix() {
        auto store = std::make_shared<engine::MemorySettingsStore>();
        store->SetInt("cafe_CurrentLevel", 6);
        store->SetInt("cafe_", 750);
        store->SetInt("cafe_ImproveFurniture", 2);
        store->SetInt("cafe_Item3", 1);
        store->Commit();
        return store;
    }
    static nlohmann::json Run(const RunOptions& _options) {
        engine::Engine engine;
        scenes::RegisterScenes(engine);
        engine.LoadScene(scenes::kStartScene);
        nlohmann::json summary = RunHeadless(engine, _options);
        engine.Quit();
        return summary;
    }
};

TEST_F(RunSummary, ReportsTheStoredProgressWhateverTheRunsLength) {
    for (long frames : {0L, 5L, 600L}) {
        engine::PlayerPrefs::Install(DaySix());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        RunOptions options;
        options.frames = frames;
        const nlohmann::json s = Run(options);
        EXPECT_EQ(s["level"], 6) << frames << " frames";
        EXPECT_EQ(s["money"], 750) << frames << " frames";
        EXPECT_EQ(s["improvements"], nlohmann::json({{"Furniture", 2}, {"Stikers", 0}})) << frames << " frames";
        EXPECT_EQ(s["cupsOpened"], 2) << frames << " frames";
        AdsManager::ResetForTests();
    }
}

TEST_F(RunSummary, MoneyStillFlyingAtTheEndIsInTheSummary) {
    auto store = DaySix();
    engine::PlayerPrefs::Install(store);
    RunOptions options;
    options.frames = 600;
    // Two frames before the end, an earning of 600 starts its burst (which lasts a second).
    options.extraChecks.emplace_back("earn", [](engine::Engine& _e) -> std::optional<std::string> {
        if (_e.time().frameCount == 598)
            if (auto* money = Brelk::Currency::CurrencyManager::Money()) money->Add(600, nullptr);
        return std::nullopt;
    });
    options.checkInvariants = true;
    const nlohmann::json s = Run(options);
    EXPECT_EQ(s["money"], 1350);
    // The coins land as the game goes: what is stored once it has ended is what the summary said.
    EXPECT_EQ(store->GetInt("cafe_").value_or(-1), 1350);
}

}  // namespace
