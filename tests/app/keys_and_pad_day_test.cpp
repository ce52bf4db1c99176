// A first start played through by keys only, and by a game controller only: the consent window
// answered, the tutorial's three cups poured, the day's reward taken, every press made by the focus,
// and what a screen reader hears of it in either language; and keys that pour only where a finger
// could press the drink's button.
#include "app/runner/InputScript.h"
#include "app/runner/Runner.h"

#include "framework/save/SaveManager.h"
#include "scene/MainAds.h"
#include "scene/Scenes.h"
#include "services/ads/AdsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace cafe;

namespace keys_and_pad_day_test {
namespace {

class FirstStart : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        scenes::SetAskConsent(true);  // a first start asks about the adverts
        engine::EventTrace::StartCapture();
    }
    void TearDown() override {
        engine::EventTrace::Close();
        scenes::SetAskConsent(false);
        AdsManager::ResetForTests();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::PlayerPrefs::Install(nullptr);
    }
    static nlohmann::json Play(const std::string& _script, double _seconds) {
        const ScriptParseResult parsed = ParseInputScript(_script);
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        RunOptions options;
        options.script = parsed.actions;
        options.seconds = _seconds;
        options.checkInvariants = true;
        engine::Engine engine;
        scenes::RegisterScenes(engine);
        engine.LoadScene(scenes::kStartScene);
        RunOutcome outcome;
        nlohmann::json summary = RunHeadless(engine, options, outcome);
        if (outcome.failure) ADD_FAILURE() << outcome.failure->invariant << ": " << outcome.failure->detail;
        engine.Quit();
        return summary;
    }
};

struct DayCase {
    const char* name;
    const char* language;  // the device's
    const char* script;
    std::vector<std::string> announced;  // what a screen reader heard, in this order (among the rest)
};

// The tutorial's cups: coffee; coffee then milk; coffee, milk, syrup. The focus first shows (the
// first key only shows the ring), then presses.
const DayCase kDays[] = {
    {"keys", "English",
     "0.5 key-down Tab\n0.55 key-up Tab\n0.7 key-down Return\n0.75 key-up Return\n"  // the consent window
     "1.5 key-down 2\n2.9 key-up 2\n"
     "4.8 key-down 2\n5.3 key-up 2\n5.35 key-down 1\n5.9 key-up 1\n"
     "8.1 key-down 2\n8.45 key-up 2\n8.5 key-down 1\n8.85 key-up 1\n8.9 key-down 3\n9.3 key-up 3\n"
     "11.0 key-down DownArrow\n11.05 key-up DownArrow\n11.5 key-down Space\n11.55 key-up Space\n",  // the day's reward
     {"Cup 1 of 3. From the bottom: coffee 100 %.", "Cup 1: 100 %. Well done.",
      "Cup 3 of 3. From the bottom: coffee 33 %, milk 33 %, chocolate 34 %.", "Cup 3: 100 %. Well done.",
      "Day complete. Reward: 300 coins.", "Money: 400."}},
    {"gamepad", "Russian",
     "0.5 pad-axis LeftY -1\n0.6 pad-axis LeftY 0\n0.7 pad-down A\n0.75 pad-up A\n"
     "1.5 pad-down Y\n2.9 pad-up Y\n"
     "4.8 pad-down LeftShoulder\n5.3 pad-up LeftShoulder\n5.35 pad-axis LeftTrigger 1\n5.9 pad-axis LeftTrigger 0\n"
     "8.1 pad-down Y\n8.45 pad-up Y\n8.5 pad-down X\n8.85 pad-up X\n8.9 pad-down B\n9.3 pad-up B\n"
     "11.0 pad-down Down\n11.05 pad-up Down\n11.5 pad-down A\n11.55 pad-up A\n",
     {"Чашка 1 из 3. Снизу вверх: кофе 100 %.", "Чашка 2 из 3. Снизу вверх: кофе 50 %, молоко 50 %.",
      "Чашка 2: 100 %. Отлично.", "День завершён. Награда: 300.", "Деньги: 400."}},
};

TEST_F(FirstStart, ATutorialDayIsPlayedByKeysOnlyAndByAControllerOnly) {
    for (const DayCase& day : kDays) {
        SCOPED_TRACE(day.name);
        SetUp();
        const std::string language = engine::Device::systemLanguage();
        engine::Device::SetSystemLanguage(day.language);
        const nlohmann::json summary = Play(day.script, 14.0);
        engine::Device::SetSystemLanguage(language);
        EXPECT_EQ(summary["levelsWon"], 1);
        EXPECT_EQ(summary["cupsScored"], nlohmann::json({100, 100, 100}));
        // Every press was the focus's: a "click" comes in the frame of a "key-press" of that button.
        std::set<std::pair<long, std::string>> keyPresses;
        for (const auto& r : engine::EventTrace::RecordsOf("key-press")) keyPresses.insert({r["frame"].get<long>(), r["button"]});
        const auto clicks = engine::EventTrace::RecordsOf("click");
        EXPECT_GE(clicks.size(), 2u) << "the consent and the reward";
        for (const auto& c : clicks)
            EXPECT_TRUE(keyPresses.contains({c["frame"].get<long>(), c["name"]})) << c.dump();
        // What a screen reader heard of the day, in the game's language.
        std::vector<std::string> heard;
        for (const auto& r : engine::EventTrace::RecordsOf("announce")) heard.push_back(r["text"]);
        size_t at = 0;
        for (const std::string& expected : day.announced) {
            const auto found = std::find(heard.begin() + static_cast<std::ptrdiff_t>(at), heard.end(), expected);
            EXPECT_NE(found, heard.end()) << "\"" << expected << "\" not heard in order among " << ::testing::PrintToString(heard);
            if (found != heard.end()) at = static_cast<size_t>(found - heard.begin()) + 1;
        }
        // Each cup's score is said once, as it is scored, and nothing else is said as a score (a
        // day's results going back to "not played" are not scores).
        std::vector<std::string> scores;
        for (const std::string& h : heard)
            if (std::regex_search(h, std::regex("^(Cup|Чашка) [0-9]+: "))) scores.push_back(h);
        EXPECT_EQ(scores.size(), 3u) << ::testing::PrintToString(scores);
        TearDown();
    }
}

TEST_F(FirstStart, KeysPourOnlyWhereAFingerCouldPressTheDrinksButton) {
    // Coffee held while the consent window covers the machine: nothing is poured, and the key held on
    // after the window has gone still pours nothing until it is pressed again.
    EXPECT_EQ(Play("0.5 key-down 2\n3.0 key-down Escape\n3.05 key-up Escape\n"  // no close button: stays
                   "3.2 key-down Tab\n3.25 key-up Tab\n3.4 key-down Return\n3.45 key-up Return\n5.5 key-up 2\n",
                   6.0)["cupsScored"],
              nlohmann::json::array());
    TearDown();
    SetUp();
    EXPECT_EQ(Play("0.5 key-down Tab\n0.55 key-up Tab\n0.7 key-down Return\n0.75 key-up Return\n"
                   "1.5 key-down 2\n3.0 key-up 2\n",
                   4.0)["cupsScored"],
              nlohmann::json({100}));
}

}  // namespace
}  // namespace keys_and_pad_day_test
