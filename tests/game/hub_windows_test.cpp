// The café's small windows as the scene "Main" builds them: the gift and not-enough-money offers
// (money for a rewarded advert), and the settings with their stored switches, the shadows of the
// room's light and the three links.
#include "gameplay/TestLevel.h"

#include "framework/access/Options.h"
#include "framework/audio/AudioManager.h"
#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/UIManager.h"
#include "framework/vibrate/VibrateManager.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"
#include "gameplay/CoffeeController.h"
#include "gameplay/GameManager.h"
#include "scene/MainAds.h"
#include "screens/GiftWindow.h"
#include "screens/MenuScreen.h"
#include "screens/SettingsWindow.h"
#include "services/ads/AdsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/AdLayout.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Light.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hub_windows_test {

namespace {

namespace M = MainLayout::menu;
// Twenty steps make one simulated second: 2 steps are 0.1 s, 8 are 0.4 s and 80 are 4 s.
constexpr float kDt = 0.05f;

// Looked up by name on each call, because a restart replaces the engine and its light with it. The
// light must exist; nothing is checked here.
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
        // Stands in for the rewarded advert and counts the request whatever happens next. With
        // `keepReward` the callback is stored for the test to run later, with `rewardEarned` it
        // runs within the press, and with neither it is dropped as if the advert had not been
        // earned. It captures the fixture, so TearDown has to remove it.
        AdsManager::SetRewardedHookForTests([this](std::function<void()> _reward) {
            ++rewardedRequests;
            if (keepReward) kept = _reward;
            else if (rewardEarned && _reward) _reward();
        });
        Start();
    }
    // The hook and the link opener go first, since they refer to the fixture or to a test's local
    // variables. The engine is destroyed before the shared save state is reset.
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
        // Gives the start scene up to 30 steps, 1.5 s, to bring up the main one; the assertion
        // below catches the case where the time runs out.
        for (int i = 0; i < 30 && game->activeScene().name() != scenes::kMainScene; ++i) game->Step(kDt);
        ASSERT_EQ(game->activeScene().name(), scenes::kMainScene);
        Steps(20);
    }

    // The game's keys carry the project's prefix, so a test that reads or writes the store
    // directly has to go through this.
    static std::string Stored(const std::string& _key) { return std::string(scenes::kSaveProject) + _key; }
    void Steps(int _n) {
        for (int i = 0; i < _n; ++i) game->Step(kDt);
    }
    engine::GameObject* Object(const std::string& _name) const { return game->Find(_name); }
    // Searches below each root of the active scene in turn and stops at the first match, then
    // shows the window through the UI manager. No step is run, so a caller can still look at the
    // very first pose of the window's animation.
    void Open(const char* _window) {
        engine::GameObject* w = nullptr;
        const engine::Scene& scene = game->activeScene();
        for (int i = 0; i < scene.rootCount() && !w; ++i) w = scene.GetRoot(i)->FindChild(_window);
        ASSERT_NE(w, nullptr) << _window;
        Brelk::UI::UIManager::ShowWindow(w);
    }
    // A window that cannot be found counts as closed, the same as one that is inactive.
    bool IsOpen(const char* _window) const {
        engine::GameObject* w = Object(_window);
        return w && w->activeInHierarchy();
    }
    // Clicks the component directly, without a touch or a screen position, and fails if the click
    // is refused. A failure returns from this helper alone; the calling test goes on.
    void Press(const char* _button) {
        engine::GameObject* go = Object(_button);
        ASSERT_NE(go, nullptr) << _button;
        ASSERT_TRUE(go->GetComponent<engine::Button>()->Click()) << _button;
    }
    int Money() const { return Brelk::Currency::CurrencyManager::Money()->Value(); }
    // Counts from the start of the test, restarts included, because the trace belongs to the
    // fixture and not to the engine.
    int Analytics(const std::string& _event) const {
        int n = 0;
        for (const auto& r : trace.Of("analytics"))
            if (r.value("event", "") == _event) ++n;
        return n;
    }
    int Windows() const { return Brelk::UI::UIManager::Instance()->GetCountWindowInStack(); }
    // Finds an active component, so the settings window has to be open when this is called.
    SettingsWindow* Settings() const { return game->FindFirstActive<SettingsWindow>(); }
    engine::Light* Sun() const { return SunOf(*game); }
    // A turn about z in degrees, in [0, 360).
    static float TurnZ(const engine::Transform& _t) { return std::fmod(_t.localEulerAngles().z + 360.0f, 360.0f); }
    // Whether a switch's icon shows its on sprite.
    static bool ShowsOn(const engine::Ref<engine::Image>& _icon, const std::shared_ptr<engine::Sprite>& _on) {
        // Compares pointers, so the icon has to hold the very same sprite object; a missing icon
        // reads as not on.
        return _icon.Get() && _icon->sprite == _on;
    }

    // Declared before `game`, so it outlives the engine and spans the several games that one test
    // may start.
    engine::TraceCapture trace;
    std::shared_ptr<engine::MemorySettingsStore> store;
    std::unique_ptr<engine::Engine> game;
    bool rewardEarned = false;
    bool keepReward = false;  // the advert's reward is held back in `kept`
    // May be run after the window that asked for it has closed, but the tests run it while the
    // same engine is still alive.
    std::function<void()> kept;
    int rewardedRequests = 0;
};

