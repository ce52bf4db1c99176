#include "services/ads/max/AppLovinMediationManager.h"

#include "engine/core/Log.h"
#include "engine/platform/MaxSdk.h"
#include "services/ads/AdsManager.h"

#include <utility>

namespace {

engine::Ref<AppLovinMediationManager>& InstanceRef() {
    static engine::Ref<AppLovinMediationManager> instance;
    return instance;
}

constexpr float kReloadDelay = 3.0f;  // seconds of game time before a failed load is tried again

}  // namespace

AppLovinMediationManager::AppLovinMediationManager() {
    RegisterMethod("LoadInterstitial", &AppLovinMediationManager::LoadInterstitial);
    RegisterMethod("LoadRewardedAd", &AppLovinMediationManager::LoadRewardedAd);
}

AppLovinMediationManager* AppLovinMediationManager::Instance() { return InstanceRef().Get(); }

void AppLovinMediationManager::Say(std::string_view line) const {
    if (useLogging) engine::Log::Info("{}", line);
}

// --- start ---

void AppLovinMediationManager::Awake() { InstanceRef() = engine::Ref<AppLovinMediationManager>(this); }

void AppLovinMediationManager::Start() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    sdk->SdkInitialized.Subscribe(*this, [this] { OnSdkInitialized(); });
    sdk->SetSdkKey(MaxSdkKey);
    sdk->InitializeSdk();
}

void AppLovinMediationManager::OnSdkInitialized() {
    if (AdsManager* facade = AdsManager::Instance()) MaxSdkKey = facade->sdkKey;
    InitAds();
}

void AppLovinMediationManager::InitAds() {
    if (AdsManager* facade = AdsManager::Instance()) useLogging = facade->useLogging;
    AdsManager::InitAds(this);
    Say("MAX SDK Initialized");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
}

void AppLovinMediationManager::OnDestroy() {
    // Whatever this provider held or put on the screen goes with it.
    if (interstitialShowing_) EndInterstitial();
    if (bannerCreated_) {
        if (engine::MaxSdk* sdk = engine::MaxSdk::Current()) sdk->DestroyBanner(BannerAdUnitId);
        bannerCreated_ = false;
    }
    if (InstanceRef().Get() == this) InstanceRef() = nullptr;
}

// --- set-up ---
// A second SDK start (the SDK announcing itself again) sets each part up again without a second
// subscription: the handlers are bound to this component, so they are added only once.

void AppLovinMediationManager::InitializeInterstitialAds() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    if (AdsManager* facade = AdsManager::Instance()) InterstitialAdUnitId = facade->interstitialID;
    if (!interstitialSubscribed_) {
        interstitialSubscribed_ = true;
        sdk->InterstitialLoaded.Subscribe(*this, [this](const std::string& u) { OnInterstitialLoaded(u); });
        sdk->InterstitialLoadFailed.Subscribe(*this, [this](const std::string& u, int c) { OnInterstitialLoadFailed(u, c); });
        sdk->InterstitialDisplayFailed.Subscribe(*this, [this](const std::string& u, int c) { OnInterstitialDisplayFailed(u, c); });
        sdk->InterstitialHidden.Subscribe(*this, [this](const std::string& u) { OnInterstitialHidden(u); });
    }
    LoadInterstitial();
}

void AppLovinMediationManager::InitializeRewardedAds() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    if (AdsManager* facade = AdsManager::Instance()) RewardedAdUnitId = facade->rewardedID;
    if (!rewardedSubscribed_) {
        rewardedSubscribed_ = true;
        sdk->RewardedAdLoaded.Subscribe(*this, [this](const std::string& u) { OnRewardedAdLoaded(u); });
        sdk->RewardedAdLoadFailed.Subscribe(*this, [this](const std::string& u, int c) { OnRewardedAdLoadFailed(u, c); });
        sdk->RewardedAdDisplayFailed.Subscribe(*this, [this](const std::string& u, int c) { OnRewardedAdDisplayFailed(u, c); });
        sdk->RewardedAdDisplayed.Subscribe(*this, [this](const std::string& u) { OnRewardedAdDisplayed(u); });
        sdk->RewardedAdClicked.Subscribe(*this, [this](const std::string& u) { OnRewardedAdClicked(u); });
        sdk->RewardedAdHidden.Subscribe(*this, [this](const std::string& u) { OnRewardedAdHidden(u); });
        sdk->RewardedAdReceivedReward.Subscribe(*this, [this](const std::string& u) { OnRewardedAdReceivedReward(u); });
    }
    LoadRewardedAd();
}

