// The result windows as the scene builds them, over the headless test level: an interface root with
// the UI manager, a game screen and a menu screen, the three windows from BuildResultWindows wired
// into the round controller, the money currency, and adverts whose reward a test decides.
#pragma once

#include "gameplay/TestLevel.h"

#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyAnimation.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/UIManager.h"
#include "gameplay/TutorialManager.h"
#include "scene/MainLayout.h"
#include "scene/MainResultWindows.h"
#include "screens/BarView.h"
#include "services/ads/AdsManager.h"

#include "engine/core/EventTrace.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace result_test {

constexpr float kDt = 0.05f;

class ResultScene : public ::testing::Test {
protected:
    engine::TraceCapture trace;
    std::unique_ptr<gameplay_test::TestLevel> level;
    GameManager* gm = nullptr;
    engine::GameObject* uiRoot = nullptr;
    engine::GameObject* gameScreen = nullptr;
    engine::GameObject* menuScreen = nullptr;
    CameraController* camera = nullptr;
    TutorialManager* tutorial = nullptr;
    Brelk::Currency::Currency* money = nullptr;
    engine::GameObject* moneyObject = nullptr;
    Brelk::Currency::CurrencyAnimation* coins = nullptr;
    size_t bursts = 0;
    scenes::ResultWindowParts parts;
    // What the next rewarded advert does: true runs its reward, false drops it.
    bool rewardEarned = false;
    int rewardedRequests = 0;

    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        // Past the tutorial's days, so every cup gets a generated target.
        level = std::make_unique<gameplay_test::TestLevel>(5, 7);
        gm = level->gm;
        tutorial = level->tutorial;
        engine::Engine& e = level->engine;
        // The level's own stand-in windows give way to the built ones.
        if (engine::GameObject* standIns = e.Find("UI")) standIns->SetActive(false);
        uiRoot = e.CreateObject("ui_root");
        uiRoot->AddComponent<engine::Canvas>()->referenceResolution = {1080, 1920};
        uiRoot->AddComponent<engine::CanvasGroup>();
        uiRoot->AddComponent<Brelk::UI::UIDefaultAnimation>();
        BuildMoney(e);
        BuildCameraViews(e);
        gameScreen = Screen("screen_game");
        menuScreen = Screen("screen_menu");
        menuScreen->SetActive(false);
        camera = gm->cameraController.Get();
        parts = scenes::BuildResultWindows(e, uiRoot, menuScreen, camera);
        uiRoot->AddComponentWith<Brelk::UI::UIManager>([&](Brelk::UI::UIManager& _u) {
            _u.showMainScreenOnStart = false;
            _u.mainScreen = menuScreen;
        });
        gm->gameScreen = gameScreen;
        gm->completeWindow = parts.completeWindow;
        gm->winWindow = parts.winObject;
        gm->loseWindow = parts.loseWindow;

        AdsManager::SetRewardedHookForTests([this](std::function<void()> _reward) {
            ++rewardedRequests;
            if (rewardEarned && _reward) _reward();
        });
        level->engine.Step(kDt);  // the start-up: the first cup, the game screen
    }

    void TearDown() override { AdsManager::SetRewardedHookForTests(nullptr); }

    engine::GameObject* Screen(const char* _name) {
        engine::GameObject* go = engine::CreateUIObject(level->engine, _name, uiRoot);
        go->AddComponent<engine::CanvasGroup>();
        return go;
    }

    // The money, its counter and its flying coins.
    void BuildMoney(engine::Engine& _e) {
        engine::GameObject* counter = engine::CreateUIObject(_e, "money_counter", uiRoot);
        engine::GameObject* coin = engine::CreateUIObject(_e, "coin", uiRoot);
        coin->AddComponent<engine::Image>();
        coin->SetActive(false);
        engine::GameObject* flight = engine::CreateUIObject(_e, "coins", uiRoot);
        coins = flight->AddComponentWith<Brelk::Currency::CurrencyAnimation>([&](Brelk::Currency::CurrencyAnimation& _a) {
            _a.finishTransform = counter->GetComponent<engine::RectTransform>();
            _a.iconPrefab = coin;
            _a.defaultStartTransform = counter;
        });
        coins->OnSpawnViewCurrency.Subscribe([this] { ++bursts; });
        moneyObject = _e.CreateObject("money");
        money = moneyObject->AddComponentWith<Brelk::Currency::Currency>([&](Brelk::Currency::Currency& _c) {
            _c.startValue = 1000;
            _c.currencyAnimation = coins;
        });
        _e.CreateObject("currencies")->AddComponentWith<Brelk::Currency::CurrencyManager>(
            [&](Brelk::Currency::CurrencyManager& _m) { _m.money = money; });
    }

    // Coin bursts started so far.
    size_t CoinsFlown() const { return bursts; }
    // A burst has just started and its first coin stands at `_start`.
    void ExpectCoinsFrom(const engine::GameObject* _start) {
        ASSERT_NE(_start, nullptr);
        engine::GameObject* flight = &coins->gameObject();
        ASSERT_GT(flight->childCount(), 0) << "no coin flies";
        const engine::GameObject* first = flight->GetChild(flight->childCount() - 1);
        EXPECT_LT(glm::distance(first->transform().position(), _start->transform().position()), 1e-3f)
            << "the coins start at the spawn point";
    }

    // The camera and its menu view, so a move to the menu shows.
    void BuildCameraViews(engine::Engine& _e) {
        CameraController* rig = level->gm->cameraController.Get();
        rig->cam = _e.CreateObject("camera");
        rig->gameTransform = _e.CreateObject("view_game");
        rig->menuTransform = _e.CreateObject("view_menu");
        rig->menuTransform->transform().SetPosition({0, 5, -9});
    }
    bool CameraAtMenu() const {
        const CameraController* rig = level->gm->cameraController.Get();
        return glm::distance(rig->cam->transform().position(), rig->menuTransform->transform().position()) < 1e-3f;
    }

    void Step(int _frames = 1) { level->Steps(_frames, kDt); }
    void StepSeconds(float _seconds) { Step(static_cast<int>(std::lround(_seconds / kDt))); }

    // Shows a window through the UI manager and lets its fade-in finish.
    void Show(engine::GameObject* _window) {
        Brelk::UI::UIManager::ShowWindow(_window);
        Step(6);
    }

    // The click of a named button of the scene, the way a tap does.
    bool Click(const char* _name) {
        engine::GameObject* go = level->engine.Find(_name);
        EXPECT_NE(go, nullptr) << _name;
        engine::Button* b = go ? go->GetComponent<engine::Button>() : nullptr;
        return b && b->Click();
    }

    static std::vector<GameManager::TotalLevelData> Results(int _a, int _b, int _c) {
        return {{nullptr, _a}, {nullptr, _b}, {nullptr, _c}};
    }

    int SeamCount(const std::string& _call) const { return gameplay_test::CountSeamCalls(_call); }
    std::vector<nlohmann::json> Seams(const std::string& _call) const {
        std::vector<nlohmann::json> out;
        for (const auto& r : trace.Of("seam"))
            if (r.value("call", "") == _call) out.push_back(r);
        return out;
    }
    std::vector<std::string> AnalyticsEvents() const {
        std::vector<std::string> out;
        for (const auto& r : trace.Of("analytics")) out.push_back(r.value("event", ""));
        return out;
    }
    engine::GameObject* CurrentScreen() const { return Brelk::UI::UIManager::Instance()->CurrentScreen(); }
    int OpenWindows() const { return Brelk::UI::UIManager::Instance()->GetCountWindowInStack(); }
};

}  // namespace result_test