// ---------------------------------------------------------------- the two money offers

struct OfferCase {
    const char* window;
    const char* button;
    const char* close;
    int amount;
    // How many "GetGift" reports one press makes: 1 for the gift, 0 for the not-enough-money
    // offer.
    int analyticsPerPress;  // "GetGift"
};
// Lets the test framework print a failing case by its window name instead of its raw bytes. The
// other case types below have the same operator for the same reason.
std::ostream& operator<<(std::ostream& _os, const OfferCase& _c) { return _os << _c.window; }

class MoneyOffers : public HubWindows, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(MoneyOffers, PopsInWithItsSoundAndShowsTheAmount) {
    const OfferCase& c = GetParam();
    Open(c.window);
    EXPECT_EQ(gameplay_test::SoundsPlayed().back(), "Gift");
    // This reference is used again after the window has closed and reopened, so the test relies on
    // the window being hidden and not destroyed.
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
    // Half a second for the closing fade, so the second opening starts from a window that is
    // really closed.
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
    // Must be set before the press, because the hook answers inside it.
    rewardEarned = true;
    Press(c.button);
    EXPECT_EQ(Analytics("GetGift"), c.analyticsPerPress);
    EXPECT_EQ(rewardedRequests, 1);
    EXPECT_EQ(Money(), before) << "the money arrives with the coins";
    engine::GameObject* layer = Object("coin_layer");
    ASSERT_NE(layer, nullptr);
    // The newest coin is taken to be the layer's last child. The check below rules out the start
    // marker, which could be last when no coin has been made.
    engine::GameObject* coin = layer->GetChild(layer->childCount() - 1);
    ASSERT_TRUE(coin->activeSelf() && coin->Name() != "coin_default_start") << "no coin flies";
    // No step has run since the press, so the coin must still be at its starting point.
    EXPECT_LT(glm::distance(coin->transform().position(), Object("coin_default_start")->transform().position()), 1e-3f)
        << "the coins start from the default start, the screen's centre";
    // Four seconds for the coins to land and for the window to fade out and leave the stack.
    Steps(80);
    EXPECT_EQ(Money(), before + c.amount);
    EXPECT_FALSE(IsOpen(c.window));
    EXPECT_EQ(Windows(), 0);
}

// Neither reward flag is set, so the hook drops both callbacks. Two presses must give two
// requests, which also shows that the first one did not leave the button blocked.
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
    // Shows that the press reached the hook and that there is a reward to run later.
    ASSERT_TRUE(kept);
    Press(c.close);
    Steps(10);
    Open(M::kSettingsWindow);
    Steps(10);
    // Run while the settings are the one open window. If the reward simply closed whatever is on
    // top, the settings would go and the count below would be 0.
    kept();
    Steps(80);
    EXPECT_EQ(Money(), before + c.amount);
    EXPECT_TRUE(IsOpen(M::kSettingsWindow));
    EXPECT_EQ(Windows(), 1);
}

// The gift pays 50 and reports its press; the not-enough-money offer pays 75 and reports nothing.
INSTANTIATE_TEST_SUITE_P(Windows, MoneyOffers,
                         ::testing::Values(OfferCase{M::kGiftWindow, "button_get_money_gift", "button_close_gift", 50, 1},
                                           OfferCase{M::kNotEnoughMoneyWindow, "button_get_money_not_enough_money",
                                                     "button_close_not_enough_money", 75, 0}));

// ---------------------------------------------------------------- the settings

TEST_F(HubWindows, SettingsSlideInWithTheirSoundsAndStartAllOn) {
    // The slide starts at x = -150 with a turn of 350 degrees, which is -10. After 0.1 s it has to
    // be strictly between the two ends, and after 0.2 s it has to be at rest at 0.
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
    // The half turn moves zero away from the wrap-around. An angle of 359.9995 becomes 179.9995
    // and passes as near 180, whereas compared directly with 0 it would be far off.
    EXPECT_NEAR(std::fmod(TurnZ(w->transform()) + 180.0f, 360.0f), 180.0f, 1e-3f);

    const SettingsWindow* s = Settings();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(ShowsOn(s->iconSound, s->soundOn));
    EXPECT_TRUE(ShowsOn(s->iconMusic, s->musicOn));
    EXPECT_TRUE(ShowsOn(s->iconVibrate, s->vibrateOn));
    EXPECT_TRUE(ShowsOn(s->iconShadow, s->shadowOn));
    EXPECT_EQ(Sun()->shadows, engine::LightShadows::Soft);

    Steps(4);  // the UI manager's fade ends
    // The position in the sound list before the press, so the comparison below covers just what
    // the close adds.
    const size_t before = gameplay_test::SoundsPlayed().size();
    Press("button_close_settings");
    Steps(10);
    EXPECT_FALSE(IsOpen(M::kSettingsWindow));
    const std::vector<std::string> sounds = gameplay_test::SoundsPlayed();
    ASSERT_GE(sounds.size(), before);
    // Comparing whole lists also catches an extra sound, such as a general tap sound played beside
    // the closing one.
    EXPECT_EQ(std::vector<std::string>(sounds.begin() + static_cast<std::ptrdiff_t>(before), sounds.end()),
              std::vector<std::string>{"CloseSettings"})
        << "one press, one sound";
}

