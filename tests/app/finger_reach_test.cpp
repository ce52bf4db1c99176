// A script's fingers go where a person's would: the adverts on the screen take what lands on them
// before the game sees it, as in the window.
#include "app/runner/FingerReach.h"
#include "app/runner/InputDriver.h"
#include "app/runner/InputScript.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/AdLayout.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"
#include "scene/Scenes.h"
#include "services/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

class FingerReachGame : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Screen::SetSize(1080, 1920);
        scenes::RegisterScenes(game);
        game.LoadScene(scenes::kStartScene);
        // The first cup, with the advert banner up.
        for (int i = 0; i < 180; ++i) Step();
    }
    void TearDown() override {
        AdsManager::ResetForTests();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::PlayerPrefs::Install(nullptr);
    }
    void Step() { game.Step(1.0f / 60.0f); }
    std::optional<engine::AdRect> Banner() const {
        for (const engine::PresentedAd& ad : game.FindSystem<engine::AdNetwork>()->OnScreen())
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
    bool GameSees(int _finger) const {
        const auto& touches = engine::Input::touches();
        return std::any_of(touches.begin(), touches.end(), [&](const engine::Touch& _t) {
            return _t.fingerId == cafe::InputDriver::kPointFingerBase + _finger;
        });
    }

    engine::Engine game;
};

TEST_F(FingerReachGame, APointTouchOnTheBannerNeverReachesTheGame) {
    const std::optional<engine::AdRect> banner = Banner();
    ASSERT_TRUE(banner) << "the banner is up by the first cup";
    EXPECT_TRUE(cafe::ReachAt(game, banner->center()).advert);
    EXPECT_FALSE(cafe::ReachAt(game, {540, 960}).advert);

    cafe::InputDriver input(game);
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

}  // namespace
