#include "services/ads/max/AppLovinMediationManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/MaxSdk.h"
#include "services/ads/AdConsent.h"
#include "services/ads/AdsManager.h"

#include <algorithm>
#include <utility>

namespace {

// A function-local static is built on first use, so the slot exists no matter which source file's
// statics are initialised first.
engine::Ref<AppLovinMediationManager>& InstanceRef() {
    static engine::Ref<AppLovinMediationManager> instance;
    return instance;
}

constexpr float kReloadDelay = 3.0f;  // seconds of game time before a failed load is tried again
constexpr double kStartCheck = 5.0;   // seconds (real time) before a silent SDK is asked whether it started
constexpr double kTolerance = 1e-6;

}  // namespace

AppLovinMediationManager::AppLovinMediationManager() {
    // The names must match the strings given to Invoke and CancelInvoke in the load-failure
    // handlers, which find the method by name.
    RegisterMethod("LoadInterstitial", &AppLovinMediationManager::LoadInterstitial);
    RegisterMethod("LoadRewardedAd", &AppLovinMediationManager::LoadRewardedAd);
}

AppLovinMediationManager* AppLovinMediationManager::Instance() { return InstanceRef().Get(); }

void AppLovinMediationManager::Say(std::string_view line) const {
    if (useLogging) engine::Log::Info("{}", line);
}

// Unscaled time keeps running while an interstitial holds the game's time still, so the time-out
// of that same interstitial can still be reached.
double AppLovinMediationManager::Now() const {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->time().unscaledTime : 0.0;
}

// Args are the event's argument types and are written out by the caller; Event and F are deduced.
// The stored closure keeps a reference to the event inside the SDK object, so it may be run only
// while that object exists. OnDestroy checks this through subscribedSdk_.
template <typename... Args, typename Event, typename F>
void AppLovinMediationManager::Listen(engine::MaxSdk& sdk, Event& event, F handler) {
    subscribedSdk_ = &sdk;
    const engine::SubscriptionId id = event.Subscribe(events_.On<Args...>(std::move(handler)));
    unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
}

// --- start ---

void AppLovinMediationManager::Awake() { InstanceRef() = engine::Ref<AppLovinMediationManager>(this); }

void AppLovinMediationManager::Start() {
    // Nothing goes out before the player has answered the consent window.
    if (AdsManager::WaitsForConsent()) {
        waitingForConsent_ = true;
        Say("MAX waits for the player's consent");
        return;
    }
    StartSdk();
}

void AppLovinMediationManager::StartSdk() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    Listen<>(*sdk, sdk->SdkInitialized, [this] { OnSdkInitialized(); });
    ApplyConsent(*sdk);
    sdk->SetSdkKey(MaxSdkKey);
    sdk->InitializeSdk();
    startedAt_ = Now();
}

void AppLovinMediationManager::ApplyConsent(engine::MaxSdk& sdk) {
    const bool consent = AdConsent::Personalised();
    const bool child = AdsManager::ChildDirected();
    if (consentApplied_ && consent == consentGiven_ && child == childApplied_) return;
    consentApplied_ = true;
    consentGiven_ = consent;
    childApplied_ = child;
    sdk.SetHasUserConsent(consent);
    sdk.SetIsAgeRestrictedUser(child);
}

void AppLovinMediationManager::Update() {
    if (waitingForConsent_) {
        if (AdsManager::WaitsForConsent()) return;
        waitingForConsent_ = false;
        StartSdk();
    }
    // An answer changed in the settings reaches the SDK before its next request.
    if (consentApplied_)
        if (engine::MaxSdk* current = engine::MaxSdk::Current()) ApplyConsent(*current);
    events_.Drain();
    const double now = Now();
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    // The start's event may be lost: a silent SDK is asked whether it has started.
    if (!registered_ && startedAt_ >= 0 && now - startedAt_ + kTolerance >= kStartCheck && sdk && sdk->IsInitialized()) {
        Say("MAX SDK started without its event");
        OnSdkInitialized();
    }
    // The last guard: a show that neither ended nor ever took the screen. Only time with the game's
    // window in front counts, so an advert on the screen is never given up.
    const bool front = engine().focused();
    const double dt = engine().time().unscaledDeltaTime;
    if (interstitialShowing_ && front) interstitialUncovered_ += dt;
    if (rewardedShowing_ && front) rewardedUncovered_ += dt;
    if (interstitialShowing_ && interstitialUncovered_ + kTolerance >= AdsManager::InterstitialTimeout()) {
        Say("Interstitial: no end came; taken as dismissed");
        AdsManager::Trace("interstitial", "timed out");
        EndInterstitial();
        LoadInterstitial();
    }
    if (rewardedShowing_ && rewardedUncovered_ + kTolerance >= AdsManager::RewardedTimeout()) {
        Say("Rewarded ad: no end came; taken as dismissed");
        EndRewarded(true);
    }
    std::erase_if(lateRewards_, [now](const LateReward& l) { return now + kTolerance >= l.until; });
}