// The readers are plain function pointers, so the lambdas in the table cannot capture anything.
// They receive the engine and the window as arguments, which suits a test that replaces both at
// every restart.
struct SwitchCase {
    const char* button;
    const char* key;
    // The owner's state of the switch in the running game.
    bool (*isOn)(const engine::Engine&);
    // The switch's icon shows its on sprite.
    bool (*iconOn)(const SettingsWindow&);
    // Its state at the first start.
    bool startsOn = true;
};
std::ostream& operator<<(std::ostream& _os, const SwitchCase& _c) { return _os << _c.button; }

class SettingsSwitches : public HubWindows, public ::testing::WithParamInterface<SwitchCase> {};

// Takes a switch there and back over two restarts. One that starts on goes from on to off with 0
// stored, is read as off by the second game, then returns to on with 1 stored and is read as on by
// the third. One that starts off runs the same path mirrored.
TEST_P(SettingsSwitches, EachSwitchIsStoredAndReadAgainAtTheNextStart) {
    const SwitchCase& c = GetParam();
    const bool first = c.startsOn;
    Open(M::kSettingsWindow);
    Steps(6);
    EXPECT_EQ(c.isOn(*game), first);
    EXPECT_EQ(c.iconOn(*Settings()), first);
    const size_t sounds = gameplay_test::SoundsPlayed().size();
    Press(c.button);
    const std::vector<std::string> played = gameplay_test::SoundsPlayed();
    // Guards the index on the next line, which picks the first sound after the press even if
    // others follow it.
    ASSERT_GT(played.size(), sounds);
    EXPECT_EQ(played[sounds], "CheckBox") << "the click sounds even when it switches the sound off";
    EXPECT_EQ(c.isOn(*game), !first);
    EXPECT_EQ(c.iconOn(*Settings()), !first);
    Steps(2);
    // A key that was not written reads as -1, which matches neither state, so a switch that
    // changes on screen without being stored fails here. The two steps before it leave time for
    // the value to reach the store.
    EXPECT_EQ(store->GetInt(Stored(c.key)).value_or(-1), first ? 0 : 1);

    Start();
    EXPECT_EQ(c.isOn(*game), !first) << "read again at the start";
    Open(M::kSettingsWindow);
    Steps(6);
    EXPECT_EQ(c.iconOn(*Settings()), !first);
    Press(c.button);
    EXPECT_EQ(c.isOn(*game), first);
    EXPECT_EQ(c.iconOn(*Settings()), first);
    Steps(2);
    EXPECT_EQ(store->GetInt(Stored(c.key)).value_or(-1), first ? 1 : 0);
    Start();
    EXPECT_EQ(c.isOn(*game), first);
}

using Brelk::Access::Options;
// The first three switches start on, and the last three pass false because they start off.
// Vibration is not in this table, since its button has three states and a test of its own. Text
// size counts as on when it is LARGE.
INSTANTIATE_TEST_SUITE_P(
    Switches, SettingsSwitches,
    ::testing::Values(
        SwitchCase{"button_sound", "Sound", [](const engine::Engine&) { return Brelk::Audio::AudioManager::GetStateSound(); },
                   [](const SettingsWindow& _s) { return _s.iconSound->sprite == _s.soundOn; }},
        SwitchCase{"button_music", "Music", [](const engine::Engine&) { return Brelk::Audio::AudioManager::GetStateMusic(); },
                   [](const SettingsWindow& _s) { return _s.iconMusic->sprite == _s.musicOn; }},
        SwitchCase{"button_shadow", "Shadow",
                   [](const engine::Engine& _e) { return SunOf(_e)->shadows == engine::LightShadows::Soft; },
                   [](const SettingsWindow& _s) { return _s.iconShadow->sprite == _s.shadowOn; }},
        SwitchCase{"button_colour_help", "ColourHelp", [](const engine::Engine&) { return Options::ColourHelp(); },
                   [](const SettingsWindow& _s) { return _s.iconColourHelp->sprite == _s.optionOn; }, false},
        SwitchCase{"button_reduce_motion", "ReduceMotion", [](const engine::Engine&) { return Options::ReduceMotion(); },
                   [](const SettingsWindow& _s) { return _s.iconReduceMotion->sprite == _s.optionOn; }, false},
        SwitchCase{"button_text_size", "TextSize",
                   [](const engine::Engine&) { return Options::GetTextSize() == Brelk::Access::TextSize::LARGE; },
                   [](const SettingsWindow& _s) { return _s.iconTextSize->sprite == _s.optionOn; }, false}));

