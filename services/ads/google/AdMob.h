// The advert provider over Google Mobile Ads: starts the SDK with the façade's identifiers, keeps one
// banner, one interstitial and one rewarded video loaded, shows the banner as soon as it loads,
// retries failed loads after fixed waits, and turns the SDK's reward events into the façade's reward
// callback, delivered at the end of a frame. It reaches the SDK only through
// engine::GoogleMobileAds::Current(), so the platform's binding or a test's fake serve it alike.
//
// The SDK's events may come on any thread, late, twice, out of order or not at all: they are brought
// onto the main thread (AdEventQueue) and each is bound to the advert object that raised it, so an
// event of an advert already replaced changes nothing (one "stale" trace record). A shown video is
// followed until it is settled: its reward pays its own request once, also when reported after the
// close (within the façade's lateRewardGrace). A shown advert is taken as closed when the game's
// window gets its focus back from the advert's view, whatever its events say; one that neither
// closes nor ever takes the screen is taken as closed after the façade's timeout.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/platform/GoogleMobileAds.h"
#include "services/ads/AdEventQueue.h"
#include "services/ads/IAds.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The highest content rating asked of the network.
enum class AdsRating { NotRated = 0, G = 1, PG = 2, T = 3, MA = 4 };

// "G", "PG", "T", "MA"; "" for NotRated.
const char* AdsRatingName(AdsRating rating);

// AdMob: the provider component. One per scene; it registers with the façade once its SDK has started
// (in its Start). Every diagnostic line goes to the engine log only while `useLogging` is set.
class AdMob : public IAds {
public:
    static constexpr const char* kTypeName = "AdMob";

    // Android's configuration orientations and display rotations, and the results of
    // GetDeviceDefaultOrientation.
    static constexpr int ORIENTATION_UNDEFINED = 0;
    static constexpr int ORIENTATION_PORTRAIT = 1;
    static constexpr int ORIENTATION_LANDSCAPE = 2;
    static constexpr int ROTATION_0 = 0;
    static constexpr int ROTATION_90 = 1;
    static constexpr int ROTATION_180 = 2;
    static constexpr int ROTATION_270 = 3;
    static constexpr int PORTRAIT = 0;
    static constexpr int PORTRAIT_UPSIDEDOWN = 1;
    static constexpr int LANDSCAPE = 2;
    static constexpr int LANDSCAPE_LEFT = 3;

    // The display's current rotation (ROTATION_*) and the configuration's orientation
    // (ORIENTATION_*), as the device reports them.
    struct DisplayState {
        int rotation = ROTATION_0;
        int orientation = ORIENTATION_UNDEFINED;
    };
    using DisplayReader = std::function<DisplayState()>;

    AdMob();

    // --- settings of the scene ---
    float bannersCheckTime = 60;            // seconds (real time) before a failed banner is asked again
    bool isTesting = false;                 // copied from the façade at start
    bool reloadBannersIfNotLoaded = false;  // retry failed banner and rewarded loads, and load an
                                            // interstitial on a request that finds none
    AdsRating adsContentRating = AdsRating::NotRated;
    // On a phone-shaped device, an anchored adaptive banner as wide as the safe area in place of the
    // standard 320 x 50 one; asked for again whenever the screen changes its size.
    bool adaptiveBanner = false;
    std::string InterstitialAdUnitId;       // the identifiers; overwritten from the façade at start
    std::string RewardedAdUnitId;
    std::string BannerAdUnitId;
    std::string adMobAppID;
    // The developer's own test device (32 hexadecimal digits), added to every request while testing;
    // none when empty.
    std::string testDeviceId;
    // Google's published test units, used in place of the identifiers while testing.
    std::string testBannerAdUnitId = "ca-app-pub-3940256099942544/6300978111";
    std::string testInterstitialAdUnitId = "ca-app-pub-3940256099942544/1033173712";
    std::string testRewardedAdUnitId = "ca-app-pub-3940256099942544/5224354917";
    // Where the display's rotation and orientation come from; by default the screen's shape at
    // rotation 0 (the desktop's window is its natural orientation). The platform sets its own.
    DisplayReader displayReader;

    // --- state ---
    std::shared_ptr<engine::GmaBannerView> bannerView;
    std::shared_ptr<engine::GmaInterstitialAd> interstitial;
    std::shared_ptr<engine::GmaRewardedAd> rewardedAd;
    bool canGiveReward = false;     // the SDK reported an earned reward for the video now showing
    bool isBannerShowing = false;
    bool adsDisabled = false;
    bool useLogging = false;        // copied from the façade at start
    std::function<void()> currentRewardCallback;

    // --- class-level ---
    static AdMob* Instance();
    // Raised when a banner loads, and when one finds no fill; nothing in the game listens.
    static engine::Signal<>& OnAdsInitEvent();
    // Raised after every failed banner load.
    static engine::Signal<>& OnAdsNotInitEvent();