void AppLovinMediationManager::InitializeBannerAds() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    if (AdsManager* facade = AdsManager::Instance()) {
        if (bannerCreated_ && facade->bannerID != BannerAdUnitId) {
            sdk->DestroyBanner(BannerAdUnitId);
            bannerCreated_ = false;
            isBannerShowing = false;
        }
        BannerAdUnitId = facade->bannerID;
    }
    if (!bannerCreated_) {
        bannerCreated_ = true;
        sdk->CreateBanner(BannerAdUnitId, engine::MaxBannerPosition::BottomCenter);
        sdk->SetBannerBackgroundColor(BannerAdUnitId, engine::Color{0, 0, 0, 1});
    }
    if (!bannerSubscribed_) {
        bannerSubscribed_ = true;
        sdk->BannerLoaded.Subscribe(*this, [this](const std::string& u) { OnBannerLoaded(u); });
        sdk->BannerLoadFailed.Subscribe(*this, [this](const std::string& u, int c) { OnBannerLoadFailed(u, c); });
    }
}

// --- interstitials ---

void AppLovinMediationManager::LoadInterstitial() {
    if (engine::MaxSdk* sdk = engine::MaxSdk::Current()) sdk->LoadInterstitial(InterstitialAdUnitId);
}

void AppLovinMediationManager::ShowInterstitial() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk || adsDisabled || interstitialShowing_ || !sdk->IsInterstitialReady(InterstitialAdUnitId)) {
        AdsManager::Trace("interstitial", "unavailable");
        return;
    }
    // The hold comes first: a show that fails at once ends it inside the call.
    interstitialShowing_ = true;
    AdsManager::HoldForInterstitial();
    AdsManager::Trace("interstitial", "shown");
    sdk->ShowInterstitial(InterstitialAdUnitId);
}

void AppLovinMediationManager::EndInterstitial() {
    interstitialShowing_ = false;
    AdsManager::ReleaseAfterInterstitial();
}

void AppLovinMediationManager::OnInterstitialLoaded(const std::string&) { Say("Interstitial loaded"); }

void AppLovinMediationManager::OnInterstitialLoadFailed(const std::string&, int code) {
    Say(fmt::format("Interstitial failed to load with error code: {}", code));
    CancelInvoke("LoadInterstitial");
    Invoke("LoadInterstitial", kReloadDelay);
    // No interstitial of this provider is on screen: a hold left over is given back; one of ours is
    // kept until its own end.
    if (!interstitialShowing_) AdsManager::ReleaseAfterInterstitial();
}

void AppLovinMediationManager::OnInterstitialDisplayFailed(const std::string&, int code) {
    Say(fmt::format("Interstitial failed to display with error code: {}", code));
    AdsManager::Trace("interstitial", "failed", [code](nlohmann::json& j) { j["code"] = code; });
    EndInterstitial();
    LoadInterstitial();
}

void AppLovinMediationManager::OnInterstitialHidden(const std::string&) {
    Say("Interstitial dismissed");
    if (interstitialShowing_) AdsManager::Trace("interstitial", "closed");
    EndInterstitial();
    LoadInterstitial();
}

// --- rewarded videos ---

void AppLovinMediationManager::LoadRewardedAd() {
    if (engine::MaxSdk* sdk = engine::MaxSdk::Current()) sdk->LoadRewardedAd(RewardedAdUnitId);
}

bool AppLovinMediationManager::IsRewardedAvailable() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    return sdk && sdk->IsRewardedAdReady(RewardedAdUnitId);
}

