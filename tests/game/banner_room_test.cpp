// The advert banner's room at the bottom of the screen: a panel with a BannerRoom keeps its bottom
// edge on the top of the banner shown now, whatever its size, and back at its own place while none
// shows; and in the scene "Main", at phone shapes and sideways desktop windows with either provider,
// no part of any button of any screen or window lies under the banner.
#include "UiRoots.h"
#include "framework/notch/SafeAreaSimulation.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/FingerReach.h"
#include "framework/ui/UIManager.h"
#include "scene/MainAds.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"
#include "screens/BannerRoom.h"
#include "services/ads/AdsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace banner_room_test {
namespace {

// Every step in these tests advances the game by this much, so 30 steps are 1.5 seconds and 200
// are 10 seconds.
constexpr float kDt = 0.05f;

// A bare interface: a canvas, a stretched panel keeping the banner's room, a button on its bottom.
class BannerRoomOnAPanel : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed and a full fill rate keep chance out of the loads, so a load with a unit
        // name fills on each run; the short latency still makes a banner arrive some steps after
        // it is asked for.
        engine::Random::Seed(3);
        net.settings = engine::AdNetworkSettings{};
        net.settings.fillRate = 1.0;
        net.settings.latency = 0.1;
        engine::Screen::SetSize(1080, 1920);
        engine::GameObject* ui = e.CreateObject("ui");
        // With FitInside the smaller of the two ratios to 1080 x 1920 sets the scale. In each size
        // used by this fixture that is the height's, which is why the test below can divide by
        // 1920 alone.
        ui->AddComponentWith<engine::Canvas>([](engine::Canvas& _c) {
            _c.referenceResolution = {1080, 1920};
            _c.scaleMode = engine::CanvasScaleMode::FitInside;
        });
        engine::GameObject* go = engine::CreateUIObject(e, "panel", ui);
        panel = go->GetComponent<engine::RectTransform>();
        // Anchors at the corners and no size delta make the panel cover the whole canvas, so its
        // own place, with no banner, has its bottom edge at pixel 0.
        panel->SetAnchors({0, 0}, {1, 1});
        panel->SetSizeDelta({0, 0});
        room = go->AddComponent<BannerRoom>();
        button = engine::CreateUIObject(e, "button", go)->GetComponent<engine::RectTransform>();
        // Anchored and pivoted at the panel's bottom edge, the button moves only because the
        // panel's edge moves: it stays 48 canvas units above it.
        button->SetAnchors({0.5f, 0}, {0.5f, 0});
        button->SetPivot({0.5f, 0});
        button->SetSizeDelta({200, 100});
        button->SetAnchoredPosition({0, 48});
        e.Step(kDt);
    }
    // The screen size is static and outlives the engine, so a size left by one test would reach
    // the next.
    void TearDown() override { engine::Screen::SetSize(1080, 1920); }

    // Loads a banner of `_dp` and shows it once loaded; its id.
    int ShowBanner(engine::Vec2 _dp, const std::string& _unit = "unit") {
        // The id comes back at once, before the load has ended; the empty callback is enough
        // because the loop below polls for the result.
        const int id = net.Load(engine::AdFormat::Banner, _unit, [](const engine::AdLoadResult&) {}, _dp);
        // The limit of 10 steps ends the wait for a load that fails. Show is then called on an id
        // that never loaded, which is what the last case of the steps test relies on.
        for (int i = 0; i < 10 && !net.IsLoaded(id); ++i) e.Step(kDt);
        net.Show(id, {});
        e.Step(kDt);
        return id;
    }

    // The engine must be declared before the network: members are initialised in order of
    // declaration, and the reference below is obtained from this engine.
    engine::Engine e;
    engine::AdNetwork& net = e.GetOrAddSystem<engine::AdNetwork>();
    engine::RectTransform* panel = nullptr;
    engine::RectTransform* button = nullptr;
    BannerRoom* room = nullptr;
};

