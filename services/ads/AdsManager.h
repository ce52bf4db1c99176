// The advert façade. This is a stand-in that only reports each call to the event trace (type
// "seam"): no advert is shown and no reward is ever earned.
#pragma once

#include <functional>

// AdsManager: stand-in class-level façade; holds nothing.
class AdsManager {
public:
    // Asks for an interstitial; `isForce` skips the cool-down.
    static void ShowInterstitial(bool isForce);
    // Asks for a rewarded advert; `rewardCallback` would run only once the reward is earned.
    static void ShowRewarded(std::function<void()> rewardCallback);
};
