#include "services/ads/google/AdMob.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "services/ads/AdsManager.h"

#include <fmt/format.h>

namespace {

engine::Ref<AdMob>& InstanceRef() {
    static engine::Ref<AdMob> instance;
    return instance;
}

// The network's answer to a load it had no advert for.
constexpr std::string_view kNoFill = "No fill";

}  // namespace

const char* AdsRatingName(AdsRating rating) {
    switch (rating) {
        case AdsRating::G: return "G";
        case AdsRating::PG: return "PG";
        case AdsRating::T: return "T";
        case AdsRating::MA: return "MA";
        case AdsRating::NotRated: break;
    }
    return "";
}

AdMob::AdMob() {
    RegisterMethod("InitAds", &AdMob::InitAds);
    RegisterMethod("InitRewardBasedVideo", &AdMob::InitRewardBasedVideo);
    RegisterMethod("LoadInterstitialBanner", &AdMob::LoadInterstitialBanner);
}

AdMob* AdMob::Instance() { return InstanceRef().Get(); }

engine::Signal<>& AdMob::OnAdsInitEvent() {
    static engine::Signal<> signal;
    return signal;
}

engine::Signal<>& AdMob::OnAdsNotInitEvent() {
    static engine::Signal<> signal;
    return signal;
}

void AdMob::Awake() { InstanceRef() = engine::Ref<AdMob>(this); }

void AdMob::Start() { InitAds(); }

void AdMob::OnDestroy() {
    if (holdingGame_) {
        holdingGame_ = false;
        AdsManager::ReleaseAfterInterstitial();
    }
    if (bannerView) bannerView->Destroy();
    if (interstitial) interstitial->Destroy();
    bannerView.reset();
    interstitial.reset();
    rewardedAd.reset();
}

void AdMob::Write(std::string_view line) const {
    if (useLogging) engine::Log::Info("{}", line);
}

// --- start ---

void AdMob::InitAds() {
    if (AdsManager* facade = AdsManager::Instance()) {
        useLogging = facade->useLogging;
        isTesting = facade->isTesting;
        BannerAdUnitId = facade->bannerID;
        InterstitialAdUnitId = facade->interstitialID;
        RewardedAdUnitId = facade->rewardedID;
        adMobAppID = facade->sdkKey;
    }
    engine::GoogleMobileAds::Current().Initialize(adMobAppID);
    RequestBanner();
    RequestInterstitial();
    CreateAndLoadRewardedAd();
    AdsManager::InitAds(this);
    Write("AdMob SDK Initialized");
}

engine::GmaAdRequest AdMob::createAdRequest() const {
    engine::GmaAdRequestBuilder builder;
    if (isTesting) {
        builder.AddTestDevice(engine::GmaAdRequestBuilder::kSimulatorDevice);
        if (!testDeviceId.empty()) builder.AddTestDevice(testDeviceId);
    }
    if (adsContentRating != AdsRating::NotRated) builder.AddExtra("max_ad_content_rating", AdsRatingName(adsContentRating));
    return builder.Build();
}

int AdMob::GetDeviceDefaultOrientation() const {
    DisplayState display;
    if (displayReader) {
        display = displayReader();
    } else {
        display.orientation =
            engine::Screen::width() > engine::Screen::height() ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT;
    }
    const bool upright = display.rotation == ROTATION_0 || display.rotation == ROTATION_180;
    const bool turned = display.rotation == ROTATION_90 || display.rotation == ROTATION_270;
    if ((upright && display.orientation == ORIENTATION_LANDSCAPE) ||
        (turned && display.orientation == ORIENTATION_PORTRAIT)) {
        return LANDSCAPE;
    }
    return PORTRAIT;
}

// --- banner ---

