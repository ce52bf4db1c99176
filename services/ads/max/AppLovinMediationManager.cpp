/*
 * Keeps an interstitial, a rewarded video and a banner going through the mediation SDK on behalf
 * of AdsManager. Handlers added through Listen pass by way of the event queue, which Update drains
 * before it applies the time limits for events that did not come. Start asks the SDK to start;
 * OnSdkInitialized then registers this provider and sets up the three parts. Full-screen adverts
 * go round a loop of load, show, end and load again, and a showing flag for each makes one end
 * count per showing.
 */
#include "services/ads/max/AppLovinMediationManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/MaxSdk.h"
#include "services/ads/AdsManager.h"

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
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    // Subscribed before InitializeSdk, so that a start announced at once is not missed.
    Listen<>(*sdk, sdk->SdkInitialized, [this] { OnSdkInitialized(); });
    sdk->SetSdkKey(MaxSdkKey);
    sdk->InitializeSdk();
    // From here startedAt_ is no longer negative, which arms the silent-start check in Update.
    startedAt_ = Now();
}

void AppLovinMediationManager::Update() {
    // Drained before the limits are checked: an end or a reward already waiting in the queue is
    // handled as such, and not overtaken by a time-out in the same frame.
    events_.Drain();
    const double now = Now();
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    // The start's event may be lost: a silent SDK is asked whether it has started.
    if (!registered_ && startedAt_ >= 0 && now - startedAt_ + kTolerance >= kStartCheck && sdk && sdk->IsInitialized()) {
        Say("MAX SDK started without its event");
        OnSdkInitialized();
    }
    // With a time-out of 60 seconds, say, an interstitial shown at 100 is taken as ended in the
    // first frame at or after 160. Should its hidden event still come later, the flag is already
    // false and the event only loads again.
    if (interstitialShowing_ && now - interstitialShownAt_ + kTolerance >= AdsManager::InterstitialTimeout()) {
        Say("Interstitial: no end came; taken as dismissed");
        AdsManager::Trace("interstitial", "timed out");
        EndInterstitial();
        LoadInterstitial();
    }
    if (rewardedShowing_ && now - rewardedShownAt_ + kTolerance >= AdsManager::RewardedTimeout()) {
        Say("Rewarded ad: no end came; taken as dismissed");
        EndRewarded(true);
    }
    // Dropping the callback ends the wait for a late reward and lets ShowRewarded accept a new
    // video.
    if (lateReward_ && now + kTolerance >= lateRewardUntil_) lateReward_ = nullptr;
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
    // The closures refer to events of the SDK they were made with. If another SDK object, or none,
    // is current by now, they are dropped without being run.
    if (subscribedSdk_ && engine::MaxSdk::Current() == subscribedSdk_)
        for (auto& unsubscribe : unsubscribe_) unsubscribe();
    unsubscribe_.clear();
    subscribedSdk_ = nullptr;
    // Whatever this provider held or put on the screen goes with it.
    if (interstitialShowing_) EndInterstitial();
    // The banner belongs to the SDK, not to this component, and would otherwise outlive it.
    if (bannerCreated_) {
        if (engine::MaxSdk* sdk = engine::MaxSdk::Current()) sdk->DestroyBanner(BannerAdUnitId);
        bannerCreated_ = false;
    }
    // A newer provider may have taken the slot in its Awake; only the provider still registered
    // clears it.
    if (InstanceRef().Get() == this) InstanceRef() = nullptr;
}

// --- set-up ---
// A second SDK start (the SDK announcing itself again) sets each part up again without a second
// subscription: the handlers are bound to this component, so they are added only once.

