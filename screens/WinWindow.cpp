/*
 * Pays out a finished level's reward and moves the game on. Init turns the cup results into one
 * amount and reopens payment; the plain button, or the callback of a rewarded advert, then goes
 * through Pay, whose flag lets a single payout through per Init. Continue follows a payout and
 * picks between the next drink and the menu.
 */
#include "screens/WinWindow.h"

#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/ui/UIManager.h"
#include "gameplay/CameraController.h"
#include "gameplay/TutorialManager.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsEventer.h"

#include "engine/core/Log.h"

#include <string>

namespace {

// The level at which a win pays at once, without the coins' flight.
constexpr int kImmediatePayLevel = 2;

}  // namespace

void WinWindow::Awake() {
    if (engine::Button* b = buttonGetMoney.Get()) b->onClick.Subscribe(*this, [this] { ButtonGetMoney(); });
    if (engine::Button* b = buttonGetMoneyX2.Get()) b->onClick.Subscribe(*this, [this] { ButtonGetMoneyX2(); });
    // A provider that registers while the window is open brings the offer in.
    AdsManager::OnAdsInitEvent().Subscribe(*this, [this] {
        // Runs the enable step again so the button pair is chosen afresh now that an advert can be
        // offered; a closed window skips this, as its next activation does the same.
        if (gameObject().activeInHierarchy()) OnEnable();
    });
}

void WinWindow::OnEnable() {
    buttons.Show(buttonGetMoney.Get(), buttonGetMoneyX2.Get(), AdsManager::CanOfferRewarded());
}

void WinWindow::Init(const std::vector<GameManager::TotalLevelData>& _completedLevelsData) {
    if (_completedLevelsData.size() < 3)
        engine::Log::Warning("WinWindow: {} cup results instead of 3; the missing cups count 0",
                             _completedLevelsData.size());
    rewardMoney = 0;
    // Percents of 80, -1 and 100 give 180, so the labels read 180 and 360. A fourth result or
    // later is not counted.
    for (size_t i = 0; i < 3 && i < _completedLevelsData.size(); ++i)
        if (_completedLevelsData[i].percent > 0) rewardMoney += _completedLevelsData[i].percent;
    rewardTaken = false;
    if (engine::Text* t = rewardView.Get()) t->text = std::to_string(rewardMoney);
    if (engine::Text* t = rewardX2View.Get()) t->text = std::to_string(2 * rewardMoney);
}

void WinWindow::ButtonGetMoney() {
    // After a payout a further press does nothing at all: no analytics, no advert, no second
    // Continue.
    if (rewardTaken) return;
    Nimb::AnalyticsEventer::AddLog("GetMoney");
    const TutorialManager* tutorial = TutorialManager::Instance();
    if (GameManager::Instance()->IndexCurrentLevel() > tutorial->levelsInRow) AdsManager::ShowInterstitial(false);
    Pay(rewardMoney, spawnPoint.Get());
    Continue();
}

void WinWindow::ButtonGetMoneyX2() {
    if (rewardTaken) return;
    Nimb::AnalyticsEventer::AddLog("GetMoneyX2");
    // The reward may come after the window is destroyed, so the callback holds a Ref and checks it
    // instead of capturing this.
    engine::Ref<WinWindow> self(this);
    AdsManager::ShowRewarded([self] {
        WinWindow* window = self.Get();
        if (!window) return;
        // A reward reported after the level's reward was already taken pays nothing more.
        if (!window->Pay(2 * window->rewardMoney, window->spawnPointX2.Get())) {
            engine::Log::Warning("WinWindow: an advert reward arrived after the reward was taken; ignored");
            return;
        }
        window->Continue();
    });
}

bool WinWindow::Pay(int _amount, engine::GameObject* _start) {
    if (rewardTaken) return false;
    // Set before the amount and the currency are looked at, so a reward of 0 also counts as taken.
    // Both of those early exits return true, which lets the double reward's callback still reach
    // Continue.
    rewardTaken = true;
    if (_amount <= 0) {
        GameManager::ForgetUnpaidReward();
        return true;
    }
    Brelk::Currency::Currency* money = Brelk::Currency::CurrencyManager::Money();
    if (!money) {
        engine::Log::Warning("WinWindow: the scene has no money currency; the reward of {} is not paid", _amount);
        return true;
    }
    // The kept reward is forgotten in the frame the money lands: a game left while it flies gets it
    // at the next start, and never both.
    if (GameManager::Instance()->IndexCurrentLevel() == kImmediatePayLevel) {
        money->AddWithoutAnimation(_amount);  // saturates: a rich player's money never wraps
        GameManager::ForgetUnpaidReward();
    } else {
        // The kept reward is dropped in the callback, not here, because the coins are still in
        // flight when Add returns.
        money->Add(_amount, _start, [] { GameManager::ForgetUnpaidReward(); });
    }
    return true;
}

void WinWindow::Continue() {
    Brelk::UI::UIManager::HideWindow();
    GameManager* gm = GameManager::Instance();
    gm->ClearLevel();
    const TutorialManager* tutorial = TutorialManager::Instance();
    // With levelsInRow at 2, levels up to 2 go straight to a new drink and level 3 shows the menu;
    // with the tutorial off, the menu always follows.
    if (tutorial->enableTutorial && gm->IndexCurrentLevel() <= tutorial->levelsInRow) {
        gm->ClearCompletedLevelsData();
        gm->CreateDrink();
        return;
    }
    Brelk::UI::UIManager::ElementState money;
    money.SetShow(Brelk::UI::UIManager::EnTypeShow::SHOW);
    Brelk::UI::UIManager::ShowScreen(menuScreen.Get(), nullptr, &money, nullptr, nullptr);
    if (CameraController* camera = cameraController.Get()) camera->MoveToMenu();
}