void AdMob::RequestBanner() {
    const std::string& adUnit = isTesting ? testBannerAdUnitId : BannerAdUnitId;
    if (bannerView) {
        bannerView->Destroy();
        isBannerShowing = false;
    }
    const engine::GmaAdSize size =
        GetDeviceDefaultOrientation() == LANDSCAPE ? engine::GmaAdSize::Leaderboard() : engine::GmaAdSize::Banner();
    bannerView = engine::GoogleMobileAds::Current().CreateBannerView(adUnit, size, engine::GmaAdPosition::Bottom);
    if (!bannerView) return;
    bannerView->OnAdLoaded.Subscribe(*this, [this] { HandleAdLoaded(); });
    bannerView->OnAdFailedToLoad.Subscribe(*this, [this](const engine::GmaAdError& e) { HandleAdFailedToLoad(e); });
    bannerView->OnAdOpening.Subscribe(*this, [this] { Write("HandleAdOpened event received"); });
    bannerView->OnAdClosed.Subscribe(*this, [this] { Write("HandleAdClosed event received"); });
    bannerView->OnAdLeavingApplication.Subscribe(*this, [this] { Write("HandleAdLeftApplication event received"); });
    bannerView->LoadAd(createAdRequest());
}

void AdMob::ShowBanner() {
    if (isBannerShowing || adsDisabled || !bannerView) return;
    bannerView->Show();
    isBannerShowing = true;
    AdsManager::Trace("banner", "shown");
}

void AdMob::HideBanner() {
    if (!isBannerShowing) return;
    if (bannerView) bannerView->Hide();
    isBannerShowing = false;
}

std::pair<float, float> AdMob::GetBannerSize() const {
    if (!bannerView) return {0.0f, 0.0f};
    return {bannerView->GetWidthInPixels(), bannerView->GetHeightInPixels()};
}

void AdMob::HandleAdLoaded() {
    Write("HandleAdLoaded event received.");
    if (adsDisabled) {
        HideBanner();
    } else {
        ShowBanner();
    }
    OnAdsInitEvent().Raise();
}

void AdMob::HandleAdFailedToLoad(const engine::GmaAdError& error) {
    Write(fmt::format("HandleFailedToReceiveAd event received with message: {}", error.message));
    HideBanner();
    if (reloadBannersIfNotLoaded && !adsDisabled) StartRoutine(BannerRetry());
    if (error.message == kNoFill) OnAdsInitEvent().Raise();
    OnAdsNotInitEvent().Raise();
}

engine::Routine AdMob::BannerRetry() {
    co_await engine::WaitForSecondsRealtime{bannersCheckTime};
    // Advertising may have been turned off during the wait.
    if (adsDisabled) co_return;
    Write("Try To Load Normal Banner...");
    RequestBanner();
}

// --- interstitial ---

void AdMob::RequestInterstitial() {
    const std::string& adUnit = isTesting ? testInterstitialAdUnitId : InterstitialAdUnitId;
    if (interstitial) interstitial->Destroy();
    interstitial = engine::GoogleMobileAds::Current().CreateInterstitialAd(adUnit);
    if (!interstitial) return;
    interstitial->OnAdLoaded.Subscribe(*this, [this] { Write("HandleInterstitialLoaded event received."); });
    interstitial->OnAdFailedToLoad.Subscribe(*this, [this](const engine::GmaAdError& e) {
        Write(fmt::format("HandleInterstitialFailedToLoad event received with message: {}", e.message));
    });
    interstitial->OnAdOpening.Subscribe(*this, [this] { HandleInterstitialOpened(); });
    interstitial->OnAdClosed.Subscribe(*this, [this] { HandleInterstitialClosed(); });
    interstitial->OnAdLeavingApplication.Subscribe(*this,
                                                   [this] { Write("HandleInterstitialLeftApplication event received"); });
    interstitial->LoadAd(createAdRequest());
}

void AdMob::LoadInterstitialBanner() {
    if (interstitial) interstitial->LoadAd(createAdRequest());
}

void AdMob::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded() && !adsDisabled) {
        interstitial->Show();
        return;
    }
    Write("Interstitial is not ready yet.");
    AdsManager::Trace("interstitial", "unavailable");
    if (reloadBannersIfNotLoaded && !adsDisabled) {
        Write("Try To Load Interstitial Banner...");
        RequestInterstitial();
    }
}

void AdMob::HandleInterstitialOpened() {
    Write("HandleInterstitialOpened event received");
    AdsManager::Trace("interstitial", "shown");
    if (!holdingGame_) {
        holdingGame_ = true;
        AdsManager::HoldForInterstitial();
    }
}

void AdMob::HandleInterstitialClosed() {
    AdsManager::Trace("interstitial", "closed");
    if (holdingGame_) {
        holdingGame_ = false;
        AdsManager::ReleaseAfterInterstitial();
    }
    // The next one starts loading at once, unless interstitials have been turned off.
    if (!adsDisabled) RequestInterstitial();
    Write("HandleInterstitialClosed event received");
}