void AppLovinMediationManager::OnApplicationFocus(bool focused) {
    if (!focused) {
        interstitialCovered_ = interstitialCovered_ || interstitialShowing_;
        rewardedCovered_ = rewardedCovered_ || rewardedShowing_;
        return;
    }
    // The advert's view has gone, so its show is over, whatever its events say (they may still come:
    // a late reward within the grace pays its video; the rest are stale).
    if (interstitialShowing_ && interstitialCovered_) {
        Say("Interstitial: its view has gone; taken as dismissed");
        AdsManager::Trace("interstitial", "closed", [](nlohmann::json& j) { j["seen"] = "focus"; });
        EndInterstitial();
        LoadInterstitial();
    }
    if (rewardedShowing_ && rewardedCovered_) {
        Say("Rewarded ad: its view has gone; taken as dismissed");
        EndRewarded(false, true);
    }
}

// May run twice, once from the check in Update and once from an event that comes after all.
// Setting registered_ first stops the check from firing again.
void AppLovinMediationManager::OnSdkInitialized() {
    registered_ = true;
    if (AdsManager* facade = AdsManager::Instance()) MaxSdkKey = facade->sdkKey;
    InitAds();
}

void AppLovinMediationManager::InitAds() {
    // Copied before the first Say below, so that line already follows the façade's setting.
    if (AdsManager* facade = AdsManager::Instance()) useLogging = facade->useLogging;
    AdsManager::InitAds(this);
    Say("MAX SDK Initialized");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
}

void AppLovinMediationManager::OnDestroy() {
    events_.Close();
    if (subscribedSdk_ && engine::MaxSdk::Current() == subscribedSdk_)
        for (auto& unsubscribe : unsubscribe_) unsubscribe();
    unsubscribe_.clear();
    subscribedSdk_ = nullptr;
    // Whatever this provider held or put on the screen goes with it.
    if (interstitialShowing_) EndInterstitial();
    lateRewards_.clear();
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
        using U = const std::string&;
        using I = const engine::MaxAdInfo&;
        Listen<I>(*sdk, sdk->InterstitialLoaded, [this](I i) { OnInterstitialLoaded(i); });
        Listen<U, int>(*sdk, sdk->InterstitialLoadFailed, [this](U u, int c) { OnInterstitialLoadFailed(u, c); });
        Listen<I, int>(*sdk, sdk->InterstitialDisplayFailed, [this](I i, int c) { OnInterstitialDisplayFailed(i, c); });
        Listen<I>(*sdk, sdk->InterstitialHidden, [this](I i) { OnInterstitialHidden(i); });
        Listen<I>(*sdk, sdk->AdRevenuePaid, [this](I i) { OnAdRevenuePaid(i); });
    }
    LoadInterstitial();
}

void AppLovinMediationManager::InitializeRewardedAds() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    if (AdsManager* facade = AdsManager::Instance()) RewardedAdUnitId = facade->rewardedID;
    if (!rewardedSubscribed_) {
        rewardedSubscribed_ = true;
        using U = const std::string&;
        using I = const engine::MaxAdInfo&;
        Listen<I>(*sdk, sdk->RewardedAdLoaded, [this](I i) { OnRewardedAdLoaded(i); });
        Listen<U, int>(*sdk, sdk->RewardedAdLoadFailed, [this](U u, int c) { OnRewardedAdLoadFailed(u, c); });
        Listen<I, int>(*sdk, sdk->RewardedAdDisplayFailed, [this](I i, int c) { OnRewardedAdDisplayFailed(i, c); });
        Listen<I>(*sdk, sdk->RewardedAdDisplayed, [this](I i) { OnRewardedAdDisplayed(i); });
        Listen<I>(*sdk, sdk->RewardedAdClicked, [this](I i) { OnRewardedAdClicked(i); });
        Listen<I>(*sdk, sdk->RewardedAdHidden, [this](I i) { OnRewardedAdHidden(i); });
        Listen<I>(*sdk, sdk->RewardedAdReceivedReward, [this](I i) { OnRewardedAdReceivedReward(i); });
    }
    LoadRewardedAd();
}