// The vibration row steps through normal, light and off; the strength and the plain switch are both
// stored, and a start reads them again.
TEST_F(HubWindows, TheVibrationRowStepsThroughItsStrengths) {
    using Brelk::Vibrate::Strength;
    using Brelk::Vibrate::VibrateManager;
    struct Step {
        Strength strength;
        // The plain switch stays 1 for both light and normal and drops to 0 for off, so it cannot
        // tell the two strengths apart.
        int storedSwitch;
        bool (*icon)(const SettingsWindow&);
    };
    // The order matters. Each round ends in a restart, and the next press continues from the
    // strength that restart read back: normal to light, light to off, off to normal.
    const Step steps[] = {
        {Strength::LIGHT, 1, [](const SettingsWindow& _s) { return _s.iconVibrate->sprite == _s.vibrateLight; }},
        {Strength::OFF, 0, [](const SettingsWindow& _s) { return _s.iconVibrate->sprite == _s.vibrateOff; }},
        {Strength::NORMAL, 1, [](const SettingsWindow& _s) { return _s.iconVibrate->sprite == _s.vibrateOn; }},
    };
    EXPECT_EQ(VibrateManager::Instance()->GetStrength(), Strength::NORMAL);
    for (const Step& step : steps) {
        // The restart at the end of the previous round built a new scene, so the window has to be
        // opened again.
        Open(M::kSettingsWindow);
        Steps(6);
        Press("button_vibrate");
        EXPECT_EQ(VibrateManager::Instance()->GetStrength(), step.strength);
        EXPECT_TRUE(step.icon(*Settings()));
        Steps(2);
        // The strength is stored as the enumerator's number, so renumbering the enumeration would
        // change the meaning of existing saves.
        EXPECT_EQ(store->GetInt(Stored("VibrateStrength")).value_or(-1), static_cast<int>(step.strength));
        EXPECT_EQ(store->GetInt(Stored("Vibrate")).value_or(-1), step.storedSwitch);
        Start();
        EXPECT_EQ(VibrateManager::Instance()->GetStrength(), step.strength) << "read again at the start";
    }
}

// Three presses go from soft to none, back to soft and to none again, so the restart begins from a
// stored off.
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
    // Text that identifies the reader in the log line, so that another component's message about a
    // 7 is not counted.
    const char* logged;  // who says so
    bool (*iconOn)(const SettingsWindow&);
};
std::ostream& operator<<(std::ostream& _os, const BadValueCase& _c) { return _os << _c.key; }

class BadStoredSwitch : public HubWindows, public ::testing::WithParamInterface<BadValueCase> {};

// The bad value is written past the game, straight into the store, and the restart then reads it.
// The log capture has to exist before that restart to catch the line.
TEST_P(BadStoredSwitch, ReadsAsOffWithALogLineAndIsMendedByAPress) {
    const BadValueCase& c = GetParam();
    store->SetInt(Stored(c.key), 7);
    engine::LogCapture log;
    Start();
    // The light exists before the window is opened, so the shadow case can also check the effect
    // of the bad value and not just the icon.
    if (std::string(c.key) == "Shadow") {
        EXPECT_EQ(Sun()->shadows, engine::LightShadows::None);
    }
    Open(M::kSettingsWindow);
    Steps(6);
    EXPECT_FALSE(c.iconOn(*Settings()));
    // Guards the player's save: starting the game and opening the window must leave the value as
    // it was.
    EXPECT_EQ(store->GetInt(Stored(c.key)).value_or(-1), 7) << "nothing is rewritten before the player switches";
    Press(c.button);
    Steps(2);
    // The press counts from off, so the shadow switch goes on and the vibration row moves from off
    // to normal; both store 1.
    EXPECT_EQ(store->GetInt(Stored(c.key)).value_or(-1), 1);
    EXPECT_TRUE(c.iconOn(*Settings()));
    int said = 0;
    // A line counts when it names both the reader and the value. Exactly one is expected, although
    // the game has started and the window has been opened and pressed since.
    for (const auto& line : log.Lines())
        if (line.text.find(c.logged) != std::string::npos && line.text.find("is 7") != std::string::npos) ++said;
    EXPECT_EQ(said, 1) << "one log line names the stored value";
}

INSTANTIATE_TEST_SUITE_P(Keys, BadStoredSwitch,
                         ::testing::Values(BadValueCase{"Shadow", "button_shadow", "StoredShadowMode",
                                                        [](const SettingsWindow& _s) { return _s.iconShadow->sprite == _s.shadowOn; }},
                                           BadValueCase{"Vibrate", "button_vibrate", "VibrateManager",
                                                        [](const SettingsWindow& _s) { return _s.iconVibrate->sprite == _s.vibrateOn; }}));

// The window has to remember soft shadows even though the light already has none when the window
// opens. If it took the mode from the switched-off light, the press would have nothing but none to
// give back.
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
    // Compared as a prefix for the web links; the store case checks the whole address instead.
    const char* scheme;
};
std::ostream& operator<<(std::ostream& _os, const LinkCase& _c) { return _os << _c.button; }

