// A mediation advert SDK's interface: start it with its SDK key, then load, check and show
// interstitials and rewarded videos by ad unit, and create, show and hide a banner. Every answer comes
// back later as an event, carrying the ad unit (a load's failure, a banner's events) or the advert's
// info (MaxAdInfo: its ad unit, its own identifier, and the placement named when its show was asked
// for), and, for failures, an integer error code; only a show that cannot start (nothing ready) fails
// at once, inside the call. The calls are made on the main thread; the events may be raised on any
// thread (thread-safe engine::SyncSignal), and may be lost, repeated, late or out of order, as a
// real SDK's are: a listener brings them onto the main thread itself.
//
// A platform binding installs its implementation with MaxSdk::Install; otherwise (desktop, headless,
// tests) the current engine's SimulatedMaxSdk stands in, loading and showing through the simulated
// advert network (AdNetwork), so the same seed and settings replay the same adverts.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/platform/AdNetwork.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Where a banner is placed on the screen.
enum class MaxBannerPosition { TopCenter = 0, BottomCenter = 1 };

// What an event of one advert says about it. `placement` is the name the application gave the show
// (ShowInterstitial, ShowRewardedAd), echoed by every event of that show, so an application that
// names each show apart can tell a late event of an earlier show from one of the show in progress;
// the events of a load carry "". `revenue` is what a paid impression earned (AdRevenuePaid), in
// dollars.
struct MaxAdInfo {
    std::string adUnit;
    std::string adId;         // the network's identifier of this advert (one per load)
    std::string placement;
    std::string format;       // "INTER", "REWARDED", "BANNER"
    std::string networkName;
    double revenue = 0;
};

// MaxSdk: the abstract SDK. Its calls: main thread only.
class MaxSdk {
public:
    // Error codes of the events. Load failures carry the network's own codes (3 no fill, 2 network
    // error); these are the SDK's.
    static constexpr int kErrorNotReady = -1;       // show of an ad unit with nothing loaded
    static constexpr int kErrorNotInitialized = -2; // load or show before the SDK has started

    virtual ~MaxSdk() = default;

    // --- start ---
    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    // Starts the SDK with the key set before; SdkInitialized follows once it has started.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;
    // The player's consent to personalised adverts, and whether the user is a child; set before the
    // start and whenever they change, and applied to every later request.
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;

    // --- interstitials ---
    virtual void LoadInterstitial(const std::string& adUnit) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnit) const = 0;
    // Shows the ready interstitial; every event of this show carries `placement`.
    virtual void ShowInterstitial(const std::string& adUnit, const std::string& placement) = 0;

    // --- rewarded videos ---
    virtual void LoadRewardedAd(const std::string& adUnit) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnit) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnit, const std::string& placement) = 0;

    // --- banners ---
    // Creates the banner of `adUnit` (hidden) and starts loading it; the SDK reloads it by itself
    // after a failed load.
    virtual void CreateBanner(const std::string& adUnit, MaxBannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnit, Color color) = 0;
    // Shows the banner (once it has loaded, when asked before).
    virtual void ShowBanner(const std::string& adUnit) = 0;
    virtual void HideBanner(const std::string& adUnit) = 0;
    virtual void DestroyBanner(const std::string& adUnit) = 0;

    // --- events ---
    SyncSignal<> SdkInitialized;

    SyncSignal<const MaxAdInfo&> InterstitialLoaded;
    SyncSignal<const std::string&, int> InterstitialLoadFailed;         // ad unit, error code
    SyncSignal<const MaxAdInfo&, int> InterstitialDisplayFailed;        // the advert, error code
    SyncSignal<const MaxAdInfo&> InterstitialHidden;

    SyncSignal<const MaxAdInfo&> RewardedAdLoaded;
    SyncSignal<const std::string&, int> RewardedAdLoadFailed;
    SyncSignal<const MaxAdInfo&, int> RewardedAdDisplayFailed;
    SyncSignal<const MaxAdInfo&> RewardedAdDisplayed;
    SyncSignal<const MaxAdInfo&> RewardedAdClicked;
    SyncSignal<const MaxAdInfo&> RewardedAdHidden;
    SyncSignal<const MaxAdInfo&> RewardedAdReceivedReward;  // before RewardedAdHidden of a watched video

    SyncSignal<const std::string&> BannerLoaded;
    SyncSignal<const std::string&, int> BannerLoadFailed;

    // An impression of any format: the advert's info with its revenue.
    SyncSignal<const MaxAdInfo&> AdRevenuePaid;

    // The installed SDK, else the current engine's SimulatedMaxSdk (added if missing); nullptr with
    // neither an installed SDK nor an engine.
    static MaxSdk* Current();
    // Installs `sdk` (nullptr: back to the engine's stand-in) and returns the one it replaces.
    static std::unique_ptr<MaxSdk> Install(std::unique_ptr<MaxSdk> sdk);
};