void AppLovinMediationManager::InitializeBannerAds() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    if (AdsManager* facade = AdsManager::Instance()) {
        // The old banner is destroyed while BannerAdUnitId still holds its identifier. If "a"
        // becomes "b", "a" is destroyed, both flags fall and the block below creates "b". Were
        // isBannerShowing left true, ShowBanner would return early and the new banner would stay
        // hidden.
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
        using U = const std::string&;
        Listen<U>(*sdk, sdk->BannerLoaded, [this](U u) { OnBannerLoaded(u); });
        Listen<U, int>(*sdk, sdk->BannerLoadFailed, [this](U u, int c) { OnBannerLoadFailed(u, c); });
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
    interstitialCovered_ = false;
    interstitialUncovered_ = 0;
    interstitialShow_ = fmt::format("interstitial-{}", ++showSerial_);
    AdsManager::HoldForInterstitial();
    AdsManager::Trace("interstitial", "shown");
    AdsManager::CountInterstitialShown();
    sdk->ShowInterstitial(InterstitialAdUnitId, interstitialShow_);
}

bool AppLovinMediationManager::CurrentInterstitial(const engine::MaxAdInfo& info, std::string_view event) const {
    if (interstitialShowing_ && info.placement == interstitialShow_) return true;
    Say(fmt::format("Interstitial: {} of a show that is over ignored", event));
    AdsManager::TraceStale("interstitial", event, info.placement);
    return false;
}

// Shared by every way an interstitial can end: closed, failed to show, timed out or provider
// destroyed. It does not load the next one, because OnDestroy must not; the other callers do that
// themselves.
void AppLovinMediationManager::EndInterstitial() {
    interstitialShowing_ = false;
    AdsManager::ReleaseAfterInterstitial();
}

void AppLovinMediationManager::OnInterstitialLoaded(const engine::MaxAdInfo&) {
    Say("Interstitial loaded");
    interstitialFailures_ = 0;
}

void AppLovinMediationManager::OnInterstitialLoadFailed(const std::string&, int code) {
    Say(fmt::format("Interstitial failed to load with error code: {}", code));
    CancelInvoke("LoadInterstitial");
    Invoke("LoadInterstitial", AdsManager::RetryWait(kReloadDelay, ++interstitialFailures_));
    // No interstitial of this provider is on screen: a hold left over is given back; one of ours is
    // kept until its own end.
    if (!interstitialShowing_) AdsManager::ReleaseAfterInterstitial();
}

void AppLovinMediationManager::OnInterstitialDisplayFailed(const engine::MaxAdInfo& info, int code) {
    Say(fmt::format("Interstitial failed to display with error code: {}", code));
    // A second report, or one of a show already ended, gives back no hold it does not own.
    if (!CurrentInterstitial(info, "failed")) return;
    AdsManager::Trace("interstitial", "failed", [code](nlohmann::json& j) { j["code"] = code; });
    EndInterstitial();
    LoadInterstitial();
}

void AppLovinMediationManager::OnInterstitialHidden(const engine::MaxAdInfo& info) {
    Say("Interstitial dismissed");
    if (!CurrentInterstitial(info, "hidden")) return;
    AdsManager::Trace("interstitial", "closed");
    EndInterstitial();
    LoadInterstitial();
}

// --- rewarded videos ---

void AppLovinMediationManager::LoadRewardedAd() {
    if (engine::MaxSdk* sdk = engine::MaxSdk::Current()) sdk->LoadRewardedAd(RewardedAdUnitId);
}

bool AppLovinMediationManager::IsRewardedAvailable() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    return sdk && !rewardedShowing_ && sdk->IsRewardedAdReady(RewardedAdUnitId);
}

void AppLovinMediationManager::ShowRewarded(std::function<void()> rewardCallback) {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk || rewardedShowing_ || !sdk->IsRewardedAdReady(RewardedAdUnitId)) {
        AdsManager::Trace("rewarded", "unavailable");
        return;
    }
    currentRewardCallback = std::move(rewardCallback);
    rewardedShowing_ = true;
    rewardedCovered_ = false;
    rewardedUncovered_ = 0;
    rewardedShow_ = fmt::format("rewarded-{}", ++showSerial_);
    AdsManager::Trace("rewarded", "shown");
    sdk->ShowRewardedAd(RewardedAdUnitId, rewardedShow_);
}

bool AppLovinMediationManager::CurrentRewarded(const engine::MaxAdInfo& info, std::string_view event) const {
    if (rewardedShowing_ && info.placement == rewardedShow_) return true;
    Say(fmt::format("Rewarded ad: {} of a show that is over ignored", event));
    AdsManager::TraceStale("rewarded", event, info.placement);
    return false;
}

void AppLovinMediationManager::OnRewardedAdLoaded(const engine::MaxAdInfo&) {
    Say("Rewarded ad loaded");
    rewardedFailures_ = 0;
}