class SettingsLinks : public HubWindows, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SettingsLinks, EachLinkOpensItsAddressAsOneArgument) {
    const LinkCase& c = GetParam();
    std::vector<std::string> opened;
    // Records the address instead of starting anything and reports success. It refers to a local
    // list, so it must not be called once the test has returned; TearDown removes it.
    engine::Application::SetUrlOpener([&](const std::string& _url) {
        opened.push_back(_url);
        return true;
    });
    Open(M::kSettingsWindow);
    Steps(6);
    Press(c.button);
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(trace.Of("url").size(), 1u);
    // The traced address has to be the one handed to the opener, with nothing added or cut in
    // between.
    EXPECT_EQ(trace.Of("url")[0]["url"], opened[0]);
    EXPECT_EQ(gameplay_test::SoundsPlayed().back(), "TapButton");
    if (c.store) {
        ASSERT_FALSE(engine::Application::identifier().empty());
        EXPECT_EQ(opened[0], "market://details?id=" + engine::Application::identifier());
    } else {
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a prefix test.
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
    // An empty directory stands in for the desktop's configuration and data directories, so the
    // handlers installed on the machine running the test cannot be found there.
    const std::filesystem::path empty = std::filesystem::path(testing::TempDir()) / "hub_windows_no_handlers";
    std::filesystem::create_directories(empty);
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
        const char* old = std::getenv(v);
        // A variable that was unset is saved as an empty string, and the loop after the press
        // unsets such a variable again.
        saved.emplace_back(v, old ? old : "");
        setenv(v, empty.c_str(), 1);
    }
    Open(M::kSettingsWindow);
    Steps(6);
    // Capturing starts after the window has opened, so the checks below concern the press alone.
    engine::LogCapture log;
    Press("button_rate");
    // Restored before the checks, so that a failed assertion cannot leave the changed environment
    // to later tests in the same process.
    for (const auto& [name, value] : saved) {
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
    }
    EXPECT_TRUE(log.Contains("not openable"));
    EXPECT_FALSE(log.Contains("cannot start"));
    ASSERT_EQ(trace.Of("url").size(), 1u);
    // The attempt is still traced, marked as not opened, and the settings stay on screen.
    EXPECT_EQ(trace.Of("url")[0]["opened"], false);
    EXPECT_TRUE(IsOpen(M::kSettingsWindow));
}

// ---------------------------------------------------------------- Escape and a phone's Back key

struct BackKeyCase {
    const char* name;
    // Each tap is followed by 30 steps, 1.5 s, so that one screen has settled before the next
    // button is pressed.
    std::vector<const char*> presses;  // taps that lead from the game screen to the case's state
    engine::KeyCode key;
    const char* pressed;  // the button the key presses; nullptr: none
    const char* screen;   // the current screen afterwards
    // Checked to be open before the key and closed after it.
    const char* closed;   // a window the key closes; nullptr: none
};
std::ostream& operator<<(std::ostream& _os, const BackKeyCase& _c) { return _os << _c.name; }

class BackKey : public HubWindows, public ::testing::WithParamInterface<BackKeyCase> {};

// The key presses the button a person would tap to go back, with all it does (the game screen's
// menu button asks for its interstitial), and nothing on the menu or a window without a close button.
TEST_P(BackKey, PressesTheTopWindowsCloseElseTheScreensBackButton) {
    const BackKeyCase& c = GetParam();
    for (const char* button : c.presses) {
        Press(button);
        Steps(30);
    }
    if (c.closed) {
        ASSERT_TRUE(IsOpen(c.closed));
    }
    // The taps that led here are clicks as well and may have asked for adverts, so both counts are
    // taken just before the key.
    const size_t clicks = trace.Of("click").size();
    const size_t interstitials = trace.Of("advert").size();
    // The key is down for one step and then released, which makes a single press.
    engine::Input::PressKey(c.key);
    Steps(1);
    engine::Input::ReleaseKey(c.key);
    Steps(30);

    const std::vector<nlohmann::json> after = trace.Of("click");
    // Exactly one new click when a button is expected and none otherwise, so a key that also
    // pressed something beneath the top window would fail.
    ASSERT_EQ(after.size(), clicks + (c.pressed ? 1 : 0));
    if (c.pressed) {
        EXPECT_EQ(after.back().value("name", ""), c.pressed);
    }
    EXPECT_EQ(Brelk::UI::UIManager::Instance()->CurrentScreen(), Object(c.screen));
    EXPECT_TRUE(!c.closed || !IsOpen(c.closed));
    if (std::string(c.name) == "GameScreen") {
        EXPECT_GT(trace.Of("advert").size(), interstitials) << "the menu button asks for its interstitial";
    }
}