// --- rewarded video ---

void AdMob::CreateAndLoadRewardedAd() {
    const std::string& adUnit = isTesting ? testRewardedAdUnitId : RewardedAdUnitId;
    rewardedAd = engine::GoogleMobileAds::Current().CreateRewardedAd(adUnit);
    if (rewardedAd) {
        rewardedAd->OnAdLoaded.Subscribe(*this, [this] { Write("HandleRewardedAdLoaded event received"); });
        rewardedAd->OnAdFailedToLoad.Subscribe(*this, [this](const engine::GmaAdError& e) {
            Write(fmt::format("HandleRewardedAdFailedToLoad event received with message: {}", e.message));
            if (reloadBannersIfNotLoaded) StartRoutine(RewardedRetry());
        });
        rewardedAd->OnAdOpening.Subscribe(*this, [this] {
            Write("HandleRewardedAdOpening event received");
            AdsManager::Trace("rewarded", "shown");
        });
        rewardedAd->OnAdFailedToShow.Subscribe(*this,
                                               [this](const engine::GmaAdError& e) { HandleRewardedAdFailedToShow(e); });
        rewardedAd->OnUserEarnedReward.Subscribe(*this,
                                                 [this](const engine::GmaReward& r) { HandleRewardedAdRewarded(r); });
        rewardedAd->OnAdClosed.Subscribe(*this, [this] { HandleRewardedAdClosed(); });
        rewardedAd->LoadAd(createAdRequest());
    }
    Write("TryToLoadNewRewardedVideo");
}

void AdMob::ShowRewarded(std::function<void()> rewardCallback) {
    currentRewardCallback = std::move(rewardCallback);
    if (rewardedAd && rewardedAd->IsLoaded()) {
        rewardedAd->Show();
    } else {
        Write("AdMob Rewarded ad is not ready yet");
        AdsManager::Trace("rewarded", "unavailable");
    }
}

bool AdMob::IsRewardedAvailable() { return rewardedAd && rewardedAd->IsLoaded(); }

engine::Routine AdMob::RewardedRetry() {
    co_await engine::WaitForSecondsRealtime{5.0f};
    CreateAndLoadRewardedAd();
}

void AdMob::HandleRewardedAdFailedToShow(const engine::GmaAdError& error) {
    Write(fmt::format("HandleRewardedAdFailedToShow event received with message: {}", error.message));
    AdsManager::Trace("rewarded", "failed");
    RewardedVideoShown(false);
    // A video that could not be shown is spent: without a new one no rewarded video would ever be
    // offered again.
    CreateAndLoadRewardedAd();
}

void AdMob::HandleRewardedAdRewarded(const engine::GmaReward& reward) {
    Write(fmt::format("HandleRewardedAdRewarded event received for {} {}", reward.amount, reward.type));
    canGiveReward = true;
}

void AdMob::HandleRewardedAdClosed() {
    AdsManager::Trace("rewarded", "closed");
    StartRoutine(RewardAfterClose());
    Write("HandleRewardedAdClosed event received");
}

engine::Routine AdMob::RewardAfterClose() {
    co_await engine::WaitForEndOfFrame{};
    if (canGiveReward) {
        Write("Give Reward And Load New Video");
        canGiveReward = false;
        RewardedVideoShown(true);
    }
    CreateAndLoadRewardedAd();
}

void AdMob::RewardedVideoShown(bool isShown) { StartRoutine(Deliver(isShown)); }

engine::Routine AdMob::Deliver(bool shown) {
    co_await engine::WaitForEndOfFrame{};
    // Taken out first: the callback may ask for the next video, whose callback must survive.
    std::function<void()> callback = std::exchange(currentRewardCallback, nullptr);
    if (shown && callback) {
        AdsManager::Trace("rewarded", "rewarded");
        callback();
    }
    RewardedAdCompleteEvent();
}

// --- turning advertising off ---

void AdMob::DisableAds() {
    Write("RemoveAds!");
    adsDisabled = true;
    StartRoutine(DisableAtEndOfFrame());
}

engine::Routine AdMob::DisableAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame{};
    HideBanner();
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
    if (interstitial) interstitial->Destroy();
    interstitial.reset();
}
