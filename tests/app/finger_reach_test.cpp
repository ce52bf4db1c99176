// A script's fingers go where a person's would: the adverts on the screen take what lands on them
// before the game sees it, as in the window, and a named object is pressed only where a finger would
// reach it.
#include "framework/ui/FingerReach.h"
#include "app/runner/InputDriver.h"
#include "app/runner/InputScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/AdLayout.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"
#include "scene/Scenes.h"
#include "screens/BannerRoom.h"
#include "services/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

class FingerReachGame : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
    // A fresh game on its first cup, with the advert banner up.
    void Start() {
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Screen::SetSize(1080, 1920);
        engine_ = std::make_unique<engine::Engine>();
        scenes::RegisterScenes(game());
        game().LoadScene(scenes::kStartScene);
        for (int i = 0; i < 180; ++i) Step();
    }
    void Stop() {
        engine_.reset();
        AdsManager::ResetForTests();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::PlayerPrefs::Install(nullptr);
    }
    engine::Engine& game() const { return *engine_; }
    void Step() { game().Step(1.0f / 60.0f); }
    std::optional<engine::AdRect> Banner() const {
        for (const engine::PresentedAd& ad : game().FindSystem<engine::AdNetwork>()->OnScreen())
            if (ad.format == engine::AdFormat::Banner)
                return engine::LayoutAd(ad, engine::Screen::width(), engine::Screen::height()).frame;
        return std::nullopt;
    }
    static cafe::ScriptAction Touch(cafe::ScriptVerb _verb, int _finger, engine::Vec2 _at) {
        cafe::ScriptAction a;
        a.verb = _verb;
        a.finger = _finger;
        a.argument = std::to_string(_finger);
        a.x = _at.x;
        a.y = _at.y;
        return a;
    }
    bool GameSees(int _finger) {
        const auto& touches = engine::Input::touches();
        return std::any_of(touches.begin(), touches.end(), [&](const engine::Touch& _t) {
            return _t.fingerId == cafe::InputDriver::kPointFingerBase + _finger;
        });
    }

private:
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(FingerReachGame, APointTouchOnTheBannerNeverReachesTheGame) {
    const std::optional<engine::AdRect> banner = Banner();
    ASSERT_TRUE(banner) << "the banner is up by the first cup";
    EXPECT_TRUE(cafe::ReachAt(game(), banner->center()).advert);
    EXPECT_FALSE(cafe::ReachAt(game(), {540, 960}).advert);

    cafe::InputDriver input(game());
    ASSERT_TRUE(input.Feed(Touch(cafe::ScriptVerb::TouchDown, 0, banner->center())));
    ASSERT_TRUE(input.Feed(Touch(cafe::ScriptVerb::TouchDown, 1, {540, 960})));
    Step();
    EXPECT_FALSE(GameSees(0)) << "the banner took it";
    EXPECT_TRUE(GameSees(1));
    // Its moves and its release are the banner's too; the line is still fed (and recorded).
    EXPECT_TRUE(input.Feed(Touch(cafe::ScriptVerb::TouchMove, 0, {540, 960})));
    EXPECT_TRUE(input.Feed(Touch(cafe::ScriptVerb::TouchUp, 0, {540, 960})));
    EXPECT_TRUE(input.Feed(Touch(cafe::ScriptVerb::TouchUp, 1, {540, 960})));
    Step();
    EXPECT_FALSE(GameSees(0));
}

// A click on a name presses at the centre of its part on the screen, through the finger's hit-test:
// what is off the screen, under the banner or covered is not pressed.
TEST_F(FingerReachGame, AClickPressesANameOnlyWhereAFingerWouldReachIt) {
    auto place = [&](const char* _name, engine::Vec2 _anchor, engine::Vec2 _at) {
        auto* rect = game().Find(_name)->GetComponent<engine::RectTransform>();
        rect->SetAnchors(_anchor, _anchor);
        rect->SetAnchoredPosition(_at);
    };
    // A plain picture over the button, as a later sibling (drawn on top).
    auto cover = [&](const char* _name) {
        engine::GameObject* button = game().Find(_name);
        engine::GameObject* over = engine::CreateUIObject(game(), "sticker", button->parent());
        auto* rect = over->GetComponent<engine::RectTransform>();
        const auto* under = button->GetComponent<engine::RectTransform>();
        rect->SetAnchors(under->anchorMin(), under->anchorMax());
        rect->SetPivot(under->pivot());
        rect->SetSizeDelta(under->sizeDelta());
        rect->SetAnchoredPosition(under->anchoredPosition());
        over->AddComponent<engine::Image>();
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* name;
        bool pressed;
        const char* logged;  // the warning's words when refused
    } cases[] = {
        {"a button in view", [] {}, "button_target_drink", true, ""},
        {"a 3D drink button on the machine", [] {}, "button_coffee", true, ""},
        {"a button half off the screen, pressed on its half in view", [&] { place("button_target_drink", {0, 0.5f}, {0, 0}); },
         "button_target_drink", true, ""},
        {"a button off the screen", [&] { place("button_target_drink", {0, 0.5f}, {-600, 0}); }, "button_target_drink", false,
         "off the screen"},
        {"a button under the advert banner",
         [&] {
             // 40 units over the screen's bottom: below its panel's room above the banner.
             const auto* room = game().Find("button_target_drink")->parent()->GetComponent<BannerRoom>();
             place("button_target_drink", {0.5f, 0}, {0, 40 - (room ? room->lift() : 0.0f)});
         },
         "button_target_drink", false, "advert"},
        {"a button covered by a picture", [&] { cover("button_target_drink"); }, "button_target_drink", false, "'sticker' covers it"},
    };
    for (const Case& c : cases) {
        Stop();
        Start();
        ASSERT_TRUE(game().Find(c.name)) << c.what;
        c.arrange();
        Step();
        cafe::InputDriver input(game());
        engine::LogCapture log;
        EXPECT_EQ(input.Click(c.name), c.pressed) << c.what;
        if (!c.pressed) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        } else {
            const std::optional<engine::Vec2> at = input.ScreenPositionOf(c.name);
            ASSERT_TRUE(at) << c.what;
            EXPECT_GE(at->x, 0.0f) << c.what << ": pressed on the screen";
        }
    }
}

}  // namespace
