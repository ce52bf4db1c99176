// Every button a finger can meet, on every screen and window of the scene "Main" as a phone shows
// it (a notch above, a home bar below, the advert banner on it), and a desktop window sideways (the
// taller leaderboard banner on it), owns a fingertip's square (48 x 48 points) around its middle:
// wherever in it the finger lands, it reaches that button and no other, never a panel, the picture
// behind or an advert; and no two buttons shown together have hit areas
// (each one's rectangle, grown about its middle to a fingertip where it is smaller) that overlap.
// The screens and windows are found in the scene (every "screen_..." and "window_..." under the
// interface root), shown one by one through the UI manager, and their buttons walked.
#include "UiRoots.h"
#include "framework/notch/SafeAreaSimulation.h"
#include "framework/save/SaveManager.h"
#include "framework/ui/FingerReach.h"
#include "framework/ui/UIManager.h"
#include "gameplay/PlayerInput.h"
#include "scene/MainAds.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"
#include "scene/TurnPhone.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace touch_targets_test {
namespace {

constexpr float kDt = 0.05f;
constexpr float kFingertip = MainLayout::kMinTouchPoints;
constexpr int kGrid = 9;  // probes per side of the fingertip's square

bool Within(const engine::GameObject* _inner, const engine::GameObject& _outer) {
    for (const engine::GameObject* o = _inner; o; o = o->parent())
        if (o == &_outer) return true;
    return false;
}

struct Phone {
    const char* what;
    int width, height;     // pixels
    float pixelsPerPoint;  // pixels per CSS pixel
    float notch, homeBar;  // points outside the safe area at the top and the bottom
};

class TouchTargets : public ::testing::TestWithParam<Phone> {
protected:
    void SetUp() override {
        const Phone& phone = GetParam();
        engine::Screen::SetSize(phone.width, phone.height);
        engine::Screen::SetPixelsPerPoint(phone.pixelsPerPoint);
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 6);  // every menu button is offered
        scenes::SetAskConsent(true);  // the consent window is built too
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        game = std::make_unique<engine::Engine>();
        const float top = phone.notch * phone.pixelsPerPoint, bottom = phone.homeBar * phone.pixelsPerPoint;
        Brelk::Notch::SimulateSafeArea(*game, {0, bottom, static_cast<float>(phone.width), phone.height - top - bottom},
                                       phone.width, phone.height);
        scenes::RegisterScenes(*game);
        ASSERT_TRUE(game->LoadScene(scenes::kStartScene));
        for (int i = 0; i < 30 && game->activeScene().name() != scenes::kMainScene; ++i) game->Step(kDt);
        ASSERT_EQ(game->activeScene().name(), scenes::kMainScene);
        Steps(20);
    }
    void TearDown() override {
        game.reset();
        scenes::SetAskConsent(false);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Screen::SetSize(1080, 1920);
        engine::Screen::SetPixelsPerPoint(1);
    }
    void Steps(int _n) {
        for (int i = 0; i < _n; ++i) game->Step(kDt);
    }

    // Every pressable element inside `_holder` that is on the screen and offered now.
    std::vector<engine::GameObject*> PressablesOf(const engine::GameObject& _holder) const {
        std::vector<engine::GameObject*> found;
        game->ForEachActive<engine::Button>([&](engine::Button& _b) {
            if (_b.isActiveAndEnabled() && _b.IsInteractable() && Within(&_b.gameObject(), _holder)) found.push_back(&_b.gameObject());
        });
        game->ForEachActive<PlayerInput>([&](PlayerInput& _p) {
            if (_p.isActiveAndEnabled() && Within(&_p.gameObject(), _holder)) found.push_back(&_p.gameObject());
        });
        return found;
    }