// In the settings and gift cases the key closes the window and the menu beneath stays the current
// screen. In the others it changes the screen, except on the menu itself, where nothing is
// pressed.
INSTANTIATE_TEST_SUITE_P(
    Keys, BackKey,
    ::testing::Values(
        BackKeyCase{"GameScreen", {}, engine::KeyCode::Escape, MainLayout::kButtonMenu, MainLayout::kMenuScreen, nullptr},
        BackKeyCase{"TargetDrink", {MainLayout::kButtonTargetDrink}, engine::KeyCode::AndroidBack, MainLayout::kButtonBack,
                    MainLayout::kGameScreen, nullptr},
        BackKeyCase{"Menu", {MainLayout::kButtonMenu}, engine::KeyCode::Escape, nullptr, MainLayout::kMenuScreen, nullptr},
        BackKeyCase{"CupShop", {MainLayout::kButtonMenu, M::kButtonCupShop}, engine::KeyCode::Escape,
                    "button_back_cup_shop", MainLayout::kMenuScreen, nullptr},
        BackKeyCase{"View", {MainLayout::kButtonMenu, M::kButtonView}, engine::KeyCode::AndroidBack, "button_view_menu",
                    MainLayout::kMenuScreen, nullptr},
        BackKeyCase{"Settings", {MainLayout::kButtonMenu, M::kButtonSettings}, engine::KeyCode::AndroidBack,
                    "button_close_settings", MainLayout::kMenuScreen, M::kSettingsWindow},
        BackKeyCase{"Gift", {MainLayout::kButtonMenu, M::kButtonGift}, engine::KeyCode::Escape, "button_close_gift",
                    MainLayout::kMenuScreen, M::kGiftWindow}),
    [](const ::testing::TestParamInfo<BackKeyCase>& _info) { return std::string(_info.param.name); });

// ---------------------------------------------------------------- the advert banner's strip

struct BannerStripCase {
    const char* name;
    std::vector<const char*> presses;  // taps from the game screen to the screen
    const char* screen;
};
std::ostream& operator<<(std::ostream& _os, const BannerStripCase& _c) { return _os << _c.name; }

class BannerStrip : public HubWindows, public ::testing::WithParamInterface<BannerStripCase> {};