TEST_F(BannerRoomOnAPanel, TheBottomEdgeFollowsTheBannerShownNow) {
    // One game's life: each step changes what is on the screen; the panel's bottom edge (pixels)
    // then stands on the banner's top, its top edge stays on the screen's.
    int banner = 0;
    // Steps build on each other: the screen size, the safe area and the banner id carry over from
    // one to the next, so reordering them changes the expected numbers.
    struct Step {
        const char* what;
        std::function<void()> change;
        float bottom;  // pixels
    };
    // The expected edge is dp times pixels per dp, plus the home bar: 50 x 3 = 150; 60 x 1.6875 =
    // 101.25, within half a pixel of 101; 90 x 1.6875 = 151.9, so 152, and 192 over a bar of 40.
    // The 152 after the last resize also shows that setting a size drops the safe area set before
    // it.
    const Step steps[] = {
        {"no banner yet", [] {}, 0},
        {"a phone's 320 x 50 dp banner at 3 pixels a dp", [&] { banner = ShowBanner({320, 50}); }, 150},
        {"hidden", [&] { net.Hide(banner); }, 0},
        {"shown again", [&] { net.Show(banner, {}); }, 150},
        {"an adaptive banner asked for no size: the standard 50 dp", [&] { net.Destroy(banner); banner = ShowBanner({0, 0}); }, 150},
        {"a taller adaptive one, 60 dp", [&] { net.Destroy(banner); banner = ShowBanner({360, 60}); }, 180},
        {"a desktop window sideways, the same banner: 1.6875 pixels a dp",
         [&] { engine::Screen::SetSize(1920, 1080); }, 101},
        {"the leaderboard a landscape screen gets, 728 x 90 dp",
         [&] { net.Destroy(banner); banner = ShowBanner({728, 90}); }, 152},
        {"a home bar of 40 pixels below it", [&] { engine::Screen::SetSafeArea({0, 40, 1920, 1040}); }, 192},
        {"a wider window, as tall", [&] { engine::Screen::SetSize(2560, 1080); }, 152},
        {"destroyed", [&] { net.Destroy(banner); }, 0},
        {"a load that fails is never shown", [&] { ShowBanner({728, 90}, ""); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // A change made directly on the network or the screen reaches the panel only when the game
        // steps.
        e.Step(kDt);
        // Pixels per canvas unit: 1 on the phone shape and 1080 / 1920 = 0.5625 on the sideways
        // windows.
        const float scale = static_cast<float>(engine::Screen::height()) / 1920.0f;
        EXPECT_NEAR(panel->PixelRect().yMin(), s.bottom, 0.5f);
        EXPECT_NEAR(panel->PixelRect().yMax(), static_cast<float>(engine::Screen::height()), 0.5f);
        // The lift is in canvas units while the expected edge is in pixels: 152 pixels at 0.5625
        // are about 270 units.
        EXPECT_NEAR(room->lift(), s.bottom / scale, 0.5f);
        EXPECT_NEAR(button->PixelRect().yMin(), s.bottom + 48 * scale, 0.5f) << "the button stands on the panel's bottom";
    }
}

TEST_F(BannerRoomOnAPanel, APanelAboveTheBannerStaysWhereItIs) {
    panel->SetAnchors({0, 0.5f}, {1, 1});  // the upper half of the screen
    ShowBanner({320, 50});
    e.Step(kDt);
    // The panel's own bottom is at 960 pixels, far over the banner's top at 150, so there is
    // nothing to make room for and the lift is exactly zero.
    EXPECT_NEAR(panel->PixelRect().yMin(), 960.0f, 0.5f);
    EXPECT_EQ(room->lift(), 0.0f);
}

// ------------------------------------------------------------------ the scene "Main"

struct Shape {
    const char* what;
    int width, height;
    float homeBar;  // pixels outside the safe area at the bottom
    scenes::AdProvider provider;
};

// Climbs the parent chain starting with the object itself, so an object counts as within itself; a
// null object is within nothing.
bool Within(const engine::GameObject* _inner, const engine::GameObject& _outer) {
    for (const engine::GameObject* o = _inner; o; o = o->parent())
        if (o == &_outer) return true;
    return false;
}

class BannerRoomInTheScene : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        const Shape& shape = GetParam();
        engine::Screen::SetSize(shape.width, shape.height);
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        // The level has to be in the store before the scene loads, since the interface is built
        // from what is saved by then.
        store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 6);  // every menu button is offered
        scenes::SetAskConsent(true, AdConsent::Answer::Personalised);
        scenes::SetAdProviderOverride(shape.provider);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        // The engine is created only after the screen, settings, consent and provider are in
        // place, so the game never runs a step with those of an earlier test.
        game = std::make_unique<engine::Engine>();
        // The safe area starts above the home bar and loses its height: a 1170 x 2532 screen with
        // a bar of 102 leaves 2430 pixels.
        Brelk::Notch::SimulateSafeArea(*game, {0, shape.homeBar, static_cast<float>(shape.width), shape.height - shape.homeBar},
                                       shape.width, shape.height);
        scenes::RegisterScenes(*game);
        ASSERT_TRUE(game->LoadScene(scenes::kStartScene));
        // Both waits are bounded, so a scene that never changes or a banner that never comes fails
        // the assertion after it instead of hanging the run.
        for (int i = 0; i < 30 && game->activeScene().name() != scenes::kMainScene; ++i) game->Step(kDt);
        ASSERT_EQ(game->activeScene().name(), scenes::kMainScene);
        for (int i = 0; i < 200 && BannerTop() <= 0; ++i) game->Step(kDt);
        ASSERT_GT(BannerTop(), 0) << "no banner came up";
    }
    void TearDown() override {
        // The game goes first, so that nothing is still running when the static settings it was
        // started with are put back.
        game.reset();
        scenes::SetAskConsent(false);
        scenes::SetAdProviderOverride(std::nullopt);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Screen::SetSize(1080, 1920);
    }
    void Steps(int _n) {
        for (int i = 0; i < _n; ++i) game->Step(kDt);
    }
    float BannerTop() const {
        const auto* network = game->FindSystem<engine::AdNetwork>();
        // Without a network the answer is 0, the same as with no banner showing, so callers can
        // test for a positive height alone.
        return network ? engine::AdBannerTop(*network, engine::Screen::width(), engine::Screen::height()) : 0.0f;
    }
    // Every enabled button inside `_holder` with any part under the banner.
    void CheckShown(const engine::GameObject& _holder, std::vector<std::string>& _faults, int& _checked) const {
        game->ForEachActive<engine::Button>([&](engine::Button& _b) {
            // The walk covers the active buttons of the whole game, so those outside the holder
            // are dropped here, along with those that cannot be pressed. Only what passes is
            // counted.
            if (!_b.isActiveAndEnabled() || !_b.IsInteractable() || !Within(&_b.gameObject(), _holder)) return;
            ++_checked;
            const engine::Rect r = _b.gameObject().GetComponent<engine::RectTransform>()->PixelRect();
            if (const engine::AdRect over = cafe::BannerOver(*game, r); !over.empty())
                _faults.push_back(fmt::format("{} / {}: {:.0f} x {:.0f} pixels of it under the banner (its bottom at {:.0f}, "
                                              "the banner's top at {:.0f})",
                                              _holder.Name(), _b.gameObject().Name(), over.w, over.h, r.yMin(), BannerTop()));
        });
    }

    std::shared_ptr<engine::MemorySettingsStore> store;
    // Held by pointer so that SetUp can prepare the static state before the engine exists and
    // TearDown can destroy it before resetting that state.
    std::unique_ptr<engine::Engine> game;
};