void AppLovinMediationManager::InitializeInterstitialAds() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    // Without a façade the identifier set in the scene stays in use.
    if (AdsManager* facade = AdsManager::Instance()) InterstitialAdUnitId = facade->interstitialID;
    // The handlers are added before the load at the end, so the answer to the first load finds
    // them in place.
    if (!interstitialSubscribed_) {
        interstitialSubscribed_ = true;
        using U = const std::string&;
        Listen<U>(*sdk, sdk->InterstitialLoaded, [this](U u) { OnInterstitialLoaded(u); });
        Listen<U, int>(*sdk, sdk->InterstitialLoadFailed, [this](U u, int c) { OnInterstitialLoadFailed(u, c); });
        Listen<U, int>(*sdk, sdk->InterstitialDisplayFailed, [this](U u, int c) { OnInterstitialDisplayFailed(u, c); });
        Listen<U>(*sdk, sdk->InterstitialHidden, [this](U u) { OnInterstitialHidden(u); });
    }
    LoadInterstitial();
}

void AppLovinMediationManager::InitializeRewardedAds() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    if (!sdk) return;
    if (AdsManager* facade = AdsManager::Instance()) RewardedAdUnitId = facade->rewardedID;
    // Same order as for interstitials: identifier, then handlers, then the first load.
    if (!rewardedSubscribed_) {
        rewardedSubscribed_ = true;
        using U = const std::string&;
        Listen<U>(*sdk, sdk->RewardedAdLoaded, [this](U u) { OnRewardedAdLoaded(u); });
        Listen<U, int>(*sdk, sdk->RewardedAdLoadFailed, [this](U u, int c) { OnRewardedAdLoadFailed(u, c); });
        Listen<U, int>(*sdk, sdk->RewardedAdDisplayFailed, [this](U u, int c) { OnRewardedAdDisplayFailed(u, c); });
        Listen<U>(*sdk, sdk->RewardedAdDisplayed, [this](U u) { OnRewardedAdDisplayed(u); });
        Listen<U>(*sdk, sdk->RewardedAdClicked, [this](U u) { OnRewardedAdClicked(u); });
        Listen<U>(*sdk, sdk->RewardedAdHidden, [this](U u) { OnRewardedAdHidden(u); });
        Listen<U>(*sdk, sdk->RewardedAdReceivedReward, [this](U u) { OnRewardedAdReceivedReward(u); });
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
    // A refused request only leaves a trace record; it neither starts a load nor is remembered for
    // later.
    if (!sdk || adsDisabled || interstitialShowing_ || !sdk->IsInterstitialReady(InterstitialAdUnitId)) {
        AdsManager::Trace("interstitial", "unavailable");
        return;
    }
    // The hold comes first: a show that fails at once ends it inside the call.
    interstitialShowing_ = true;
    // Update measures the time-out from this moment, so it is set before the SDK is called.
    interstitialShownAt_ = Now();
    AdsManager::HoldForInterstitial();
    AdsManager::Trace("interstitial", "shown");
    sdk->ShowInterstitial(InterstitialAdUnitId);
}

// Shared by every way an interstitial can end: closed, failed to show, timed out or provider
// destroyed. It does not load the next one, because OnDestroy must not; the other callers do that
// themselves.
void AppLovinMediationManager::EndInterstitial() {
    interstitialShowing_ = false;
    AdsManager::ReleaseAfterInterstitial();
}

void AppLovinMediationManager::OnInterstitialLoaded(const std::string&) { Say("Interstitial loaded"); }

void AppLovinMediationManager::OnInterstitialLoadFailed(const std::string&, int code) {
    Say(fmt::format("Interstitial failed to load with error code: {}", code));
    // Leaves one pending retry at most. With failures at game times 10 and 11, the retry due at 13
    // is cancelled and a single load runs at 14.
    CancelInvoke("LoadInterstitial");
    Invoke("LoadInterstitial", kReloadDelay);
    // No interstitial of this provider is on screen: a hold left over is given back; one of ours is
    // kept until its own end.
    if (!interstitialShowing_) AdsManager::ReleaseAfterInterstitial();
}

void AppLovinMediationManager::OnInterstitialDisplayFailed(const std::string&, int code) {
    Say(fmt::format("Interstitial failed to display with error code: {}", code));
    // A second report, or one for a showing already ended, gives back no hold it does not own.
    if (interstitialShowing_) {
        AdsManager::Trace("interstitial", "failed", [code](nlohmann::json& j) { j["code"] = code; });
        EndInterstitial();
    }
    // Loads even when the report belongs to no current showing, so that an advert is on its way
    // again.
    LoadInterstitial();
}

