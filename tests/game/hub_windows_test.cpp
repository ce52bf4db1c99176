// The café's small windows as the scene "Main" builds them: the gift and not-enough-money offers
// (money for a rewarded advert), and the settings with their stored switches, the shadows of the
// room's light and the three links.
#include "gameplay/TestLevel.h"

#include "framework/audio/AudioManager.h"
#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/UIManager.h"
#include "framework/vibrate/VibrateManager.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"
#include "screens/GiftWindow.h"
#include "screens/SettingsWindow.h"
#include "services/ads/AdsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Light.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace M = MainLayout::menu;
constexpr float kDt = 0.05f;

engine::Light* SunOf(const engine::Engine& _e) { return _e.Find("light_sun")->GetComponent<engine::Light>(); }

// The main scene over a memory store that outlives it, so a second engine over the same store is the
// game's next start. Adverts pay when `rewardEarned` says so.
class HubWindows : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        // Past the tutorial's days.
        store->SetInt(Stored("CurrentLevel"), 5);
        AdsManager::SetRewardedHookForTests([this](std::function<void()> _reward) {
            ++rewardedRequests;
            if (keepReward) kept = _reward;
            else if (rewardEarned && _reward) _reward();
        });
        Start();
    }
    void TearDown() override {
        AdsManager::SetRewardedHookForTests(nullptr);
        engine::Application::SetUrlOpener(nullptr);
        game.reset();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
    }

    // A new engine running the game from its start scene into "Main".
    void Start() {
        game.reset();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        game = std::make_unique<engine::Engine>();
        scenes::RegisterScenes(*game);
        ASSERT_TRUE(game->LoadScene(scenes::kStartScene));
        for (int i = 0; i < 30 && game->activeScene().name() != scenes::kMainScene; ++i) game->Step(kDt);
        ASSERT_EQ(game->activeScene().name(), scenes::kMainScene);
        Steps(20);
    }

    static std::string Stored(const std::string& _key) { return std::string(scenes::kSaveProject) + _key; }
    void Steps(int _n) {
        for (int i = 0; i < _n; ++i) game->Step(kDt);
    }
    engine::GameObject* Object(const std::string& _name) const { return game->Find(_name); }
    void Open(const char* _window) {
        engine::GameObject* w = nullptr;
        const engine::Scene& scene = game->activeScene();
        for (int i = 0; i < scene.rootCount() && !w; ++i) w = scene.GetRoot(i)->FindChild(_window);
        ASSERT_NE(w, nullptr) << _window;
        Brelk::UI::UIManager::ShowWindow(w);
    }
    bool IsOpen(const char* _window) const {
        engine::GameObject* w = Object(_window);
        return w && w->activeInHierarchy();
    }
    void Press(const char* _button) {
        engine::GameObject* go = Object(_button);
        ASSERT_NE(go, nullptr) << _button;
        ASSERT_TRUE(go->GetComponent<engine::Button>()->Click()) << _button;
    }
    int Money() const { return Brelk::Currency::CurrencyManager::Money()->Value(); }
    int Analytics(const std::string& _event) const {
        int n = 0;
        for (const auto& r : trace.Of("analytics"))
            if (r.value("event", "") == _event) ++n;
        return n;
    }
    int Windows() const { return Brelk::UI::UIManager::Instance()->GetCountWindowInStack(); }
    SettingsWindow* Settings() const { return game->FindFirstActive<SettingsWindow>(); }
    engine::Light* Sun() const { return SunOf(*game); }
    // A turn about z in degrees, in [0, 360).
    static float TurnZ(const engine::Transform& _t) { return std::fmod(_t.localEulerAngles().z + 360.0f, 360.0f); }
    // Whether a switch's icon shows its on sprite.
    static bool ShowsOn(const engine::Ref<engine::Image>& _icon, const std::shared_ptr<engine::Sprite>& _on) {
        return _icon.Get() && _icon->sprite == _on;
    }

    engine::TraceCapture trace;
    std::shared_ptr<engine::MemorySettingsStore> store;
    std::unique_ptr<engine::Engine> game;
    bool rewardEarned = false;
    bool keepReward = false;  // the advert's reward is held back in `kept`
    std::function<void()> kept;
    int rewardedRequests = 0;
};

// ---------------------------------------------------------------- the two money offers

struct OfferCase {
    const char* window;
    const char* button;
    const char* close;
    int amount;
    int analyticsPerPress;  // "GetGift"
};
std::ostream& operator<<(std::ostream& _os, const OfferCase& _c) { return _os << _c.window; }