    // What is wrong with the fingertip's square around `_button` (empty when nothing).
    std::string CheckFingertip(engine::GameObject& _button) const {
        const auto* rect = _button.GetComponent<engine::RectTransform>();
        if (!rect) return {};
        const engine::Rect r = rect->PixelRect();
        const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
        const float x0 = std::max(r.xMin(), 0.0f), x1 = std::min(r.xMax(), w);
        const float y0 = std::max(r.yMin(), 0.0f), y1 = std::min(r.yMax(), h);
        if (!(x0 < x1 && y0 < y1)) return {};  // parked off the screen while it is not offered
        const float side = kFingertip * engine::Screen::pixelsPerPoint();
        const engine::Vec2 centre{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const engine::Vec2 p = centre + engine::Vec2((static_cast<float>(i) / (kGrid - 1) - 0.5f) * side,
                                                             (static_cast<float>(j) / (kGrid - 1) - 0.5f) * side);
                if (p.x < 0 || p.y < 0 || p.x > w || p.y > h) continue;  // past the screen's edge
                const cafe::FingerReach reach = cafe::ReachAt(*game, p, false);
                engine::GameObject* hit = reach.element;
                if (!reach.advert && hit && Within(hit, _button)) continue;  // the button, or a part of it
                return fmt::format("{} ({:.0f}x{:.0f} points) misses at {:.0f},{:.0f}: {}", _button.Name(),
                                   r.width / engine::Screen::pixelsPerPoint(), r.height / engine::Screen::pixelsPerPoint(),
                                   p.x, p.y, reach.advert ? "an advert is there" : hit ? "'" + hit->Name() + "' is hit" : "nothing is hit");
            }
        return {};
    }

    // A button's hit area: its rectangle, grown about its middle to a fingertip on a side where it is
    // smaller.
    static engine::Rect HitArea(const engine::GameObject& _button) {
        const engine::Rect r = _button.GetComponent<engine::RectTransform>()->PixelRect();
        const float side = kFingertip * engine::Screen::pixelsPerPoint();
        const float w = std::max(r.width, side), h = std::max(r.height, side);
        return {r.center().x - w * 0.5f, r.center().y - h * 0.5f, w, h};
    }

    // The pairs of `_buttons` whose hit areas overlap (by more than half a pixel either way).
    static void CheckApart(const std::string& _holder, const std::vector<engine::GameObject*>& _buttons,
                           std::vector<std::string>& _faults) {
        std::vector<std::pair<engine::GameObject*, engine::Rect>> areas;
        for (engine::GameObject* b : _buttons)
            if (b->GetComponent<engine::RectTransform>()) areas.emplace_back(b, HitArea(*b));
        const float ppp = engine::Screen::pixelsPerPoint();
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                const engine::Rect &a = areas[i].second, &b = areas[j].second;
                const float dx = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
                const float dy = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
                if (dx > 0.5f && dy > 0.5f)
                    _faults.push_back(fmt::format("{}: the hit areas of {} and {} overlap by {:.1f} x {:.1f} points", _holder,
                                                  areas[i].first->Name(), areas[j].first->Name(), dx / ppp, dy / ppp));
            }
    }

    void CheckShown(engine::GameObject& _holder, std::vector<std::string>& _faults, int& _checked) const {
        const std::vector<engine::GameObject*> buttons = PressablesOf(_holder);
        CheckApart(_holder.Name(), buttons, _faults);
        for (engine::GameObject* button : buttons) {
            ++_checked;
            if (std::string why = CheckFingertip(*button); !why.empty()) _faults.push_back(_holder.Name() + ": " + why);
        }
    }

    bool Banner() const {
        const auto* network = game->FindSystem<engine::AdNetwork>();
        if (!network) return false;
        const std::vector<engine::PresentedAd> ads = network->OnScreen();
        return std::any_of(ads.begin(), ads.end(), [](const engine::PresentedAd& _a) { return _a.format == engine::AdFormat::Banner; });
    }

    std::shared_ptr<engine::MemorySettingsStore> store;
    std::unique_ptr<engine::Engine> game;
};

