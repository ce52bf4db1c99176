// The two small windows that pay a fixed amount of money once a rewarded advert has been watched:
// the gift window (the menu's gift button) and, in NotEnoughMoneyWindow.h, the window shown when a
// purchase fails for lack of money. Both pop in with a squash and stretch and the sound "Gift".
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

// MoneyOfferWindow: the behaviour both windows share, a component on the window's root object. The
// button and the label are borrowed scene references (a missing one is skipped); the amount is scene
// data, written to the label once, when the window first wakes. Owns its pop sequence, bound to the
// window's object. A reward pays `countMoney` as coins flying from the counter's default start and
// closes the top window, but only while this window is still open: a reward reported after the
// window was closed another way still pays, and closes nothing.
class MoneyOfferWindow : public engine::Component {
public:
    engine::Ref<engine::Button> buttonGetMoney;
    engine::Ref<engine::Text> moneyView;
    int countMoney = 0;

    static constexpr float kPopStepTime = 0.1f;
    static constexpr float kPopStartScale = 0.9f;

    // What the button does: ask for a rewarded advert whose reward calls PayReward.
    virtual void ButtonGetMoney() = 0;
    // The reward: the money, then the window closes.
    void PayReward();

protected:
    void Awake() override;
    void OnEnable() override;
    // Asks the advert façade for a rewarded advert; nothing happens unless its reward is earned.
    void RequestReward();
    // The name the log lines give this window.
    virtual const char* Kind() const = 0;

private:
    engine::Sequence pop;
};

// GiftWindow: the gift, opened by the menu's gift button. Each press reports "GetGift" to analytics,
// whatever the advert then does.
class GiftWindow : public MoneyOfferWindow {
public:
    void ButtonGetMoney() override;

protected:
    const char* Kind() const override { return "GiftWindow"; }
};
