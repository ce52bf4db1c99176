// The advert façade: every advert request of the game goes through here, in front of the one
// registered provider (an IAds component). Until a provider registers, every request is dropped
// (only DisableAds waits for one). Interstitials have a cool-down of `timeBetweenIntBanner` seconds
// of game time after each request that passed; a rewarded callback runs only when the reward is
// earned, and at most once.
//
// Every request and outcome is written to the event trace as an "advert" record, one per thing that
// happened:
//   {"format": "interstitial"|"rewarded"|"banner", "what": ..., ...}
// with `what` one of "request" (with "instant" for interstitials), "ignored" (with "reason": "no
// provider", "cool-down"), "forwarded" (the façade's), "unavailable", "shown", "closed" (with "seen":
// "focus" when the advert's view went without its close event), "failed", "rewarded" (the
// providers', through Trace()), "timed out" (an advert that neither ended nor took the screen),
// "stale" (an event of a show already over, with "event" naming it; once per show and event),
// "released" (the façade gave back a hold no advert on the screen kept), and "paid" when a reward
// callback has run.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

class IAds;

// AdsManager: the façade's scene component (its settings) and its class-level operations.
class AdsManager final : public engine::Component {
public:
    static constexpr const char* kTypeName = "AdsManager";

    AdsManager();

    // --- settings of the scene ---
    bool useLogging = false;           // the façade's diagnostic lines; the providers copy it
    bool dntDestroyOnLoad = false;     // keep the façade across scene loads
    bool isTesting = false;            // the Google provider asks for test adverts
    bool useNormalBanner = true;       // not read by the game
    bool useInterstitialBanner = true; // not read by the game
    bool useRewardBasedVideo = false;  // not read by the game
    float timeBetweenIntBanner = 60;   // seconds of game time between two interstitials
    std::string bannerID;              // the operator's identifiers, handed to the provider
    std::string interstitialID;
    std::string rewardedID;
    std::string sdkKey;
    // Recovery from SDK events that never come (seconds of real time): a shown advert is taken as
    // over when the game's window gets its focus back; the timeouts are the last guard, for an
    // interstitial (`interstitialTimeout`) or rewarded video (`rewardedTimeout`) that neither ends nor
    // ever takes the screen, counted only while the game has the focus, so they never fire on an
    // advert on the screen; a reward reported up to `lateRewardGrace` after its video closed still
    // pays that video.
    static constexpr float kDefaultInterstitialTimeout = 30;
    static constexpr float kDefaultRewardedTimeout = 60;
    static constexpr float kDefaultLateRewardGrace = 5;
    float interstitialTimeout = kDefaultInterstitialTimeout;
    float rewardedTimeout = kDefaultRewardedTimeout;
    float lateRewardGrace = kDefaultLateRewardGrace;
    // Pacing beside the cool-down, for every interstitial request (instant ones too); 0 turns each off.
    // At most `maxInterstitialsPerSession` interstitials shown in one run of the application; none in
    // the first `noInterstitialAfterInstall` seconds (wall clock) after the first start (stored under
    // kFirstStartKey the first time the façade wakes with it set), nor in the first
    // `noInterstitialAtSessionStart` seconds (real time) of a run.
    int maxInterstitialsPerSession = 0;
    double noInterstitialAfterInstall = 0;
    float noInterstitialAtSessionStart = 0;
    // Failed loads are tried again after a wait that doubles with each failure in a row, from the
    // provider's own first wait up to `loadRetryCeiling` seconds, each wait scaled by a random factor
    // within ±`loadRetryJitter`; a load that succeeds starts the count again. An advert loaded more
    // than `advertLifetime` seconds ago (wall clock) is loaded afresh before it is shown.
    float loadRetryCeiling = 300;
    float loadRetryJitter = 0.2f;
    double advertLifetime = 3600;
    static constexpr const char* kFirstStartKey = "AdsFirstStart";
    // Whether the player is asked about personalised adverts before the first request (AdConsent);
    // while unanswered the providers start no SDK and make no request.
    bool askConsent = false;
    // The adverts are for children: every request asks for child-directed treatment.
    bool tagForChildDirectedTreatment = false;

    void SetKeys(std::string bannerID, std::string interstitialID, std::string rewardedID, std::string sdkKey);

    // --- class-level state ---
    // The registered façade component; nullptr when none.
    static AdsManager* Instance();
    // The registered provider; nullptr when none (or once it has been destroyed).
    static IAds* adsScript();
    // A provider has registered (and still exists).
    static bool isInit();
    // The interstitial cool-down has run out.
    static bool canShowInterstitial();