struct SimulatedMaxSdkSettings {
    double initLatency = 0.5;         // seconds (unscaled) from InitializeSdk to SdkInitialized
    double bannerRetrySeconds = 10.0; // a banner that failed to load is loaded again after this
    // A banner is as wide as the safe area (in dp, the screen being 360 dp wide), its height 15 % of
    // its width from 50 to 90 dp; a size set here (both above 0) is used instead.
    Vec2 bannerSize{0, 0};
    // A ready advert older than this (seconds, unscaled) is dropped and loaded again, as adverts expire.
    double advertLifetime = 3600.0;
};

// SimulatedMaxSdk: the stand-in, an engine system over the engine's AdNetwork. Times are unscaled
// (an advert on screen goes on while the engine's time scale is 0). Without an SDK key it does not
// start (one warning), so nothing loads.
class SimulatedMaxSdk final : public MaxSdk, public EngineSystem {
public:
    SimulatedMaxSdkSettings settings;

    SimulatedMaxSdk() = default;
    ~SimulatedMaxSdk() override;
    SimulatedMaxSdk(const SimulatedMaxSdk&) = delete;
    SimulatedMaxSdk& operator=(const SimulatedMaxSdk&) = delete;

    void SetSdkKey(const std::string& sdkKey) override;
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized_; }
    void SetHasUserConsent(bool consent) override { hasUserConsent_ = consent; }
    void SetIsAgeRestrictedUser(bool restricted) override { ageRestricted_ = restricted; }
    bool hasUserConsent() const { return hasUserConsent_; }
    bool ageRestricted() const { return ageRestricted_; }

    void LoadInterstitial(const std::string& adUnit) override;
    bool IsInterstitialReady(const std::string& adUnit) const override;
    void ShowInterstitial(const std::string& adUnit, const std::string& placement) override;

    void LoadRewardedAd(const std::string& adUnit) override;
    bool IsRewardedAdReady(const std::string& adUnit) const override;
    void ShowRewardedAd(const std::string& adUnit, const std::string& placement) override;

    void CreateBanner(const std::string& adUnit, MaxBannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnit, Color color) override;
    void ShowBanner(const std::string& adUnit) override;
    void HideBanner(const std::string& adUnit) override;
    void DestroyBanner(const std::string& adUnit) override;

    // A person taps the rewarded video on screen (the frontend): RewardedAdClicked.
    void ClickRewardedAd(const std::string& adUnit);

    // What the frontend needs to place and draw a banner: its position and background colour.
    struct BannerView {
        MaxBannerPosition position = MaxBannerPosition::BottomCenter;
        Color background{0, 0, 0, 0};
        bool loaded = false;
        bool shown = false;
        int networkId = 0;  // the AdNetwork advert; 0 while none has loaded
    };
    const BannerView* Banner(const std::string& adUnit) const;

    void Tick(FramePhase phase, const Time& time) override;

private:
    // One full-screen ad unit: the advert loaded (network id) or being loaded.
    struct FullScreenUnit {
        int loadingId = 0;
        int loadedId = 0;
        int showingId = 0;
        std::string placement;  // of the show in progress
        double loadedAt = 0;    // unscaled time the ready advert loaded
    };
    struct BannerUnit {
        BannerView view;
        int loadingId = 0;
        bool wantShown = false;
        double retryAt = -1;  // unscaled time of the next load after a failure; < 0: none
    };

    void LoadFullScreen(AdFormat format, const std::string& adUnit);
    void ShowFullScreen(AdFormat format, const std::string& adUnit, const std::string& placement);
    static MaxAdInfo Info(AdFormat format, const std::string& adUnit, int networkId, std::string placement);
    void LoadBanner(const std::string& adUnit);
    void PresentBanner(BannerUnit& unit, const std::string& adUnit);
    Vec2 BannerSize() const;
    std::map<std::string, FullScreenUnit>& UnitsOf(AdFormat format) {
        return format == AdFormat::Interstitial ? interstitials_ : rewarded_;
    }

    void Later(std::function<void()> event) { later_.push_back(std::move(event)); }
    // Raises an event for the application through the network's fault mix (at once without one).
    void Send(std::function<void()> raise, bool rewarded = false);
    // A spent advert of the network (failed to load, closed, failed to show) is dropped at the next
    // tick, after the network's callback that spent it has returned.
    void DropLater(int networkId);

    std::vector<std::function<void()>> later_;  // events and clean-up for the next tick
    std::string sdkKey_;
    bool initialized_ = false;
    bool initializing_ = false;
    bool hasUserConsent_ = false;
    bool ageRestricted_ = false;
    double initAt_ = 0;
    double now_ = 0;  // unscaled time, as of the last tick
    std::map<std::string, FullScreenUnit> interstitials_;
    std::map<std::string, FullScreenUnit> rewarded_;
    std::map<std::string, BannerUnit> banners_;
    AdCallbackGuard guard_;  // events on the network's thread stop here once the SDK goes
};

}  // namespace engine