TEST_P(BannerRoomInTheScene, NoButtonOfAnyScreenOrWindowIsUnderTheBanner) {
    auto* ui = game->FindFirstActive<Brelk::UI::UIManager>();
    ASSERT_NE(ui, nullptr);
    engine::GameObject& root = ui->gameObject();
    const auto [screens, windows] = game_test::ScreensAndWindowsOf(root);
    ASSERT_GE(screens.size(), 5u);
    ASSERT_GE(windows.size(), 6u);
    // Faults are collected rather than asserted one by one, so a single run names every covered
    // button on every screen and window.
    std::vector<std::string> faults;
    int checked = 0;
    for (engine::GameObject* screen : screens) {
        Brelk::UI::UIManager::ShowScreen(screen);
        Steps(30);
        CheckShown(*screen, faults, checked);
        // Windows are opened over the menu screen only, so each is tried once per shape and not
        // once for every screen.
        if (screen->Name() != MainLayout::kMenuScreen) continue;
        for (engine::GameObject* window : windows) {
            Brelk::UI::UIManager::ShowWindow(window);
            Steps(40);  // past the result windows' entrance: their buttons rise into place
            if (!window->activeInHierarchy()) continue;  // a window that declines to show without its data
            CheckShown(*window, faults, checked);
            // The window is closed and given 0.6 seconds to go before the next one opens, so two
            // windows are not measured on top of each other.
            Brelk::UI::UIManager::HideWindow();
            Steps(12);
        }
    }
    EXPECT_TRUE(faults.empty()) << fmt::format("{}", fmt::join(faults, "\n"));
    // An empty fault list proves nothing if no button was looked at; this lower bound catches a
    // walk that finds almost none.
    EXPECT_GE(checked, 20) << "the walk found too few buttons to be the whole interface";
}