    // One-shot callback of the argument-less ShowRewarded(): raised and cleared after each completed
    // rewarded video.
    static std::function<void()>& OnRewardedVideoShown();
    // Raised when a provider registers; also holds a deferred DisableAds.
    static engine::Signal<>& OnAdsInitEvent();
    // Not raised by the façade; for the providers' listeners.
    static engine::Signal<>& OnAdsNotInitEvent();

    // --- operations ---
    // Called by a provider once its SDK has started.
    static void InitAds(IAds* newAdsScript);
    static void ShowBanner();
    static void HideBanner();
    // Asks for an interstitial; `instantShow` skips the cool-down and neither starts nor resets it.
    static void ShowInterstitial(bool instantShow);
    // The cool-down's end (a delayed call by the name "UpdateInterstitialAvailable").
    static void UpdateInterstitialAvailable();
    // Asks for a rewarded video; `rewardCallback` runs once, only when the reward is earned.
    static void ShowRewarded(std::function<void()> rewardCallback);
    // The same with OnRewardedVideoShown as the callback.
    static void ShowRewarded();
    static bool IsRewardedAvailable();
    // Whether a rewarded advert can be asked for at all: a provider has registered (or a test hook
    // stands in for one). Without one, the game shows no offer that pays after an advert.
    static bool CanOfferRewarded();
    // Turns banners and interstitials off; waits for a provider when none has registered.
    static void DisableAds();
    static void DelayedDisableAds();

    // --- for the providers ---
    // The scene's façade asks for consent and the player has not answered yet: no request may go out.
    static bool WaitsForConsent();
    // The registered façade's child-directed setting (false without one).
    static bool ChildDirected();
    // The wait before the `failures`-th load in a row is tried again, from the provider's `firstWait`
    // (see loadRetryCeiling).
    static float RetryWait(float firstWait, int failures);
    // Seconds since the epoch, from the installed clock (the system's by default; a headless run
    // installs its own, so that a seed replays it). An empty function gives the system's back.
    static double WallClock();
    static void SetWallClock(std::function<double()> clock);
    // Whether an advert loaded at `loadedAt` (WallClock seconds) is too old to be shown.
    static bool Expired(double loadedAt);
    // A provider's interstitial is on the screen: counted against the session's cap.
    static void CountInterstitialShown();
    static int interstitialsThisSession();
    // An advert's impression paid `revenue` dollars: an "ad_impression" analytics event with the
    // provider, the format and the revenue.
    static void ReportImpression(std::string_view provider, std::string_view format, double revenue);
    // While an interstitial is on screen the game is held: game time stops and the sound is silent.
    // Hold keeps the time scale and volume it found; Release gives them back, once per hold, so a
    // failure event that follows no show changes nothing. What ends a hold besides Release: the game's
    // window getting its focus back (the advert's view has gone, whatever its events say); no advert
    // taking the focus within kAppearGrace of real time (a show that failed without saying so); another
    // provider registering; the façade being destroyed (an advert gone with its scene reports no end).
    static constexpr double kAppearGrace = 0.5;
    static void HoldForInterstitial();
    static void ReleaseAfterInterstitial();
    static bool holdingForInterstitial();
    // The registered façade's recovery times (the defaults above without one).
    static float InterstitialTimeout();
    static float RewardedTimeout();
    static float LateRewardGrace();
    // An "advert" trace record: {"format": format, "what": what} plus `fill`'s fields.
    static void Trace(std::string_view format, std::string_view what,
                      const std::function<void(nlohmann::json&)>& fill = nullptr);
    // A provider ignoring an event of a show that is over (or was never made): a "stale" record with
    // the event's name, written once per format, show and event however often it comes.
    static void TraceStale(std::string_view format, std::string_view event, std::string_view show);
    // Writes a diagnostic line when the registered façade's useLogging is set.
    static void Log(std::string_view line);

    // --- tests ---
    // Receives each rewarded request's callback; running it is the reward being earned, dropping it
    // is an advert not shown or not completed.
    using RewardedHook = std::function<void(std::function<void()> rewardCallback)>;
    // Every later ShowRewarded, after its trace record, hands its callback to `hook` in place of the
    // provider (registered or not). An empty hook gives the requests back to the provider.
    static void SetRewardedHookForTests(RewardedHook hook);
    // Forgets the class-level state (registrations, cool-down, hold, deferred work, hook).
    static void ResetForTests();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

private:
    void UpdateInterstitialAvailableLocal();
    // The pacing rule that holds an interstitial back now ("session cap", "session start", "first
    // day"); nullptr when none does.
    const char* PacingHolds() const;
};