void AppLovinMediationManager::OnInterstitialHidden(const std::string&) {
    Say("Interstitial dismissed");
    // False when Update has already timed this showing out; then neither a second trace record nor
    // a second release follows.
    if (interstitialShowing_) {
        AdsManager::Trace("interstitial", "closed");
        EndInterstitial();
    }
    LoadInterstitial();
}

// --- rewarded videos ---

void AppLovinMediationManager::LoadRewardedAd() {
    if (engine::MaxSdk* sdk = engine::MaxSdk::Current()) sdk->LoadRewardedAd(RewardedAdUnitId);
}

bool AppLovinMediationManager::IsRewardedAvailable() {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    // The same conditions as in ShowRewarded; keep the two in step, or a video offered as
    // available would be refused. Neither looks at adsDisabled, so rewarded videos go on after
    // DisableAds.
    return sdk && !rewardedShowing_ && !lateReward_ && sdk->IsRewardedAdReady(RewardedAdUnitId);
}

void AppLovinMediationManager::ShowRewarded(std::function<void()> rewardCallback) {
    engine::MaxSdk* sdk = engine::MaxSdk::Current();
    // While a closed video's late reward may still come, no other video starts: it would be paid.
    if (!sdk || rewardedShowing_ || lateReward_ || !sdk->IsRewardedAdReady(RewardedAdUnitId)) {
        AdsManager::Trace("rewarded", "unavailable");
        return;
    }
    // Callback, flag and time are stored before the SDK is called, so its events find them ready.
    // A refused request above drops its callback without running it.
    currentRewardCallback = std::move(rewardCallback);
    rewardedShowing_ = true;
    rewardedShownAt_ = Now();
    AdsManager::Trace("rewarded", "shown");
    sdk->ShowRewardedAd(RewardedAdUnitId);
}

void AppLovinMediationManager::OnRewardedAdLoaded(const std::string&) { Say("Rewarded ad loaded"); }

void AppLovinMediationManager::OnRewardedAdLoadFailed(const std::string&, int code) {
    Say(fmt::format("Rewarded ad failed to load with error code: {}", code));
    // Replaces a retry already pending, so repeated failures do not pile up loads.
    CancelInvoke("LoadRewardedAd");
    Invoke("LoadRewardedAd", kReloadDelay);
}

void AppLovinMediationManager::OnRewardedAdDisplayFailed(const std::string&, int code) {
    Say(fmt::format("Rewarded ad failed to display with error code: {}", code));
    // The record is written only for a video in progress, while the clean-up and the new load
    // below run for each report.
    if (rewardedShowing_) AdsManager::Trace("rewarded", "failed", [code](nlohmann::json& j) { j["code"] = code; });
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
    // A reward reported after its video closed pays that video's request.
    if (!reward) reward = std::exchange(lateReward_, nullptr);
    // Empty when both slots were: a repeated event, or a reward that came after its grace had run
    // out.
    if (reward) reward();
}

void AppLovinMediationManager::OnRewardedAdHidden(const std::string&) {
    Say("Rewarded ad dismissed");
    EndRewarded(false);
}

// Ends a video that was closed or timed out. If the reward came first, currentRewardCallback is
// already empty and nothing is kept. If not, the callback moves to lateReward_: closed at 100 with
// a grace of 5 seconds, say, it can be paid until Update drops it at 105.
void AppLovinMediationManager::EndRewarded(bool timedOut) {
    // Reads and clears the flag in one step. A second end report gets false and only asks for
    // another load, without trace or completion event.
    const bool ended = std::exchange(rewardedShowing_, false);
    if (ended) AdsManager::Trace("rewarded", timedOut ? "timed out" : "closed");
    // Closed before its reward came: the reward may still be on its way.
    if (ended && currentRewardCallback) {
        lateReward_ = std::exchange(currentRewardCallback, nullptr);
        lateRewardUntil_ = Now() + AdsManager::LateRewardGrace();
    }
    currentRewardCallback = nullptr;
    LoadRewardedAd();
    // Raised last, when the flags and the late reward are settled, so a listener that asks for
    // another video meets the final state.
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