// A phone's banner (50 dp or more across a phone 360 dp wide) takes the bottom 150 pixels or more
// of a 1080 x 1920 screen: every button a screen shows sits above it.
TEST_P(BannerStrip, EveryButtonOfTheScreenSitsAboveTheBanner) {
    const BannerStripCase& c = GetParam();
    // Asks the advert network anew on each call, so the value follows the banner as it loads and
    // as screens change.
    const auto bannerTop = [&] { return engine::AdBannerTop(*game->FindSystem<engine::AdNetwork>(), 1080, 1920); };
    // Waits up to 200 steps, 10 s, for a banner to appear, because it does not have to be there as
    // soon as the scene is.
    for (int i = 0; i < 200 && bannerTop() <= 0; ++i) Steps(1);
    for (const char* button : c.presses) {
        Press(button);
        Steps(30);
    }
    engine::GameObject* screen = Object(c.screen);
    ASSERT_EQ(Brelk::UI::UIManager::Instance()->CurrentScreen(), screen);
    const float bannerPixels = bannerTop();
    // The lower limit comes from 1080 / 360 = 3 pixels per dp, and 50 dp times 3 is 150. Without
    // it, a banner that failed to load would let the position checks pass for nothing.
    ASSERT_GE(bannerPixels, 150.0f) << "the banner is up";
    int buttons = 0;
    for (engine::Button* b : screen->GetComponentsInChildren<engine::Button>()) {
        const auto* rect = b->gameObject().GetComponent<engine::RectTransform>();
        if (!rect) continue;  // a button in the room, pressed through the camera
        ++buttons;
        // Heights are measured from the bottom of the screen, so the button's lower edge has to be
        // at or above the banner's top. Half a pixel is allowed for rounding.
        EXPECT_GE(rect->PixelRect().yMin(), bannerPixels - 0.5f) << b->gameObject().Name();
    }
    // Fails if no button was measured, in which case the loop would have proved nothing.
    EXPECT_GT(buttons, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BannerStrip,
    ::testing::Values(BannerStripCase{"GameScreen", {}, MainLayout::kGameScreen},
                      BannerStripCase{"TargetDrink", {MainLayout::kButtonTargetDrink}, MainLayout::kTargetDrinkScreen},
                      BannerStripCase{"Menu", {MainLayout::kButtonMenu}, MainLayout::kMenuScreen},
                      BannerStripCase{"CupShop", {MainLayout::kButtonMenu, M::kButtonCupShop}, M::kCupShopScreen},
                      BannerStripCase{"View", {MainLayout::kButtonMenu, M::kButtonView}, M::kViewScreen}),
    [](const ::testing::TestParamInfo<BannerStripCase>& _info) { return std::string(_info.param.name); });

// ---------------------------------------------------------------- taps as a window goes

// The complete window closes itself while the next cup is set out: a shelf tap that lands on the
// step its fade-out ends swaps the bottle (the window is at a quarter of its opacity by then).
TEST_F(HubWindows, AShelfTapAsTheCompleteWindowFadesOutIsTaken) {
    Steps(40);
    GameManager* gm = game->FindFirstActive<GameManager>();
    // Giving the cup the target's own layers makes it match the order, and completing it brings up
    // the window this test waits for.
    gm->currentCoffee->CreateCoffee(gm->targetCoffee->CoffeeLayers());
    gm->CompleteCup();
    // Counts the hide requests for the complete window. The request comes at the start of the
    // fade-out, while the window is still active.
    auto hides = [this] {
        int n = 0;
        for (const auto& r : trace.Of("window"))
            if (r.value("name", "") == MainLayout::kWindowComplete && r.value("op", "") == "hide") ++n;
        return n;
    };
    for (int i = 0; i < 200 && hides() == 0; ++i) Steps(1);
    ASSERT_EQ(hides(), 1);
    Steps(4);  // 0.2 s: the fade's time is up, the window at a quarter of its opacity
    ASSERT_TRUE(IsOpen(MainLayout::kWindowComplete));
    engine::GameObject* shelf = Object(MainLayout::ShelfButtonName(true, 1));
    // A real touch at the button's centre is used instead of Press, so the tap has to find its way
    // through the input while the window is just leaving.
    const engine::Vec2 at = shelf->GetComponent<engine::RectTransform>()->PixelRect().center();
    const size_t sounds = gameplay_test::SoundsPlayed().size();
    engine::Input::BeginTouch(1, at);
    // This one step both ends the fade and takes in the start of the touch. The assertion before
    // it shows the window still open, and the check after it shows the window gone.
    Steps(1);
    EXPECT_FALSE(IsOpen(MainLayout::kWindowComplete));
    engine::Input::EndTouch(1);
    Steps(1);
    const std::vector<std::string> played = gameplay_test::SoundsPlayed();
    // Searches from the position noted before the touch, so an earlier bottle change cannot
    // satisfy it and other sounds may come in between.
    EXPECT_NE(std::find(played.begin() + static_cast<std::ptrdiff_t>(sounds), played.end(), "ChangeMilk"), played.end())
        << "the tap swaps the bottle";
}

// ---------------------------------------------------------------- offers paid by an advert

struct OfferShownCase {
    const char* name;
    scenes::AdProvider provider;
    bool offered;
};
std::ostream& operator<<(std::ostream& _os, const OfferShownCase& _c) { return _os << _c.name; }

// The game with the scene's real provider, or none (`--ads none`), and no test hook standing in.
class AdvertOffers : public HubWindows, public ::testing::WithParamInterface<OfferShownCase> {
protected:
    // The base set-up has already started a game with the test hook. The hook is then removed and
    // the provider chosen, and a second start is needed because the scene picks up its provider
    // while it is built.
    void SetUp() override {
        HubWindows::SetUp();
        AdsManager::SetRewardedHookForTests(nullptr);
        scenes::SetAdProviderOverride(GetParam().provider);
        Start();
    }
    // Clears the override so that later tests get the usual provider, then lets the base class
    // take down the game.
    void TearDown() override {
        scenes::SetAdProviderOverride(std::nullopt);
        HubWindows::TearDown();
    }
    // A button that is missing counts as not shown, like one that is inactive.
    bool Shown(const char* _button) const {
        engine::GameObject* b = Object(_button);
        return b && b->activeInHierarchy();
    }
};

// An offer that pays after a rewarded advert shows only while a provider can show one.
TEST_P(AdvertOffers, ShowOnlyWhereAnAdvertCanPayThem) {
    const OfferShownCase& c = GetParam();
    // Each window is checked by a pair: the offer, which depends on the provider, and a plain
    // button, which must be there either way. The second proves that the window really opened when
    // the offer is hidden.
    const struct {
        const char* window;
        const char* offer;
        const char* kept;  // a button that stays whatever the adverts do
    } windows[] = {
        {MainLayout::kWindowWin, MainLayout::kButtonGetMoneyX2, MainLayout::kButtonGetMoney},
        {MainLayout::kWindowLose, MainLayout::kButtonSkip, MainLayout::kButtonLoseMenu},
        {M::kNotEnoughMoneyWindow, "button_get_money_not_enough_money", "button_close_not_enough_money"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        Open(w.window);
        Steps(10);
        EXPECT_TRUE(Shown(w.kept));
        EXPECT_EQ(Shown(w.offer), c.offered);
        // Hidden again before the next round, so that the windows do not pile up on the stack.
        Brelk::UI::UIManager::HideWindow();
        Steps(10);
    }

    // The menu's gift slides in after its first cooldown only when it can be paid (the menu shown
    // without the menu button's interstitial, which would hold the game's time).
    engine::GameObject* menuScreen = nullptr;
    const engine::Scene& scene = game->activeScene();
    for (int i = 0; i < scene.rootCount() && !menuScreen; ++i) menuScreen = scene.GetRoot(i)->FindChild(MainLayout::kMenuScreen);
    Brelk::UI::UIManager::ShowScreen(menuScreen);
    Steps(1);
    const MenuScreen* menu = game->FindFirstActive<MenuScreen>();
    ASSERT_NE(menu, nullptr);
    // Waits for the menu's own cooldown plus one second for the slide. A cooldown of 10 would give
    // 11 / 0.05, about 220 steps.
    Steps(static_cast<int>((static_cast<float>(menu->cooldownFirstShowGift) + 1.0f) / kDt));
    const auto* gift = Object(M::kButtonGift)->GetComponent<engine::RectTransform>();
    // Compared exactly, so the button has to rest on one of its two end positions and not be
    // caught on the way.
    EXPECT_EQ(gift->anchoredPosition().x, c.offered ? menu->showingXGift : menu->hidingXGift);
}

INSTANTIATE_TEST_SUITE_P(Providers, AdvertOffers,
                         ::testing::Values(OfferShownCase{"Google", scenes::AdProvider::Google, true},
                                           OfferShownCase{"None", scenes::AdProvider::None, false}),
                         [](const ::testing::TestParamInfo<OfferShownCase>& _info) { return std::string(_info.param.name); });

// ---------------------------------------------------------------- the day's reward kept with the level

enum class AtTheWin { Leave, Take, TakeAndLeaveWhileItFlies, AdvertUpAndLeave, Double };
struct KeptRewardCase {
    const char* name;
    AtTheWin answer;
    int paid;  // of the plain reward, over this session and the next start
};
std::ostream& operator<<(std::ostream& _os, const KeptRewardCase& _c) { return _os << _c.name; }

class KeptReward : public HubWindows, public ::testing::WithParamInterface<KeptRewardCase> {};

// However the game is left at a win window, the next start is on the next day with the day's
// reward paid exactly once (twice over for a double reward its advert paid).
TEST_P(KeptReward, TheNextStartHasTheDaysRewardOnce) {
    const KeptRewardCase& c = GetParam();
    const int before = Money();
    GameManager* gm = game->FindFirstActive<GameManager>();
    // Play is stopped and three finished cups are filled in by hand, so the win can be called
    // directly without pouring.
    gm->isGame = false;
    const int scores[] = {100, 95, 90};
    for (size_t i = 0; i < 3; ++i) gm->completedLevelsData[i].percent = scores[i];
    // Equal to the sum of the three scores above: 100 + 95 + 90.
    constexpr int kReward = 285;
    gm->indexCurrentSublevel = 3;
    gm->Win();
    Steps(30);
    ASSERT_TRUE(IsOpen(MainLayout::kWindowWin));
    switch (c.answer) {
        case AtTheWin::Leave: break;
        case AtTheWin::Take:
            Press(MainLayout::kButtonGetMoney);
            Steps(100);
            break;
        case AtTheWin::TakeAndLeaveWhileItFlies:
            Press(MainLayout::kButtonGetMoney);
            // After 0.1 s the coins are still flying, so leaving now tests that a reward already
            // taken but not yet credited survives.
            Steps(2);
            ASSERT_EQ(Money(), before) << "the coins are still on their way";
            break;
        case AtTheWin::AdvertUpAndLeave:
            // The hook holds the callback back and this test does not run it, as when the game is
            // closed with the advert on screen.
            keepReward = true;
            Press(MainLayout::kButtonGetMoneyX2);
            Steps(2);
            break;
        case AtTheWin::Double:
            rewardEarned = true;
            Press(MainLayout::kButtonGetMoneyX2);
            Steps(100);
            break;
    }
    // The first restart has to pay whatever is still owed. The second finds nothing left, so a
    // reward that was not cleared from the store would show up as money paid again.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the next start" : "the one after");
        Start();
        Steps(40);
        // The fixture stores level 5, so the day after the win is 6.
        EXPECT_EQ(game->FindFirstActive<GameManager>()->IndexCurrentLevel(), 6);
        EXPECT_EQ(Money(), before + c.paid * kReward);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KeptReward,
    ::testing::Values(KeptRewardCase{"Left", AtTheWin::Leave, 1}, KeptRewardCase{"Taken", AtTheWin::Take, 1},
                      KeptRewardCase{"LeftWhileTheCoinsFly", AtTheWin::TakeAndLeaveWhileItFlies, 1},
                      KeptRewardCase{"LeftDuringTheAdvert", AtTheWin::AdvertUpAndLeave, 1},
                      KeptRewardCase{"Doubled", AtTheWin::Double, 2}),
    [](const ::testing::TestParamInfo<KeptRewardCase>& _info) { return std::string(_info.param.name); });

// A kept reward is paid once; a stored value no day can pay is dropped with a log line.
TEST_F(HubWindows, AKeptRewardIsPaidOnceAndAnImpossibleOneNever) {
    // The cases lie around the accepted range: a negative value and one above the maximum are
    // dropped with a log line, zero pays nothing and is not logged, and 120 is paid in full.
    const struct {
        int stored;
        int paid;
        bool logged;
    } cases[] = {{-40, 0, true}, {0, 0, false}, {120, 120, false}, {GameManager::kMaxDayReward + 1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Read again for each case, because the 120 paid in an earlier round stays in the player's
        // balance.
        const int before = Money();
        // Written straight into the store while a game is running; the restart that follows is
        // what reads it.
        store->SetInt(Stored(GameManager::kUnpaidRewardKey), c.stored);
        engine::LogCapture log;
        Start();
        EXPECT_EQ(Money(), before + c.paid);
        EXPECT_EQ(log.Contains("is not a day's reward"), c.logged);
        // The second start must add nothing, which shows that the first one used up the stored
        // value.
        Start();
        EXPECT_EQ(Money(), before + c.paid);
    }
}

}  // namespace

}  // namespace hub_windows_test
