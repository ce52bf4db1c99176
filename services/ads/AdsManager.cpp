#include "services/ads/AdsManager.h"

#include "engine/core/EventTrace.h"

#include <utility>

namespace {

AdsManager::RewardedHook& InstalledHook() {
    static AdsManager::RewardedHook hook;
    return hook;
}

}  // namespace

void AdsManager::ShowInterstitial(bool isForce) {
    engine::EventTrace::Emit("seam", [&](nlohmann::json& j) {
        j["call"] = "AdsManager.ShowInterstitial";
        j["args"] = nlohmann::json::array({isForce});
    });
}

void AdsManager::ShowRewarded(std::function<void()> rewardCallback) {
    engine::EventTrace::Emit("seam", [&](nlohmann::json& j) {
        j["call"] = "AdsManager.ShowRewarded";
        j["args"] = nlohmann::json::array({static_cast<bool>(rewardCallback)});
    });
    // A copy: the hook may replace itself while it runs.
    if (AdsManager::RewardedHook hook = InstalledHook()) hook(std::move(rewardCallback));
}

void AdsManager::SetRewardedHookForTests(RewardedHook hook) { InstalledHook() = std::move(hook); }