void AppLovinMediationManager::ShowRewarded(std::function<void()> rewardCallback) {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk || rewardedShowing_ || !sdk->IsRewardedAdReady(RewardedAdUnitId)) {
        AdsManager::Trace("rewarded", "unavailable");
        return;
    }
    currentRewardCallback = std::move(rewardCallback);
    rewardedShowing_ = true;
    AdsManager::Trace("rewarded", "shown");
    sdk->ShowRewardedAd(RewardedAdUnitId);
}

void AppLovinMediationManager::OnRewardedAdLoaded(const std::string&) { Say("Rewarded ad loaded"); }

void AppLovinMediationManager::OnRewardedAdLoadFailed(const std::string&, int code) {
    Say(fmt::format("Rewarded ad failed to load with error code: {}", code));
    CancelInvoke("LoadRewardedAd");
    Invoke("LoadRewardedAd", kReloadDelay);
}

void AppLovinMediationManager::OnRewardedAdDisplayFailed(const std::string&, int code) {
    Say(fmt::format("Rewarded ad failed to display with error code: {}", code));
    AdsManager::Trace("rewarded", "failed", [code](nlohmann::json& j) { j["code"] = code; });
    // The video never played: its reward cannot come any more.
    currentRewardCallback = nullptr;
    rewardedShowing_ = false;
    LoadRewardedAd();
}

void AppLovinMediationManager::OnRewardedAdDisplayed(const std::string&) { Say("Rewarded ad displayed"); }

void AppLovinMediationManager::OnRewardedAdClicked(const std::string&) { Say("Rewarded ad clicked"); }

void AppLovinMediationManager::OnRewardedAdReceivedReward(const std::string&) {
    Say("Rewarded ad received reward");
    // Taken out before it runs: the callback may ask for the next video, and a second reward event
    // of the same video finds nothing to pay.
    std::function<void()> reward = std::exchange(currentRewardCallback, nullptr);
    if (reward) reward();
}

void AppLovinMediationManager::OnRewardedAdHidden(const std::string&) {
    Say("Rewarded ad dismissed");
    const bool ended = std::exchange(rewardedShowing_, false);
    if (ended) AdsManager::Trace("rewarded", "closed");
    currentRewardCallback = nullptr;
    LoadRewardedAd();
    if (ended) RewardedAdCompleteEvent();
}

// --- banner ---

void AppLovinMediationManager::OnBannerLoaded(const std::string& adUnit) {
    Say(fmt::format("Banner ad loaded! {}", adUnit));
    ShowBanner();
}

void AppLovinMediationManager::OnBannerLoadFailed(const std::string& adUnit, int code) {
    Say(fmt::format("Banner ad failed to load! {}|{}", adUnit, code));
    HideBanner();
}

void AppLovinMediationManager::ShowBanner() {
    if (isBannerShowing || adsDisabled) return;
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    sdk->ShowBanner(BannerAdUnitId);
    isBannerShowing = true;
    AdsManager::Trace("banner", "shown");
}

void AppLovinMediationManager::HideBanner() {
    if (!isBannerShowing) return;
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    sdk->HideBanner(BannerAdUnitId);
    isBannerShowing = false;
    AdsManager::Trace("banner", "hidden");
}

void AppLovinMediationManager::ToggleBannerVisibility() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    if (isBannerShowing) {
        sdk->HideBanner(BannerAdUnitId);
        isBannerShowing = false;
    } else {
        sdk->ShowBanner(BannerAdUnitId);
        isBannerShowing = true;
    }
}

// --- disabling ---

void AppLovinMediationManager::DisableAds() {
    if (StartRoutine(DisableAdsRoutine()) == 0) {
        // Not running (inactive object): the same, without the wait.
        Say("AppLovin RemoveAds!");
        adsDisabled = true;
        HideBanner();
    }
}

engine::Routine AppLovinMediationManager::DisableAdsRoutine() {
    Say("AppLovin RemoveAds!");
    adsDisabled = true;
    co_await engine::WaitForEndOfFrame{};
    HideBanner();
}