    // --- IAds ---
    void InitAds() override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowInterstitial() override;
    void ShowRewarded(std::function<void()> rewardCallback) override;
    void DisableAds() override;
    bool IsRewardedAvailable() override;

    // The banner's size in pixels; (0, 0) without a banner.
    std::pair<float, float> GetBannerSize() const;
    // Loads the current interstitial again with a fresh request.
    void LoadInterstitialBanner();
    void InitRewardBasedVideo() { CreateAndLoadRewardedAd(); }
    // Starts the delivery of a finished video: the callback (when shown) and OnRewardedAdComplete at
    // the end of the frame.
    void RewardedVideoShown(bool isShown);

    // PORTRAIT or LANDSCAPE: the device's natural orientation, from the display reader.
    int GetDeviceDefaultOrientation() const;
    // The request every load carries: the test devices while testing, the content rating extra, "npa"
    // "1" when the player declined personalised adverts, "tag_for_child_directed_treatment" "1" when
    // the façade says the adverts are for children.
    engine::GmaAdRequest createAdRequest() const;

    void RequestBanner();
    void RequestInterstitial();
    void CreateAndLoadRewardedAd();

    // Shown videos not settled yet (paid, failed, or closed without a reward past the grace).
    std::size_t videosInFlight() const { return views_.size(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

private:
    // One shown rewarded video, from its show until it is settled. The advert is kept so that its
    // late events still arrive.
    struct View {
        std::shared_ptr<engine::GmaRewardedAd> ad;
        int serial = 0;              // of the advert object
        unsigned request = 0;        // the request it was shown for
        std::function<void()> callback;
        double shownAt = 0;
        double closedAt = 0;
        bool opened = false;
        bool rewarded = false;
        bool closed = false;
        bool checked = false;        // the close's end-of-frame look for the reward has happened
        bool paying = false;         // its delivery has started
        bool covered = false;        // its view has had the game's focus
        double uncovered = 0;        // seconds shown with the game's window in front
    };

    void Write(std::string_view line) const;
    double Now() const;
    View* FindView(int serial);
    void SettleView(int serial, bool shown);

    void HandleAdLoaded(int serial);
    void HandleAdFailedToLoad(int serial, const engine::GmaAdError& error);
    void HandleInterstitialOpened(int serial);
    // The interstitial is on the screen (its opening heard, or its view took the game's focus): one
    // "shown" and one count per show, and the game held.
    void OpenInterstitial();
    void HandleInterstitialClosed(int serial);
    // The interstitial's show is over: `how` is "" (its close), "focus" (its view went) or "timed
    // out"; the next one loads.
    void CloseInterstitial(std::string_view how);
    void EndInterstitial();
    void HandleRewardedAdFailedToLoad(int serial, const engine::GmaAdError& error);
    void HandleRewardedAdOpening(int serial);
    // The video is on the screen (as for the interstitial): one "shown" per show.
    void OpenVideo(View& view);
    void HandleRewardedAdFailedToShow(int serial, const engine::GmaAdError& error);
    void HandleRewardedAdRewarded(int serial, const engine::GmaReward& reward);
    void HandleRewardedAdClosed(int serial);
    // The video's show is over: `how` is "" (its close), "focus" (its view went) or "timed out".
    void CloseVideo(int serial, std::string_view how);

    engine::Routine BannerRetry(float wait);
    engine::Routine RewardedRetry(float wait);
    // An impression of the advert object `serial` (once per object, however often it is reported).
    void HandlePaid(int serial, const char* format, const engine::GmaAdValue& value);
    engine::Routine RewardAfterClose(int serial);
    engine::Routine Deliver(int serial, bool shown);
    engine::Routine DisableAtEndOfFrame();

    AdEventQueue events_;
    bool holdingGame_ = false;  // an interstitial of ours holds the game
    bool interstitialShowing_ = false;
    bool interstitialOpened_ = false;   // its opening has been heard, or its view took the focus
    bool interstitialCovered_ = false;  // its view has had the game's focus
    double interstitialUncovered_ = 0;  // seconds shown with the game's window in front
    bool bannerRetryWaiting_ = false;
    bool waitingForConsent_ = false;
    std::pair<int, int> bannerScreen_{0, 0};  // the screen's size when the banner was last sized  // started before the player answered: InitAds once they have
    bool rewardedRetryWaiting_ = false;
    int nextSerial_ = 0;
    int bannerSerial_ = 0;
    int interstitialSerial_ = 0;
    int rewardedSerial_ = 0;
    int bannerFailures_ = 0;    // failed loads in a row
    int rewardedFailures_ = 0;
    double interstitialLoadedAt_ = 0;  // AdsManager::WallClock when the current one loaded
    double rewardedLoadedAt_ = 0;
    std::vector<int> paidSerials_;     // advert objects whose impression was reported
    unsigned request_ = 0;
    std::vector<View> views_;
};