class MoneyOffers : public HubWindows, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(MoneyOffers, PopsInWithItsSoundAndShowsTheAmount) {
    const OfferCase& c = GetParam();
    Open(c.window);
    EXPECT_EQ(gameplay_test::SoundsPlayed().back(), "Gift");
    engine::Transform& t = Object(c.window)->transform();
    EXPECT_FLOAT_EQ(t.localScale().x, 0.9f);
    Steps(2);  // the first step: squashed
    EXPECT_NEAR(t.localScale().x, 0.8f, 1e-4f);
    EXPECT_NEAR(t.localScale().y, 1.2f, 1e-4f);
    Steps(6);  // 0.4 s in all
    EXPECT_EQ(t.localScale(), engine::Vec3(1.0f));
    EXPECT_EQ(Object(c.window)->FindChild("card/amount")->GetComponent<engine::Text>()->text, std::to_string(c.amount));

    // Opened again, it pops again.
    Press(c.close);
    Steps(10);
    ASSERT_FALSE(IsOpen(c.window));
    Open(c.window);
    EXPECT_FLOAT_EQ(t.localScale().x, 0.9f);
    Steps(8);
    EXPECT_EQ(t.localScale(), engine::Vec3(1.0f));
}

TEST_P(MoneyOffers, AnEarnedRewardPaysThroughTheCoinsAndCloses) {
    const OfferCase& c = GetParam();
    const int before = Money();
    Open(c.window);
    Steps(8);
    rewardEarned = true;
    Press(c.button);
    EXPECT_EQ(Analytics("GetGift"), c.analyticsPerPress);
    EXPECT_EQ(rewardedRequests, 1);
    EXPECT_EQ(Money(), before) << "the money arrives with the coins";
    engine::GameObject* layer = Object("coin_layer");
    ASSERT_NE(layer, nullptr);
    engine::GameObject* coin = layer->GetChild(layer->childCount() - 1);
    ASSERT_TRUE(coin->activeSelf() && coin->Name() != "coin_default_start") << "no coin flies";
    EXPECT_LT(glm::distance(coin->transform().position(), Object("coin_default_start")->transform().position()), 1e-3f)
        << "the coins start from the default start, the screen's centre";
    Steps(80);
    EXPECT_EQ(Money(), before + c.amount);
    EXPECT_FALSE(IsOpen(c.window));
    EXPECT_EQ(Windows(), 0);
}

TEST_P(MoneyOffers, WithoutTheRewardNothingIsPaidAndTheWindowStays) {
    const OfferCase& c = GetParam();
    const int before = Money();
    Open(c.window);
    Steps(8);
    Press(c.button);
    Steps(40);
    Press(c.button);  // the press can be repeated
    Steps(40);
    EXPECT_EQ(rewardedRequests, 2);
    EXPECT_EQ(Analytics("GetGift"), 2 * c.analyticsPerPress) << "reported on every press, whatever the advert does";
    EXPECT_EQ(Money(), before);
    EXPECT_TRUE(IsOpen(c.window));
    EXPECT_EQ(Windows(), 1);
}

// A reward reported after the player closed the window still pays, and closes nothing else.
TEST_P(MoneyOffers, ALateRewardPaysAndLeavesTheOtherWindowsAlone) {
    const OfferCase& c = GetParam();
    const int before = Money();
    Open(c.window);
    Steps(8);
    keepReward = true;
    Press(c.button);
    ASSERT_TRUE(kept);
    Press(c.close);
    Steps(10);
    Open(M::kSettingsWindow);
    Steps(10);
    kept();
    Steps(80);
    EXPECT_EQ(Money(), before + c.amount);
    EXPECT_TRUE(IsOpen(M::kSettingsWindow));
    EXPECT_EQ(Windows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, MoneyOffers,
                         ::testing::Values(OfferCase{M::kGiftWindow, "button_get_money_gift", "button_close_gift", 50, 1},
                                           OfferCase{M::kNotEnoughMoneyWindow, "button_get_money_not_enough_money",
                                                     "button_close_not_enough_money", 75, 0}));

// ---------------------------------------------------------------- the settings

TEST_F(HubWindows, SettingsSlideInWithTheirSoundsAndStartAllOn) {
    Open(M::kSettingsWindow);
    EXPECT_EQ(gameplay_test::SoundsPlayed().back(), "OpenSettings");
    engine::GameObject* w = Object(M::kSettingsWindow);
    auto* rect = w->GetComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -150.0f);
    EXPECT_NEAR(TurnZ(w->transform()), 350.0f, 1e-3f);
    Steps(2);
    EXPECT_GT(rect->anchoredPosition().x, -150.0f);
    EXPECT_LT(rect->anchoredPosition().x, 0.0f);
    Steps(2);  // 0.2 s
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0.0f);
    EXPECT_NEAR(std::fmod(TurnZ(w->transform()) + 180.0f, 360.0f), 180.0f, 1e-3f);

    const SettingsWindow* s = Settings();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(ShowsOn(s->iconSound, s->soundOn));
    EXPECT_TRUE(ShowsOn(s->iconMusic, s->musicOn));
    EXPECT_TRUE(ShowsOn(s->iconVibrate, s->vibrateOn));
    EXPECT_TRUE(ShowsOn(s->iconShadow, s->shadowOn));
    EXPECT_EQ(Sun()->shadows, engine::LightShadows::Soft);

    Steps(4);  // the UI manager's fade ends
    Press("button_close_settings");
    Steps(10);
    EXPECT_FALSE(IsOpen(M::kSettingsWindow));
    EXPECT_EQ(gameplay_test::SoundsPlayed().back(), "CloseSettings");
}

