// The advert provider over the mediation SDK (engine::MaxSdk). Before its first frame it starts the
// SDK with `MaxSdkKey`; once the SDK has started it registers with the façade and keeps one
// interstitial, one rewarded video and one banner (bottom centre, shown as soon as it has loaded)
// loaded. While an interstitial is on screen the game is held (time stopped, sound silent) through the
// façade. Diagnostic lines go to the engine log only when `useLogging` is set.
//
// Waits: an interstitial or a rewarded video that fails to load is loaded again 3 seconds (game time)
// later, each further failure in a row doubling the wait (AdsManager::RetryWait); after a failure to
// show, and after it has been closed, the next one is loaded at once. Each impression the SDK reports
// (AdRevenuePaid) becomes one "ad_impression" analytics event. A
// banner that fails to load is hidden; the SDK itself loads it again.
//
// Rewards: a rewarded request keeps its callback only when a video is ready and shown; the callback
// runs inside the SDK's reward event, once, and is dropped when the video ends or fails to show.
// OnRewardedAdComplete is raised once per video shown, when it closes, whether it was watched to the
// end or closed early.
//
// The SDK's events may come on any thread, late, twice, out of order or not at all: they are brought
// onto the main thread (AdEventQueue). Each show is named apart (its placement, "interstitial-N" or
// "rewarded-N"), and the SDK's events carry the name of the show they belong to: only the events of
// the show in progress are answered, any other is ignored (one "stale" trace record). A reward
// reported up to the façade's lateRewardGrace after its video closed still pays that video's request.
// A show is over when the game's window gets its focus back from the advert's view, whatever the
// events say; an interstitial or video that neither ends nor ever takes the screen is given up after
// the façade's timeout; an SDK that started without saying so is noticed after 5 seconds.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/platform/MaxSdk.h"
#include "services/ads/AdEventQueue.h"
#include "services/ads/IAds.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class AppLovinMediationManager final : public IAds {
public:
    static constexpr const char* kTypeName = "AppLovinMediationManager";

    AppLovinMediationManager();
    std::string TypeName() const override { return kTypeName; }

    // --- settings of the scene (the identifiers are the operator's; each is replaced by the façade's
    // when its part is set up) ---
    std::string MaxSdkKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string BannerAdUnitId;

    // --- state ---
    bool isBannerShowing = false;
    bool adsDisabled = false;
    bool useLogging = false;  // copied from the façade at registration
    std::function<void()> currentRewardCallback;

    // The provider created last; nullptr once it is gone.
    static AppLovinMediationManager* Instance();

    // --- IAds ---
    void InitAds() override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowInterstitial() override;
    void ShowRewarded(std::function<void()> rewardCallback) override;
    void DisableAds() override;
    bool IsRewardedAvailable() override;

    // Hides the banner when shown, else shows it, whatever adsDisabled says.
    void ToggleBannerVisibility();
    // Load the next advert of the unit; also delayed calls by these names.
    void LoadInterstitial();
    void LoadRewardedAd();

    // True between a shown interstitial and its end (closed or failed to show).
    bool interstitialShowing() const { return interstitialShowing_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

private:
    void OnSdkInitialized();
    void StartSdk();
    // The player's consent and the façade's child-directed setting, given to the SDK when they change.
    void ApplyConsent(engine::MaxSdk& sdk);
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();

    void OnInterstitialLoaded(const engine::MaxAdInfo& info);
    void OnInterstitialLoadFailed(const std::string& adUnit, int code);
    void OnInterstitialDisplayFailed(const engine::MaxAdInfo& info, int code);
    void OnInterstitialHidden(const engine::MaxAdInfo& info);
    void EndInterstitial();
    // Whether the event belongs to the interstitial show in progress; else a stale record.
    bool CurrentInterstitial(const engine::MaxAdInfo& info, std::string_view event) const;

    void OnRewardedAdLoaded(const engine::MaxAdInfo& info);
    void OnRewardedAdLoadFailed(const std::string& adUnit, int code);
    void OnRewardedAdDisplayFailed(const engine::MaxAdInfo& info, int code);
    void OnRewardedAdDisplayed(const engine::MaxAdInfo& info);
    void OnRewardedAdClicked(const engine::MaxAdInfo& info);
    void OnRewardedAdHidden(const engine::MaxAdInfo& info);
    void OnRewardedAdReceivedReward(const engine::MaxAdInfo& info);
    bool CurrentRewarded(const engine::MaxAdInfo& info, std::string_view event) const;
    void OnAdRevenuePaid(const engine::MaxAdInfo& info);

    void OnBannerLoaded(const std::string& adUnit);
    void OnBannerLoadFailed(const std::string& adUnit, int code);

    engine::Routine DisableAdsRoutine();
    void Say(std::string_view line) const;
    double Now() const;
    // `viewGone`: the advert's view went without its end event.
    void EndRewarded(bool timedOut, bool viewGone = false);
    template <typename... Args, typename Event, typename F>
    void Listen(engine::MaxSdk& sdk, Event& event, F handler);

    AdEventQueue events_;
    std::vector<std::function<void()>> unsubscribe_;  // from the SDK the handlers were added to
    engine::MaxSdk* subscribedSdk_ = nullptr;
    bool registered_ = false;
    bool waitingForConsent_ = false;  // started before the player answered: the SDK starts once they have
    bool consentApplied_ = false;
    bool consentGiven_ = false;
    bool childApplied_ = false;
    double startedAt_ = -1;             // when the SDK was asked to start; < 0: not asked
    // Seconds of real time a show has waited with the game's window in front (no advert on it).
    double interstitialUncovered_ = 0;
    double rewardedUncovered_ = 0;
    bool interstitialCovered_ = false;  // the advert took the focus since its show
    bool rewardedCovered_ = false;
    unsigned showSerial_ = 0;
    int interstitialFailures_ = 0;  // failed loads in a row
    int rewardedFailures_ = 0;
    std::vector<std::string> paidAdverts_;  // format/advert id of the impressions reported
    std::string interstitialShow_;  // the name of the show in progress (or of the last one)
    std::string rewardedShow_;
    // Requests of videos closed before their reward came, by show, until their grace is over.
    struct LateReward {
        std::string show;
        std::function<void()> reward;
        double until = 0;
    };
    std::vector<LateReward> lateRewards_;

    bool interstitialShowing_ = false;
    bool rewardedShowing_ = false;
    bool bannerCreated_ = false;
    bool interstitialSubscribed_ = false;
    bool rewardedSubscribed_ = false;
    bool bannerSubscribed_ = false;
};
