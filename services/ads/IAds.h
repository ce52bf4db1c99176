// The contract of an advert provider: one scene component over one advert SDK. The scene holds
// exactly one; it starts its SDK, then registers with the façade (AdsManager::InitAds(this)), and
// from then on the façade forwards the game's requests to it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

#include <functional>

// IAds: the abstract provider. The operations are listed in the order the providers implement them.
class IAds : public engine::Component {
public:
    // Raised by the provider when a rewarded video has ended (each provider says on which of its SDK's
    // events). The façade subscribes to it at registration.
    engine::Signal<> OnRewardedAdComplete;

    // Starts the SDK with the façade's identifiers, requests the first adverts and registers with the
    // façade.
    virtual void InitAds() = 0;
    // Shows the loaded banner.
    virtual void ShowBanner() = 0;
    // Hides the banner.
    virtual void HideBanner() = 0;
    // Shows a loaded interstitial; with none loaded it may request one. While one is on screen the
    // provider holds the game (AdsManager::HoldForInterstitial / ReleaseAfterInterstitial).
    virtual void ShowInterstitial() = 0;
    // Shows a loaded rewarded video; calls `rewardCallback` once, and only when the reward is earned.
    virtual void ShowRewarded(std::function<void()> rewardCallback) = 0;
    // Turns banners and interstitials off until the application ends; rewarded videos go on working.
    virtual void DisableAds() = 0;
    // True when a rewarded video is loaded.
    virtual bool IsRewardedAvailable() = 0;

    // True when nothing is subscribed to OnRewardedAdComplete.
    bool OnRewardedAdCompleteIsNull() const { return !OnRewardedAdComplete.HasSubscribers(); }
    // Raises OnRewardedAdComplete when anything is subscribed.
    void RewardedAdCompleteEvent() {
        if (OnRewardedAdComplete.HasSubscribers()) OnRewardedAdComplete.Raise();
    }
};