struct SwitchCase {
    const char* button;
    const char* key;
    // The owner's state of the switch in the running game.
    bool (*isOn)(const engine::Engine&);
    // The switch's icon shows its on sprite.
    bool (*iconOn)(const SettingsWindow&);
};
std::ostream& operator<<(std::ostream& _os, const SwitchCase& _c) { return _os << _c.button; }

class SettingsSwitches : public HubWindows, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitches, EachSwitchIsStoredAndReadAgainAtTheNextStart) {
    const SwitchCase& c = GetParam();
    Open(M::kSettingsWindow);
    Steps(6);
    const size_t sounds = gameplay_test::SoundsPlayed().size();
    Press(c.button);
    const std::vector<std::string> played = gameplay_test::SoundsPlayed();
    ASSERT_GT(played.size(), sounds);
    EXPECT_EQ(played[sounds], "CheckBox") << "the click sounds even when it switches the sound off";
    EXPECT_FALSE(c.isOn(*game));
    EXPECT_FALSE(c.iconOn(*Settings()));
    Steps(2);
    EXPECT_EQ(store->GetInt(Stored(c.key)).value_or(-1), 0);

    Start();
    EXPECT_FALSE(c.isOn(*game)) << "read again at the start";
    Open(M::kSettingsWindow);
    Steps(6);
    EXPECT_FALSE(c.iconOn(*Settings()));
    Press(c.button);
    EXPECT_TRUE(c.isOn(*game));
    EXPECT_TRUE(c.iconOn(*Settings()));
    Steps(2);
    EXPECT_EQ(store->GetInt(Stored(c.key)).value_or(-1), 1);
    Start();
    EXPECT_TRUE(c.isOn(*game));
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SettingsSwitches,
    ::testing::Values(
        SwitchCase{"button_sound", "Sound", [](const engine::Engine&) { return Brelk::Audio::AudioManager::GetStateSound(); },
                   [](const SettingsWindow& _s) { return _s.iconSound->sprite == _s.soundOn; }},
        SwitchCase{"button_music", "Music", [](const engine::Engine&) { return Brelk::Audio::AudioManager::GetStateMusic(); },
                   [](const SettingsWindow& _s) { return _s.iconMusic->sprite == _s.musicOn; }},
        SwitchCase{"button_vibrate", "Vibrate",
                   [](const engine::Engine&) { return Brelk::Vibrate::VibrateManager::Instance()->IsVibrate(); },
                   [](const SettingsWindow& _s) { return _s.iconVibrate->sprite == _s.vibrateOn; }},
        SwitchCase{"button_shadow", "Shadow",
                   [](const engine::Engine& _e) { return SunOf(_e)->shadows == engine::LightShadows::Soft; },
                   [](const SettingsWindow& _s) { return _s.iconShadow->sprite == _s.shadowOn; }}));

TEST_F(HubWindows, TheShadowSwitchChangesTheLightAtOnceAndAtStart) {
    Open(M::kSettingsWindow);
    Steps(6);
    Press("button_shadow");
    EXPECT_EQ(Sun()->shadows, engine::LightShadows::None) << "at once, without a frame";
    Press("button_shadow");
    EXPECT_EQ(Sun()->shadows, engine::LightShadows::Soft);
    Press("button_shadow");
    Steps(1);

    // Off at the next start, before the window is ever opened.
    Start();
    EXPECT_EQ(Sun()->shadows, engine::LightShadows::None);
    EXPECT_FALSE(IsOpen(M::kSettingsWindow));
}

// A stored switch that is neither 1 nor 0 reads as off, says so, and the next press stores 1.
struct BadValueCase {
    const char* key;
    const char* button;
    const char* logged;  // who says so
    bool (*iconOn)(const SettingsWindow&);
};
std::ostream& operator<<(std::ostream& _os, const BadValueCase& _c) { return _os << _c.key; }

