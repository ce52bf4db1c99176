/*
 * Offers a sum of money for watching an advert. A press on the button leads to RequestReward,
 * which shows the rewarded advert; its callback runs PayReward, which adds the money and then
 * hides the window. GiftWindow adds only its analytics entry before joining that path.
 */
#include "screens/GiftWindow.h"

#include "framework/audio/AudioManager.h"
#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/ui/UIManager.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsEventer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

#include <string>

void MoneyOfferWindow::Awake() {
    if (engine::Text* t = moneyView.Get()) t->text = std::to_string(countMoney);
    if (engine::Button* b = buttonGetMoney.Get()) b->onClick.Subscribe(*this, [this] { ButtonGetMoney(); });
    AdsManager::OnAdsInitEvent().Subscribe(*this, [this] {
        // Covers adverts becoming ready while the window is already open; a closed window is left
        // alone, since OnEnable asks again at the next showing.
        if (engine::Button* b = buttonGetMoney.Get(); b && gameObject().activeInHierarchy()) b->gameObject().SetActive(true);
    });
}

void MoneyOfferWindow::OnEnable() {
    // Without an advert provider the window says what it says, without an offer it cannot keep.
    if (engine::Button* b = buttonGetMoney.Get()) b->gameObject().SetActive(AdsManager::CanOfferRewarded());
    engine::Transform& t = gameObject().transform();
    // A pop left over from an earlier showing would go on writing the same scale, so it is killed
    // before the start scale is set.
    pop.Kill();
    t.SetLocalScale(engine::Vec3(kPopStartScale));
    pop = engine::Tweens::Sequence()
              .Append(engine::Tweens::Scale(t, engine::Vec3(0.8f, 1.2f, 1.0f), kPopStepTime))
              .Append(engine::Tweens::Scale(t, engine::Vec3(1.1f, 0.9f, 1.0f), kPopStepTime))
              .Append(engine::Tweens::Scale(t, engine::Vec3(0.95f, 1.05f, 1.0f), kPopStepTime))
              .Append(engine::Tweens::Scale(t, 1.0f, kPopStepTime));
    pop.SetTarget(&gameObject());
    Brelk::Audio::AudioManager::Play("Gift");
}

void MoneyOfferWindow::RequestReward() {
    // The callback may come after the window is gone, so it holds a Ref and checks it instead of
    // capturing this.
    engine::Ref<MoneyOfferWindow> self(this);
    AdsManager::ShowRewarded([self] {
        if (MoneyOfferWindow* window = self.Get()) window->PayReward();
    });
}

void MoneyOfferWindow::PayReward() {
    // An amount of 0 pays nothing and logs nothing. In every unpaid case the code still goes on to
    // the closing step below.
    if (countMoney < 0) engine::Log::Warning("{}: the amount on offer is {}; nothing is paid", Kind(), countMoney);
    if (countMoney > 0) {
        if (Brelk::Currency::Currency* money = Brelk::Currency::CurrencyManager::Money())
            money->Add(countMoney, nullptr);
        else
            engine::Log::Warning("{}: the scene has no money currency; {} is not paid", Kind(), countMoney);
    }
    // Closed already (its close button, during the advert): the reward is paid, no other window closes.
    if (!gameObject().activeInHierarchy()) {
        engine::Log::Info("{}: the advert's reward arrived after the window closed; paid, nothing closed", Kind());
        return;
    }
    Brelk::UI::UIManager::HideWindow();
}

void GiftWindow::ButtonGetMoney() {
    // Logged on the press, before the advert, so it counts requests and not payments.
    Nimb::AnalyticsEventer::AddLog("GetGift");
    RequestReward();
}
