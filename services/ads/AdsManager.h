// The advert façade. This is a stand-in that only reports each call to the event trace (type
// "seam"): no advert is shown and no reward is ever earned. Tests can stand in for the advert's
// outcome with SetRewardedHookForTests.
#pragma once

#include <functional>

// AdsManager: stand-in class-level façade; holds only the test hook, when one is set.
class AdsManager {
public:
    // Receives each rewarded request's callback; running it is the reward being earned, dropping it
    // is an advert not shown or not completed.
    using RewardedHook = std::function<void(std::function<void()> rewardCallback)>;

    // Asks for an interstitial; `isForce` skips the cool-down.
    static void ShowInterstitial(bool isForce);
    // Asks for a rewarded advert; `rewardCallback` would run only once the reward is earned.
    static void ShowRewarded(std::function<void()> rewardCallback);

    // Tests only: every later ShowRewarded, after its trace record, hands its callback to `hook`.
    // An empty hook restores the stand-in's behaviour (no reward ever).
    static void SetRewardedHookForTests(RewardedHook hook);
};