class BadStoredSwitch : public HubWindows, public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(BadStoredSwitch, ReadsAsOffWithALogLineAndIsMendedByAPress) {
    const BadValueCase& c = GetParam();
    store->SetInt(Stored(c.key), 7);
    engine::LogCapture log;
    Start();
    if (std::string(c.key) == "Shadow") {
        EXPECT_EQ(Sun()->shadows, engine::LightShadows::None);
    }
    Open(M::kSettingsWindow);
    Steps(6);
    EXPECT_FALSE(c.iconOn(*Settings()));
    EXPECT_EQ(store->GetInt(Stored(c.key)).value_or(-1), 7) << "nothing is rewritten before the player switches";
    Press(c.button);
    Steps(2);
    EXPECT_EQ(store->GetInt(Stored(c.key)).value_or(-1), 1);
    EXPECT_TRUE(c.iconOn(*Settings()));
    int said = 0;
    for (const auto& line : log.Lines())
        if (line.text.find(c.logged) != std::string::npos && line.text.find("is 7") != std::string::npos) ++said;
    EXPECT_EQ(said, 1) << "one log line names the stored value";
}

INSTANTIATE_TEST_SUITE_P(Keys, BadStoredSwitch,
                         ::testing::Values(BadValueCase{"Shadow", "button_shadow", "StoredShadowMode",
                                                        [](const SettingsWindow& _s) { return _s.iconShadow->sprite == _s.shadowOn; }},
                                           BadValueCase{"Vibrate", "button_vibrate", "VibrateManager",
                                                        [](const SettingsWindow& _s) { return _s.iconVibrate->sprite == _s.vibrateOn; }}));

TEST_F(HubWindows, ShadowsOffAtStartGiveTheSwitchedOnModeBack) {
    store->SetInt(Stored("Shadow"), 0);
    Start();
    EXPECT_EQ(Sun()->shadows, engine::LightShadows::None);
    Open(M::kSettingsWindow);
    Steps(6);
    EXPECT_EQ(Settings()->enabledShadowsType, engine::LightShadows::Soft);
    Press("button_shadow");
    EXPECT_EQ(Sun()->shadows, engine::LightShadows::Soft);
}

// ---------------------------------------------------------------- the links

struct LinkCase {
    const char* button;
    bool store;  // the store page: the prefix and the application's identifier
    const char* scheme;
};
std::ostream& operator<<(std::ostream& _os, const LinkCase& _c) { return _os << _c.button; }

class SettingsLinks : public HubWindows, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SettingsLinks, EachLinkOpensItsAddressAsOneArgument) {
    const LinkCase& c = GetParam();
    std::vector<std::string> opened;
    engine::Application::SetUrlOpener([&](const std::string& _url) {
        opened.push_back(_url);
        return true;
    });
    Open(M::kSettingsWindow);
    Steps(6);
    Press(c.button);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(trace.Of("url").size(), 1u);
    EXPECT_EQ(trace.Of("url")[0]["url"], opened[0]);
    EXPECT_EQ(gameplay_test::SoundsPlayed().back(), "TapButton");
    if (c.store) {
        ASSERT_FALSE(engine::Application::identifier().empty());
        EXPECT_EQ(opened[0], "market://details?id=" + engine::Application::identifier());
    } else {
        EXPECT_EQ(opened[0].rfind(c.scheme, 0), 0u) << opened[0];
        EXPECT_GT(opened[0].size(), std::string(c.scheme).size() + 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, SettingsLinks,
                         ::testing::Values(LinkCase{"button_rate", true, "market://"},
                                           LinkCase{"button_more_games", false, "https://"},
                                           LinkCase{"button_privacy_policy", false, "https://"}));

// On a desktop with no store application the rate button is logged as not openable; nothing starts.
TEST_F(HubWindows, TheStorePageIsNotOpenableOnADesktopWithoutAStore) {
    const std::filesystem::path empty = std::filesystem::path(testing::TempDir()) / "hub_windows_no_handlers";
    std::filesystem::create_directories(empty);
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
        const char* old = std::getenv(v);
        saved.emplace_back(v, old ? old : "");
        setenv(v, empty.c_str(), 1);
    }
    Open(M::kSettingsWindow);
    Steps(6);
    engine::LogCapture log;
    Press("button_rate");
    for (const auto& [name, value] : saved) {
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
    }
    EXPECT_TRUE(log.Contains("not openable"));
    EXPECT_FALSE(log.Contains("cannot start"));
    ASSERT_EQ(trace.Of("url").size(), 1u);
    EXPECT_EQ(trace.Of("url")[0]["opened"], false);
    EXPECT_TRUE(IsOpen(M::kSettingsWindow));
}

}  // namespace
