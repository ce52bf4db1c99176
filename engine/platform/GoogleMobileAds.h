// The Google Mobile Ads SDK as the game sees it: starting the SDK, banner views, interstitials and
// rewarded videos with their events, and the request builder. The platform installs the real binding;
// on the desktop and in tests a stand-in serves the adverts from the simulated advert network
// (AdNetwork), so a provider written against this interface runs unchanged on both.
//
// Contract of every implementation:
// - The calls are made on the main thread only. Events may be raised on any thread, as a real SDK's
//   are (the stand-in: on the main thread inside the network's tick, or on the network's thread
//   under a fault mix, see AdNetwork), and may be lost, repeated, late or out of order; a listener
//   brings them onto the main thread itself and does little inside the raise.
// - An advert object belongs to whoever created it (a shared pointer). It may be destroyed and
//   released from inside one of its own event handlers: the implementation keeps itself alive until
//   the raise is over. A released advert raises no further events.
// - Events are multicast and thread-safe (engine::SyncSignal); a listener unsubscribes (or ignores
//   late events) itself.
#pragma once

#include "engine/core/Signal.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A banner size in density-independent pixels.
struct GmaAdSize {
    int width = 0;
    int height = 0;
    static GmaAdSize Banner() { return {320, 50}; }       // the standard phone banner
    static GmaAdSize Leaderboard() { return {728, 90}; }  // the tablet banner
    // A banner as wide as `widthDp` (the width it may take), its height following the width: 15 % of
    // it, from 50 to 90 dp.
    static GmaAdSize AnchoredAdaptive(int widthDp);
    bool operator==(const GmaAdSize&) const = default;
};

enum class GmaAdPosition { Top = 0, Bottom = 1 };

// Why a load or a show failed: the SDK's code and its message ("No fill" for a load the network had
// no advert for).
struct GmaAdError {
    int code = 0;
    std::string message;
};

// What an impression earned, as the network reports it: millionths of the currency.
struct GmaAdValue {
    long long valueMicros = 0;
    std::string currencyCode = "USD";
};

// What a rewarded video pays, as the network reports it.
struct GmaReward {
    std::string type;
    double amount = 0;
};

// A built request: the test devices and the network extras (key to value) it carries.
class GmaAdRequest {
public:
    const std::vector<std::string>& testDevices() const { return testDevices_; }
    const std::map<std::string, std::string>& extras() const { return extras_; }

private:
    friend class GmaAdRequestBuilder;
    std::vector<std::string> testDevices_;
    std::map<std::string, std::string> extras_;
};

class GmaAdRequestBuilder {
public:
    // The device name the SDK gives every emulator.
    static constexpr const char* kSimulatorDevice = "SIMULATOR";

    GmaAdRequestBuilder& AddTestDevice(std::string deviceId);
    GmaAdRequestBuilder& AddExtra(std::string key, std::string value);
    GmaAdRequest Build() const { return request_; }

private:
    GmaAdRequest request_;
};

// A banner view: created at a size and a position, hidden until shown once loaded.
class GmaBannerView {
public:
    virtual ~GmaBannerView() = default;

    SyncSignal<> OnAdLoaded;
    SyncSignal<const GmaAdError&> OnAdFailedToLoad;
    SyncSignal<> OnAdOpening;  // the person opened the advert's overlay
    SyncSignal<> OnAdClosed;   // the overlay closed
    SyncSignal<> OnAdLeavingApplication;
    SyncSignal<const GmaAdValue&> OnAdPaid;  // an impression of the banner

    virtual void LoadAd(const GmaAdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes the banner off the screen for good; no event follows.
    virtual void Destroy() = 0;
    // The size on the screen in pixels; 0 before the banner has loaded.
    virtual float GetWidthInPixels() const = 0;
    virtual float GetHeightInPixels() const = 0;
};

// A full-screen interstitial: load, then show once.
class GmaInterstitialAd {
public:
    virtual ~GmaInterstitialAd() = default;

    SyncSignal<> OnAdLoaded;
    SyncSignal<const GmaAdError&> OnAdFailedToLoad;
    SyncSignal<> OnAdOpening;
    SyncSignal<> OnAdClosed;
    SyncSignal<> OnAdLeavingApplication;
    SyncSignal<const GmaAdValue&> OnAdPaid;  // its impression

    virtual void LoadAd(const GmaAdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

// A rewarded video: load, then show once. OnUserEarnedReward comes when the video has been watched
// far enough, before OnAdClosed; a video closed earlier only closes.
class GmaRewardedAd {
public:
    virtual ~GmaRewardedAd() = default;

    SyncSignal<> OnAdLoaded;
    SyncSignal<const GmaAdError&> OnAdFailedToLoad;
    SyncSignal<> OnAdOpening;
    SyncSignal<const GmaAdError&> OnAdFailedToShow;
    SyncSignal<const GmaReward&> OnUserEarnedReward;
    SyncSignal<> OnAdClosed;
    SyncSignal<const GmaAdValue&> OnAdPaid;  // its impression

    virtual void LoadAd(const GmaAdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

// GoogleMobileAds: the SDK. Install() replaces it (the platform's binding, a test's fake); until then
// the stand-in over AdNetwork serves.
class GoogleMobileAds {
public:
    virtual ~GoogleMobileAds() = default;

    // Starts the SDK for the application identifier.
    virtual void Initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<GmaBannerView> CreateBannerView(const std::string& adUnitId, GmaAdSize size,
                                                            GmaAdPosition position) = 0;
    virtual std::shared_ptr<GmaInterstitialAd> CreateInterstitialAd(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<GmaRewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;

    static GoogleMobileAds& Current();
    // Installs `sdk` (nullptr: a fresh stand-in) and returns the one it replaces.
    static std::unique_ptr<GoogleMobileAds> Install(std::unique_ptr<GoogleMobileAds> sdk);
};

// SimulatedGoogleMobileAds: the desktop and headless stand-in. Each advert loads and shows through the
// current engine's AdNetwork (without an engine, a load fails with code 0 "Internal error"); a
// watched rewarded video pays `rewardAmount` of `rewardType`. Banners are measured in pixels at
// `pixelsPerDp`; 0 takes the screen as 360 dp wide, as the window draws them.
class SimulatedGoogleMobileAds : public GoogleMobileAds {
public:
    std::string rewardType = "Reward";
    double rewardAmount = 1;
    float pixelsPerDp = 0.0f;

    void Initialize(const std::string& appId) override;
    std::shared_ptr<GmaBannerView> CreateBannerView(const std::string& adUnitId, GmaAdSize size,
                                                    GmaAdPosition position) override;
    std::shared_ptr<GmaInterstitialAd> CreateInterstitialAd(const std::string& adUnitId) override;
    std::shared_ptr<GmaRewardedAd> CreateRewardedAd(const std::string& adUnitId) override;

    bool initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

}  // namespace engine
