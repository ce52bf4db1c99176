/*
 * Turns a lost cup into one of two answers. OnEnable opens a new showing by clearing `answered`;
 * ButtonMenu sets it at once, while ButtonSkip leaves it until the reward arrives, so the menu can
 * still be chosen if the advert earns nothing.
 */
#include "screens/LoseWindow.h"

#include "framework/ui/UIManager.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameManager.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsEventer.h"

#include "engine/core/Log.h"

void LoseWindow::Awake() {
    if (engine::Button* b = buttonSkip.Get()) b->onClick.Subscribe(*this, [this] { ButtonSkip(); });
    if (engine::Button* b = buttonMenu.Get()) b->onClick.Subscribe(*this, [this] { ButtonMenu(); });
    // A provider that registers while the window is open brings the offer in.
    AdsManager::OnAdsInitEvent().Subscribe(*this, [this] {
        // A hidden window needs no update here, since OnEnable asks about the offer again.
        if (gameObject().activeInHierarchy()) buttons.Show(buttonMenu.Get(), buttonSkip.Get(), AdsManager::CanOfferRewarded());
    });
}

void LoseWindow::OnEnable() {
    answered = false;
    // The skip is paid by an advert: without a provider it is not offered.
    buttons.Show(buttonMenu.Get(), buttonSkip.Get(), AdsManager::CanOfferRewarded());
}

void LoseWindow::ButtonSkip() {
    if (answered) return;
    Nimb::AnalyticsEventer::AddLog("Skip");
    // The reward can arrive after the window is destroyed, so the callback holds a Ref and tests
    // it instead of capturing `this`.
    engine::Ref<LoseWindow> self(this);
    AdsManager::ShowRewarded([self] {
        LoseWindow* window = self.Get();
        if (!window) return;
        if (window->answered || !window->gameObject().activeInHierarchy()) {
            engine::Log::Warning("LoseWindow: an advert reward arrived after the window was answered; ignored");
            return;
        }
        window->answered = true;
        Brelk::UI::UIManager::HideWindow();
        GameManager::Instance()->SkipCup();
    });
}

void LoseWindow::ButtonMenu() {
    if (answered) return;
    // Set before the advert and the screen change, so a second tap or a reward arriving meanwhile
    // finds the window answered.
    answered = true;
    Nimb::AnalyticsEventer::AddLog("LoseReward");
    AdsManager::ShowInterstitial(false);
    Brelk::UI::UIManager::HideWindow();
    Brelk::UI::UIManager::ElementState money;
    money.SetShow(Brelk::UI::UIManager::EnTypeShow::SHOW);
    Brelk::UI::UIManager::ShowScreen(menuScreen.Get(), nullptr, &money, nullptr, nullptr);
    if (CameraController* camera = cameraController.Get()) camera->MoveToMenu();
    GameManager::Instance()->ClearLevel();
}
