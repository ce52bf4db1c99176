#include "services/ads/AdsManager.h"

#include "engine/core/EventTrace.h"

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
}