void AppLovinMediationManager::OnAdRevenuePaid(const engine::MaxAdInfo& info) {
    // One impression per advert, however often it is reported.
    const std::string key = info.format + "/" + info.adId;
    if (std::find(paidAdverts_.begin(), paidAdverts_.end(), key) != paidAdverts_.end()) return;
    paidAdverts_.push_back(key);
    if (paidAdverts_.size() > 64) paidAdverts_.erase(paidAdverts_.begin());
    const char* format = info.format == "INTER" ? "interstitial" : info.format == "REWARDED" ? "rewarded" : "banner";
    AdsManager::ReportImpression("applovin_max", format, info.revenue);
}

void AppLovinMediationManager::OnRewardedAdLoadFailed(const std::string&, int code) {
    Say(fmt::format("Rewarded ad failed to load with error code: {}", code));
    CancelInvoke("LoadRewardedAd");
    Invoke("LoadRewardedAd", AdsManager::RetryWait(kReloadDelay, ++rewardedFailures_));
}

void AppLovinMediationManager::OnRewardedAdDisplayFailed(const engine::MaxAdInfo& info, int code) {
    Say(fmt::format("Rewarded ad failed to display with error code: {}", code));
    // Only the show in progress: a late failure of an earlier video neither drops this one's
    // callback nor lets a second video start over it.
    if (!CurrentRewarded(info, "failed")) return;
    AdsManager::Trace("rewarded", "failed", [code](nlohmann::json& j) { j["code"] = code; });
    // The video never played: its reward cannot come any more.
    currentRewardCallback = nullptr;
    rewardedShowing_ = false;
    LoadRewardedAd();
}

void AppLovinMediationManager::OnRewardedAdDisplayed(const engine::MaxAdInfo&) { Say("Rewarded ad displayed"); }

void AppLovinMediationManager::OnRewardedAdClicked(const engine::MaxAdInfo&) { Say("Rewarded ad clicked"); }

void AppLovinMediationManager::OnRewardedAdReceivedReward(const engine::MaxAdInfo& info) {
    Say("Rewarded ad received reward");
    // Taken out before it runs: the callback may ask for the next video, and a second reward event
    // of the same video finds nothing to pay.
    std::function<void()> reward;
    if (rewardedShowing_ && info.placement == rewardedShow_) {
        reward = std::exchange(currentRewardCallback, nullptr);
    } else {
        // A reward reported after its video closed pays that video's request, and no other.
        for (auto it = lateRewards_.begin(); it != lateRewards_.end(); ++it) {
            if (it->show != info.placement) continue;
            reward = std::move(it->reward);
            lateRewards_.erase(it);
            break;
        }
    }
    if (reward) {
        reward();
    } else {
        AdsManager::TraceStale("rewarded", "reward", info.placement);
    }
}

void AppLovinMediationManager::OnRewardedAdHidden(const engine::MaxAdInfo& info) {
    Say("Rewarded ad dismissed");
    if (!CurrentRewarded(info, "hidden")) return;
    EndRewarded(false);
}

void AppLovinMediationManager::EndRewarded(bool timedOut, bool viewGone) {
    const bool ended = std::exchange(rewardedShowing_, false);
    if (ended) {
        AdsManager::Trace("rewarded", timedOut ? "timed out" : "closed", [viewGone](nlohmann::json& j) {
            if (viewGone) j["seen"] = "focus";
        });
    }
    // Closed before its reward came: the reward may still be on its way.
    if (ended && currentRewardCallback) {
        lateRewards_.push_back({rewardedShow_, std::exchange(currentRewardCallback, nullptr), Now() + AdsManager::LateRewardGrace()});
    }
    currentRewardCallback = nullptr;
    LoadRewardedAd();
    if (ended) RewardedAdCompleteEvent();
}

// --- banner ---

void AppLovinMediationManager::OnBannerLoaded(const std::string& adUnit) {
    Say(fmt::format("Banner ad loaded! {}", adUnit));
    // Does nothing when the banner is already showing or adverts are disabled, so a banner that
    // finishes loading after DisableAds stays hidden.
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
    // HideBanner acts only when this flag is set, so the flag has to follow what the SDK was told.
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
    // Calls the SDK directly because ShowBanner would refuse while adsDisabled is set.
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
    // A result of 0 means the routine did not start, so its steps are done here instead.
    if (StartRoutine(DisableAdsRoutine()) == 0) {
        // Not running (inactive object): the same, without the wait.
        Say("AppLovin RemoveAds!");
        adsDisabled = true;
        HideBanner();
    }
}

engine::Routine AppLovinMediationManager::DisableAdsRoutine() {
    Say("AppLovin RemoveAds!");
    // Set before the wait, so that no banner or interstitial can be shown between here and the end
    // of the frame.
    adsDisabled = true;
    co_await engine::WaitForEndOfFrame{};
    HideBanner();
}