TEST_P(TouchTargets, EveryButtonOfEveryScreenAndWindowTakesAFingertip) {
    auto* ui = game->FindFirstActive<Brelk::UI::UIManager>();
    ASSERT_NE(ui, nullptr);
    // The consent window a first start shows: answered (and walked again below with the others).
    engine::GameObject* answer = game->Find("button_consent_personalised");
    ASSERT_NE(answer, nullptr);
    ASSERT_TRUE(answer->GetComponent<engine::Button>()->Click());
    Steps(12);
    ASSERT_EQ(ui->GetCountWindowInStack(), 0);
    // The banner is up, over the bottom of every screen.
    for (int i = 0; i < 200 && !Banner(); ++i) Steps(1);
    ASSERT_TRUE(Banner()) << "no banner came up: the walk would not see what covers the bottom buttons";
    engine::GameObject& root = ui->gameObject();
    const auto [screens, windows] = game_test::ScreensAndWindowsOf(root);
    ASSERT_GE(screens.size(), 5u);
    ASSERT_GE(windows.size(), 6u);
    std::vector<std::string> faults;
    int checked = 0;
    for (engine::GameObject* screen : screens) {
        Brelk::UI::UIManager::ShowScreen(screen);
        Steps(30);  // past the fade and the gift's first slide-in
        ASSERT_TRUE(screen->activeInHierarchy()) << screen->Name();
        CheckShown(*screen, faults, checked);
        // Each window over this screen: the menu's own, the result windows over the game.
        if (screen->Name() != MainLayout::kMenuScreen) continue;
        for (engine::GameObject* window : windows) {
            Brelk::UI::UIManager::ShowWindow(window);
            Steps(12);
            if (!window->activeInHierarchy()) continue;  // a window that declines to show without its data
            CheckShown(*window, faults, checked);
            Brelk::UI::UIManager::HideWindow();
            Steps(12);
        }
    }
    EXPECT_TRUE(faults.empty()) << fmt::format("{}", fmt::join(faults, "\n"));
    EXPECT_GE(checked, 20) << "the walk found too few buttons to be the whole interface";
}

INSTANTIATE_TEST_SUITE_P(Phones, TouchTargets,
                         ::testing::Values(Phone{"390x844 points at 1x, no cut-out", 390, 844, 1.0f, 0, 0},
                                           Phone{"the same phone at 3x with a notch and a home bar", 1170, 2532, 3.0f, 47, 34},
                                           Phone{"a narrower phone, 360 x 780 points at 3x", 1080, 2340, 3.0f, 44, 20},
                                           Phone{"the shortest frame, 360 x 640 points at 3x", 1080, 1920, 3.0f, 24, 0},
                                           Phone{"a desktop window sideways, with the leaderboard banner", 1920, 1080, 1.0f, 0, 0},
                                           Phone{"a small desktop window sideways", 1280, 720, 1.0f, 0, 0}),
                         [](const ::testing::TestParamInfo<Phone>& _info) {
                             return std::to_string(_info.param.width) + "x" + std::to_string(_info.param.height);
                         });

// Sideways on a phone the picture asking to turn it covers everything and takes every touch; on a
// sideways screen tall enough (a desktop window), and upright, it stays away.
TEST(TurnPhone, CoversASidewaysPhoneOnly) {
    struct Case {
        const char* what;
        int width, height;
        float pixelsPerPoint;
        bool shown;
    };
    const Case cases[] = {
        {"a phone upright", 390, 844, 1, false},
        {"a phone sideways", 844, 390, 1, true},
        {"a phone sideways at 3x", 2532, 1170, 3, true},
        {"a desktop window sideways", 1280, 720, 1, false},
        {"a square window", 600, 600, 1, false},
    };
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    engine::Screen::SetSize(390, 844);
    auto game = std::make_unique<engine::Engine>();
    scenes::RegisterScenes(*game);
    ASSERT_TRUE(game->LoadScene(scenes::kStartScene));
    for (int i = 0; i < 30 && game->activeScene().name() != scenes::kMainScene; ++i) game->Step(kDt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Screen::SetSize(c.width, c.height);
        engine::Screen::SetPixelsPerPoint(c.pixelsPerPoint);
        game->Step(kDt);
        game->Step(kDt);
        engine::GameObject* canvas = game->Find("ui_turn_phone");
        ASSERT_NE(canvas, nullptr);
        engine::GameObject* prompt = canvas->FindChild(scenes::kTurnPhonePrompt);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->activeInHierarchy(), c.shown);
        // The picture is drawn when the prompt is first wanted, and is there whenever it shows.
        engine::GameObject* picture = prompt->FindChild("picture");
        ASSERT_NE(picture, nullptr);
        if (c.shown) {
            EXPECT_NE(picture->GetComponent<engine::Image>()->sprite, nullptr);
        }
        // The order button's middle: the prompt takes it when shown.
        engine::GameObject* order = game->Find(MainLayout::kButtonTargetDrink);
        ASSERT_NE(order, nullptr);
        engine::GameObject* hit = engine::EventSystem::Current()->RaycastUI(order->GetComponent<engine::RectTransform>()->PixelRect().center());
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(Within(hit, *prompt), c.shown) << hit->Name();
    }
    game.reset();
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::SetPixelsPerPoint(1);
}

}  // namespace
}  // namespace touch_targets_test