TEST_P(BannerRoomInTheScene, TheCornerButtonComesDownWhenTheBannerIsHidden) {
    auto* ui = game->FindFirstActive<Brelk::UI::UIManager>();
    ASSERT_NE(ui, nullptr);
    engine::GameObject* order = game->Find(MainLayout::kButtonTargetDrink);
    ASSERT_NE(order, nullptr);
    // Reads the rectangle afresh at each call, because the button moves between the checks.
    const auto bottom = [&] { return order->GetComponent<engine::RectTransform>()->PixelRect().yMin(); };
    // The smaller ratio turns canvas units into pixels: 1170 x 2532 gives 1170 / 1080 = 1.083,
    // from the width, while 1280 x 720 gives 720 / 1920 = 0.375, from the height.
    const float scale = std::min(static_cast<float>(GetParam().width) / 1080.0f, static_cast<float>(GetParam().height) / 1920.0f);
    const float margin = MainLayout::kCornerMargin * scale;
    EXPECT_NEAR(bottom(), BannerTop() + margin, 1.0f) << "above the banner shown";
    AdsManager::HideBanner();
    Steps(2);
    EXPECT_EQ(BannerTop(), 0.0f);
    // With no banner the home bar alone holds the button up: 102 pixels plus the margin on the
    // phone that has one, the margin alone on the other shapes.
    EXPECT_NEAR(bottom(), GetParam().homeBar + margin, 1.0f) << "down on the home bar with no banner";
    AdsManager::ShowBanner();
    Steps(2);
    EXPECT_GT(BannerTop(), 0.0f);
    EXPECT_NEAR(bottom(), BannerTop() + margin, 1.0f) << "up again";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BannerRoomInTheScene,
    ::testing::Values(Shape{"a phone", 1080, 1920, 0, scenes::AdProvider::Google},
                      Shape{"a phone with a home bar", 1170, 2532, 102, scenes::AdProvider::Max},
                      Shape{"a desktop window", 1920, 1080, 0, scenes::AdProvider::Google},
                      Shape{"a desktop window", 1920, 1080, 0, scenes::AdProvider::Max},
                      Shape{"a small desktop window", 1280, 720, 0, scenes::AdProvider::Google},
                      Shape{"a wide desktop screen", 2560, 1080, 0, scenes::AdProvider::Google}),
    [](const ::testing::TestParamInfo<Shape>& _info) {
        // Test names must be unique within the suite. Two shapes share 1920 x 1080 and the same
        // description, so the provider is what tells them apart.
        return fmt::format("{}x{}_{}", _info.param.width, _info.param.height, scenes::AdProviderName(_info.param.provider));
    });

}  // namespace
}  // namespace banner_room_test
