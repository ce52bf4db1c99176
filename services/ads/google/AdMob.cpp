/*
 * Runs banners, interstitials and rewarded videos over the Google Mobile Ads SDK as the façade's
 * provider. Start, or Update once consent is answered, enters InitAds, which copies the façade's
 * settings, requests the first adverts and then registers. SDK events are subscribed through
 * events_, which Update drains, and adverts get serials from one counter, so a late event of a
 * replaced advert can be recognised. An interstitial is followed by a few flags, a rewarded video
 * by a View in views_ that lives until its reward is delivered or given up. A show whose close
 * event is missing is ended by the window's focus coming back or by a timeout.
 */
#include "services/ads/google/AdMob.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "services/ads/AdConsent.h"
#include "services/ads/AdsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

// A function-local static, built on first use. Awake overwrites it, so the component that woke
// last is the one Instance() gives.
engine::Ref<AdMob>& InstanceRef() {
    static engine::Ref<AdMob> instance;
    return instance;
}

// The network's answer to a load it had no advert for.
constexpr std::string_view kNoFill = "No fill";

}  // namespace

// NotRated has no rating to send; createAdRequest leaves the extra out for it instead of sending
// an empty one.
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

// Registers these methods under string names; renaming one of them means looking at its string and
// at whatever uses it.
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

void AdMob::Start() {
    // Nothing goes out before the player has answered the consent window.
    if (AdsManager::WaitsForConsent()) {
        // Update polls the consent from here on and runs InitAds itself, because Start is not
        // coming back to it.
        waitingForConsent_ = true;
        Write("AdMob waits for the player's consent");
        return;
    }
    InitAds();
}

void AdMob::Update() {
    if (waitingForConsent_) {
        // Returning here also skips the drain, the banner check and the timeouts below; no advert
        // has been requested yet, so there is nothing to follow.
        if (AdsManager::WaitsForConsent()) return;
        waitingForConsent_ = false;
        InitAds();
    }
    // Drained ahead of the timeout checks, so a close that has already arrived ends its show as a
    // normal close and not as "timed out".
    events_.Drain();
    // The screen changed its shape (a rotation, a resized window): an adaptive banner is asked for
    // again at the new width, so it never keeps a size that covers what the game shows above it.
    const std::pair<int, int> screen{engine::Screen::width(), engine::Screen::height()};
    if (screen != bannerScreen_) {
        // A stored width of 0 means no screen has been recorded yet: that first pass only notes
        // the size, since the banner was already requested for it. Going from 1080x1920 to
        // 1920x1080 later does request a new one.
        const bool resized = bannerScreen_.first != 0;
        bannerScreen_ = screen;
        if (resized && adaptiveBanner && bannerView && !adsDisabled) RequestBanner();
    }
    const double now = Now();
    // The last guard, for a show that neither closed nor ever took the screen: only time with the
    // game's window in front counts, so an advert on the screen is never given up.
    const bool front = engine().focused();
    // Unscaled time, because an interstitial's hold stops game time and a scaled delta would then
    // add nothing to the counters.
    const double dt = engine().time().unscaledDeltaTime;
    if (interstitialShowing_ && front) interstitialUncovered_ += dt;
    // The 1e-6 absorbs rounding in the summed frame times: with a timeout of 30, a sum of
    // 29.9999999 already counts as reached.
    if (interstitialShowing_ && interstitialUncovered_ + 1e-6 >= AdsManager::InterstitialTimeout()) {
        Write("Interstitial: no close came; taken as closed");
        CloseInterstitial("timed out");
    }
    // Videos whose close never came, and early closes whose late reward did not come either.
    std::vector<int> timedOut, forgotten;
    // Only serials are gathered here and acted on after the loop, since erasing from views_ inside
    // it would invalidate the iteration. A view that is already paying is skipped: Deliver is
    // about to remove it.
    for (View& v : views_) {
        if (v.paying) continue;
        if (!v.closed && front) v.uncovered += dt;
        if (!v.closed && v.uncovered + 1e-6 >= AdsManager::RewardedTimeout()) timedOut.push_back(v.serial);
        // `checked` is required so that the grace runs from the end-of-frame look in
        // RewardAfterClose, which sets closedAt anew. With a grace of 5, a view checked at 100.0
        // is given up at 105.0.
        if (v.closed && v.checked && now - v.closedAt + 1e-6 >= AdsManager::LateRewardGrace()) forgotten.push_back(v.serial);
    }
    for (int serial : timedOut) {
        Write("Rewarded ad: no close came; taken as closed");
        CloseVideo(serial, "timed out");
    }
    // Drops the view together with its callback, unrun. A reward arriving after this finds no view
    // and is traced as stale.
    for (int serial : forgotten) std::erase_if(views_, [serial](const View& v) { return v.serial == serial; });
}

// Losing the focus counts as the advert opening, and getting it back as the advert closing, but
// only for a show that was covered in between. A show that never took the focus is left to its
// events or to the timeout in Update.
void AdMob::OnApplicationFocus(bool focused) {
    if (!focused) {
        // The advert's view has taken the screen: it is shown, heard of its opening or not.
        interstitialCovered_ = interstitialCovered_ || interstitialShowing_;
        // Goes through the same method as the opening event, so whichever comes second finds the
        // show already opened and is not counted again.
        if (interstitialShowing_) OpenInterstitial();
        for (View& v : views_)
            if (!v.closed) {
                v.covered = true;
                OpenVideo(v);
            }
        return;
    }
    // An advert's view has gone: its show is over, whatever its events say (a late reward within the
    // grace still pays its video; other late events are stale).
    if (interstitialShowing_ && interstitialCovered_) {
        Write("Interstitial: its view has gone; taken as closed");
        CloseInterstitial("focus");
    }
    // Collected first and closed afterwards, so that this loop does not depend on what CloseVideo
    // and the routine it starts do with views_.
    std::vector<int> gone;
    for (const View& v : views_)
        if (!v.closed && v.covered) gone.push_back(v.serial);
    for (int serial : gone) {
        Write("Rewarded ad: its view has gone; taken as closed");
        CloseVideo(serial, "focus");
    }
}

void AdMob::OnDestroy() {
    // Closed before the adverts are destroyed, since their subscriptions go through events_ and
    // the handlers work on members that are being torn down here.
    events_.Close();
    // Gives the game back when the component goes while its interstitial is up. Clearing the flag
    // keeps it to one release for each hold.
    if (holdingGame_) {
        holdingGame_ = false;
        AdsManager::ReleaseAfterInterstitial();
    }
    if (bannerView) bannerView->Destroy();
    if (interstitial) interstitial->Destroy();
    bannerView.reset();
    interstitial.reset();
    rewardedAd.reset();
    views_.clear();
}

void AdMob::Write(std::string_view line) const {
    if (useLogging) engine::Log::Info("{}", line);
}

// Real time since the start, unaffected by the hold's stopped game time; 0 when no engine is
// running.
double AdMob::Now() const {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->time().unscaledTime : 0.0;
}

// The pointer goes into the views_ vector: adding or erasing a view invalidates it, so callers
// keep the serial across a co_await and look the view up again.
AdMob::View* AdMob::FindView(int serial) {
    for (View& v : views_)
        if (v.serial == serial) return &v;
    return nullptr;
}

// --- start ---

void AdMob::InitAds() {
    // Copied before the requests below, which already need the unit identifiers and the test flag.
    // Without a façade the component's own values stand.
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
    // Registration comes after the first requests, so a request the façade forwards from now on
    // meets adverts that are already being loaded.
    AdsManager::InitAds(this);
    Write("AdMob SDK Initialized");
}

// Built afresh for each load, so that a setting changed in between is carried by the next request.
engine::GmaAdRequest AdMob::createAdRequest() const {
    engine::GmaAdRequestBuilder builder;
    if (isTesting) {
        builder.AddTestDevice(engine::GmaAdRequestBuilder::kSimulatorDevice);
        if (!testDeviceId.empty()) builder.AddTestDevice(testDeviceId);
    }
    if (adsContentRating != AdsRating::NotRated) builder.AddExtra("max_ad_content_rating", AdsRatingName(adsContentRating));
    // The player's answer, read for every request: it may change in the settings.
    if (AdConsent::Current() == AdConsent::Answer::NonPersonalised) builder.AddExtra("npa", "1");
    if (AdsManager::ChildDirected()) builder.AddExtra("tag_for_child_directed_treatment", "1");
    return builder.Build();
}

// Finds the device's natural orientation, not the current one, by undoing the rotation. A phone
// turned by 90 degrees that now reads landscape is PORTRAIT; a tablet reading landscape at
// rotation 0 is LANDSCAPE, and so is one reading portrait at 90.
int AdMob::GetDeviceDefaultOrientation() const {
    DisplayState display;
    if (displayReader) {
        display = displayReader();
    } else {
        // With no reader the screen's shape decides, beside the rotation a fresh DisplayState
        // holds. A square screen counts as portrait, as the comparison is strict.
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
    // The old banner goes first. Its showing flag must be cleared with it, or ShowBanner would
    // take the new banner for one already on the screen and return at once.
    if (bannerView) {
        bannerView->Destroy();
        isBannerShowing = false;
    }
    engine::GmaAdSize size =
        GetDeviceDefaultOrientation() == LANDSCAPE ? engine::GmaAdSize::Leaderboard() : engine::GmaAdSize::Banner();
    if (adaptiveBanner && GetDeviceDefaultOrientation() != LANDSCAPE) {
        // As wide as the safe area may hold, in the dp the screen is measured in (360 across).
        const float dp = static_cast<float>(std::max(1, engine::Screen::width())) / 360.0f;
        // On a screen 1080 pixels wide dp is 3, so a safe area of 1000 pixels gives 333.3, rounded
        // to a banner 333 wide. The max(1, ...) above keeps a width of 0 from making the divisor
        // zero.
        size = engine::GmaAdSize::AnchoredAdaptive(static_cast<int>(std::lround(engine::Screen::safeArea().width / dp)));
    }
    bannerView = engine::GoogleMobileAds::Current().CreateBannerView(adUnit, size, engine::GmaAdPosition::Bottom);
    if (!bannerView) return;
    // The new serial turns the previous banner's late load and failure events away. The lambdas
    // capture it by value, so each keeps the number of its own banner.
    const int serial = bannerSerial_ = ++nextSerial_;
    bannerView->OnAdLoaded.Subscribe(events_.On<>([this, serial] { HandleAdLoaded(serial); }));
    bannerView->OnAdFailedToLoad.Subscribe(events_.On<const engine::GmaAdError&>(
        [this, serial](const engine::GmaAdError& e) { HandleAdFailedToLoad(serial, e); }));
    bannerView->OnAdOpening.Subscribe(events_.On<>([this] { Write("HandleAdOpened event received"); }));
    bannerView->OnAdPaid.Subscribe(events_.On<const engine::GmaAdValue&>(
        [this, serial](const engine::GmaAdValue& v) { HandlePaid(serial, "banner", v); }));
    bannerView->OnAdClosed.Subscribe(events_.On<>([this] { Write("HandleAdClosed event received"); }));
    bannerView->OnAdLeavingApplication.Subscribe(events_.On<>([this] { Write("HandleAdLeftApplication event received"); }));
    bannerView->LoadAd(createAdRequest());
}

void AdMob::ShowBanner() {
    // Can be called repeatedly: a banner already up is neither shown nor traced again.
    // HandleAdLoaded calls this too, so a loaded banner appears without being asked for.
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

// Reports one payment per serial, however often the SDK repeats it; serials are shared by the
// three formats, so a banner and a video cannot collide. The list keeps the latest 64, the 65th
// pushing out the oldest. The value comes in millionths: 12500 becomes 0.0125.
void AdMob::HandlePaid(int serial, const char* format, const engine::GmaAdValue& value) {
    if (std::find(paidSerials_.begin(), paidSerials_.end(), serial) != paidSerials_.end()) return;
    paidSerials_.push_back(serial);
    if (paidSerials_.size() > 64) paidSerials_.erase(paidSerials_.begin());
    AdsManager::ReportImpression("admob", format, static_cast<double>(value.valueMicros) / 1e6);
}

void AdMob::HandleAdLoaded(int serial) {
    if (serial != bannerSerial_) return;  // a banner already replaced
    Write("HandleAdLoaded event received.");
    // Success ends the row of failures, so the next failure passes 1 to RetryWait again.
    bannerFailures_ = 0;
    // A load may finish after DisableAds was called but before the end of the frame, when the
    // banner is destroyed; it must not appear then.
    if (adsDisabled) {
        HideBanner();
    } else {
        ShowBanner();
    }
    OnAdsInitEvent().Raise();
}

void AdMob::HandleAdFailedToLoad(int serial, const engine::GmaAdError& error) {
    if (serial != bannerSerial_) return;
    Write(fmt::format("HandleFailedToReceiveAd event received with message: {}", error.message));
    HideBanner();
    // One retry at a time, however often the failure is reported.
    if (reloadBannersIfNotLoaded && !adsDisabled && !bannerRetryWaiting_) {
        bannerRetryWaiting_ = true;
        // The count is raised before it is passed: the first failure in a row sends 1, the second
        // 2.
        StartRoutine(BannerRetry(AdsManager::RetryWait(bannersCheckTime, ++bannerFailures_)));
    }
    // "No fill" still means that the network answered, so listeners to the init event hear it. The
    // not-init event below follows for this failure as for the others.
    if (error.message == kNoFill) OnAdsInitEvent().Raise();
    OnAdsNotInitEvent().Raise();
}

engine::Routine AdMob::BannerRetry(float wait) {
    co_await engine::WaitForSecondsRealtime{wait};
    // Cleared before the new request, so that a failure of that request can start the next wait.
    // The wait itself is in real time and goes on while the game is held.
    bannerRetryWaiting_ = false;
    // Advertising may have been turned off during the wait.
    if (adsDisabled) co_return;
    Write("Try To Load Normal Banner...");
    RequestBanner();
}

// --- interstitial ---

void AdMob::RequestInterstitial() {
    const std::string& adUnit = isTesting ? testInterstitialAdUnitId : InterstitialAdUnitId;
    if (interstitial) interstitial->Destroy();
    interstitialShowing_ = false;
    interstitial = engine::GoogleMobileAds::Current().CreateInterstitialAd(adUnit);
    if (!interstitial) return;
    const int serial = interstitialSerial_ = ++nextSerial_;
    // A provisional time, so that the advert does not carry its predecessor's age; the load event
    // sets the real one.
    interstitialLoadedAt_ = AdsManager::WallClock();
    interstitial->OnAdLoaded.Subscribe(events_.On<>([this, serial] {
        Write("HandleInterstitialLoaded event received.");
        if (serial == interstitialSerial_) interstitialLoadedAt_ = AdsManager::WallClock();
    }));
    interstitial->OnAdPaid.Subscribe(events_.On<const engine::GmaAdValue&>(
        [this, serial](const engine::GmaAdValue& v) { HandlePaid(serial, "interstitial", v); }));
    interstitial->OnAdFailedToLoad.Subscribe(events_.On<const engine::GmaAdError&>([this](const engine::GmaAdError& e) {
        Write(fmt::format("HandleInterstitialFailedToLoad event received with message: {}", e.message));
    }));
    interstitial->OnAdOpening.Subscribe(events_.On<>([this, serial] { HandleInterstitialOpened(serial); }));
    interstitial->OnAdClosed.Subscribe(events_.On<>([this, serial] { HandleInterstitialClosed(serial); }));
    interstitial->OnAdLeavingApplication.Subscribe(
        events_.On<>([this] { Write("HandleInterstitialLeftApplication event received"); }));
    interstitial->LoadAd(createAdRequest());
}

// Loads again on the existing object, which keeps its serial and subscriptions;
// RequestInterstitial is the one that makes a new object.
void AdMob::LoadInterstitialBanner() {
    if (interstitial) interstitial->LoadAd(createAdRequest());
}

void AdMob::ShowInterstitial() {
    // One show per loaded interstitial: the one on screen is neither asked again nor replaced.
    if (interstitialShowing_) {
        Write("Interstitial is not ready yet.");
        AdsManager::Trace("interstitial", "unavailable");
        return;
    }
    if (interstitial && interstitial->IsLoaded() && !adsDisabled && AdsManager::Expired(interstitialLoadedAt_)) {
        // Loaded too long ago: adverts expire, so a fresh one is loaded for the next request.
        Write("Interstitial expired; loading a fresh one");
        AdsManager::Trace("interstitial", "unavailable", [](nlohmann::json& j) { j["reason"] = "expired"; });
        RequestInterstitial();
        return;
    }
    if (interstitial && interstitial->IsLoaded() && !adsDisabled) {
        // All four are set before Show(), since the opening, the focus change and the timeout read
        // them; values left from the previous show would suppress the trace or end this one early.
        interstitialShowing_ = true;
        interstitialOpened_ = false;
        interstitialCovered_ = false;
        interstitialUncovered_ = 0;
        interstitial->Show();
        return;
    }
    Write("Interstitial is not ready yet.");
    AdsManager::Trace("interstitial", "unavailable");
    // The new load serves a later request: this call shows nothing even if the load is quick.
    if (reloadBannersIfNotLoaded && !adsDisabled) {
        Write("Try To Load Interstitial Banner...");
        RequestInterstitial();
    }
}

void AdMob::HandleInterstitialOpened(int serial) {
    // Only the interstitial being shown holds the game: an opening reported after its close (or for
    // one already replaced) does not, and one reported again writes nothing more.
    if (serial != interstitialSerial_ || !interstitialShowing_) {
        AdsManager::TraceStale("interstitial", "opening", fmt::format("interstitial-{}", serial));
        return;
    }
    Write("HandleInterstitialOpened event received");
    OpenInterstitial();
}

// Reached from the opening event and from the loss of focus. interstitialOpened_ keeps the trace
// and the session count to one per show, and holdingGame_ keeps the hold to one.
void AdMob::OpenInterstitial() {
    if (!interstitialOpened_) {
        interstitialOpened_ = true;
        AdsManager::Trace("interstitial", "shown");
        AdsManager::CountInterstitialShown();
    }
    if (!holdingGame_) {
        holdingGame_ = true;
        AdsManager::HoldForInterstitial();
    }
}

void AdMob::HandleInterstitialClosed(int serial) {
    // A close of a replaced interstitial, or a second close of this one, changes nothing.
    if (serial != interstitialSerial_ || (!interstitialShowing_ && !holdingGame_)) {
        AdsManager::TraceStale("interstitial", "closed", fmt::format("interstitial-{}", serial));
        return;
    }
    CloseInterstitial("");
    Write("HandleInterstitialClosed event received");
}

// `how` is empty for the SDK's own close event, "focus" when the view went without one, and "timed
// out" for the guard in Update. RequestInterstitial gives the next advert a new serial, so a close
// event arriving afterwards for this one is stale.
void AdMob::CloseInterstitial(std::string_view how) {
    if (how == "timed out") {
        AdsManager::Trace("interstitial", "timed out");
    } else {
        AdsManager::Trace("interstitial", "closed", [how](nlohmann::json& j) {
            if (!how.empty()) j["seen"] = how;
        });
    }
    EndInterstitial();
    // The next one starts loading at once, unless interstitials have been turned off.
    if (!adsDisabled) RequestInterstitial();
}

// Releases only a hold this component took; a second call changes nothing, which lets the closing
// and the turning off both use it.
void AdMob::EndInterstitial() {
    interstitialShowing_ = false;
    if (holdingGame_) {
        holdingGame_ = false;
        AdsManager::ReleaseAfterInterstitial();
    }
}

// --- rewarded video ---

void AdMob::CreateAndLoadRewardedAd() {
    const std::string& adUnit = isTesting ? testRewardedAdUnitId : RewardedAdUnitId;
    rewardedAd = engine::GoogleMobileAds::Current().CreateRewardedAd(adUnit);
    if (rewardedAd) {
        const int serial = rewardedSerial_ = ++nextSerial_;
        rewardedLoadedAt_ = AdsManager::WallClock();
        rewardedAd->OnAdLoaded.Subscribe(events_.On<>([this, serial] {
            Write("HandleRewardedAdLoaded event received");
            if (serial != rewardedSerial_) return;
            rewardedLoadedAt_ = AdsManager::WallClock();
            rewardedFailures_ = 0;
        }));
        rewardedAd->OnAdPaid.Subscribe(events_.On<const engine::GmaAdValue&>(
            [this, serial](const engine::GmaAdValue& v) { HandlePaid(serial, "rewarded", v); }));
        rewardedAd->OnAdFailedToLoad.Subscribe(events_.On<const engine::GmaAdError&>(
            [this, serial](const engine::GmaAdError& e) { HandleRewardedAdFailedToLoad(serial, e); }));
        rewardedAd->OnAdOpening.Subscribe(events_.On<>([this, serial] { HandleRewardedAdOpening(serial); }));
        rewardedAd->OnAdFailedToShow.Subscribe(events_.On<const engine::GmaAdError&>(
            [this, serial](const engine::GmaAdError& e) { HandleRewardedAdFailedToShow(serial, e); }));
        rewardedAd->OnUserEarnedReward.Subscribe(events_.On<const engine::GmaReward&>(
            [this, serial](const engine::GmaReward& r) { HandleRewardedAdRewarded(serial, r); }));
        rewardedAd->OnAdClosed.Subscribe(events_.On<>([this, serial] { HandleRewardedAdClosed(serial); }));
        rewardedAd->LoadAd(createAdRequest());
    }
    Write("TryToLoadNewRewardedVideo");
}

void AdMob::ShowRewarded(std::function<void()> rewardCallback) {
    // Set and numbered even when no video is ready. The number lets Deliver tell whether a newer
    // request has since replaced this callback.
    currentRewardCallback = std::move(rewardCallback);
    ++request_;
    if (IsRewardedAvailable()) {
        // The video is followed from here: its events pay this request, and only this one.
        View view;
        // The view holds the advert itself, because rewardedAd may be replaced while this video is
        // still followed. It is stored before Show(), so that an event of the show finds it.
        view.ad = rewardedAd;
        view.serial = rewardedSerial_;
        view.request = request_;
        view.callback = currentRewardCallback;
        view.shownAt = Now();
        views_.push_back(std::move(view));
        rewardedAd->Show();
    } else {
        Write("AdMob Rewarded ad is not ready yet");
        AdsManager::Trace("rewarded", "unavailable");
    }
}

bool AdMob::IsRewardedAvailable() {
    // A video that already has a view has been shown and is not offered a second time, even if the
    // SDK still calls it loaded.
    if (!rewardedAd || !rewardedAd->IsLoaded() || FindView(rewardedSerial_)) return false;
    // Asking is not free of effects: finding an expired video replaces it and answers false until
    // the new one has loaded.
    if (AdsManager::Expired(rewardedLoadedAt_)) {
        // Loaded too long ago: adverts expire, so a fresh one is loaded and offered once it is in.
        Write("Rewarded ad expired; loading a fresh one");
        CreateAndLoadRewardedAd();
        return false;
    }
    return true;
}

void AdMob::HandleRewardedAdFailedToLoad(int serial, const engine::GmaAdError& error) {
    Write(fmt::format("HandleRewardedAdFailedToLoad event received with message: {}", error.message));
    // One wait at a time, and only for the newest advert. adsDisabled is not looked at, since
    // rewarded videos go on working after DisableAds.
    if (serial != rewardedSerial_ || !reloadBannersIfNotLoaded || rewardedRetryWaiting_) return;
    rewardedRetryWaiting_ = true;
    StartRoutine(RewardedRetry(AdsManager::RetryWait(5.0f, ++rewardedFailures_)));
}

engine::Routine AdMob::RewardedRetry(float wait) {
    co_await engine::WaitForSecondsRealtime{wait};
    rewardedRetryWaiting_ = false;
    CreateAndLoadRewardedAd();
}

void AdMob::HandleRewardedAdOpening(int serial) {
    View* view = FindView(serial);
    if (!view || view->closed) {
        AdsManager::TraceStale("rewarded", "opening", fmt::format("rewarded-{}", serial));
        return;
    }
    Write("HandleRewardedAdOpening event received");
    OpenVideo(*view);
}

void AdMob::OpenVideo(View& view) {
    if (view.opened) return;
    view.opened = true;
    AdsManager::Trace("rewarded", "shown");
}

void AdMob::HandleRewardedAdFailedToShow(int serial, const engine::GmaAdError& error) {
    View* view = FindView(serial);
    if (!view || view->closed || view->paying) {
        AdsManager::TraceStale("rewarded", "failed", fmt::format("rewarded-{}", serial));
        return;
    }
    Write(fmt::format("HandleRewardedAdFailedToShow event received with message: {}", error.message));
    AdsManager::Trace("rewarded", "failed");
    // Marked closed and checked, so that neither the focus nor the timeout closes it again.
    // SettleView(false) then leaves the callback unrun but still raises OnRewardedAdComplete.
    view->closed = true;
    view->checked = true;
    SettleView(serial, false);
    // A video that could not be shown is spent: without a new one no rewarded video would ever be
    // offered again.
    if (serial == rewardedSerial_) CreateAndLoadRewardedAd();
}

// The reward may come on either side of the close. Before it, or in the same frame, it is only
// noted, and RewardAfterClose pays. With a grace of 5 seconds, one coming 2 seconds after the
// check pays from here; at 7 seconds the view is gone and it is stale.
void AdMob::HandleRewardedAdRewarded(int serial, const engine::GmaReward& reward) {
    View* view = FindView(serial);
    if (!view || view->paying) {  // not shown, failed, settled
        AdsManager::TraceStale("rewarded", "reward", fmt::format("rewarded-{}", serial));
        return;
    }
    if (view->rewarded) return;  // reported again
    Write(fmt::format("HandleRewardedAdRewarded event received for {} {}", reward.amount, reward.type));
    view->rewarded = true;
    canGiveReward = true;
    // Reported after the close had been looked at: it pays now.
    if (view->closed && view->checked) {
        Write("Give Reward And Load New Video");
        SettleView(serial, true);
    }
}

void AdMob::HandleRewardedAdClosed(int serial) {
    View* view = FindView(serial);
    if (!view || view->closed) {
        AdsManager::TraceStale("rewarded", "closed", fmt::format("rewarded-{}", serial));
        return;
    }
    CloseVideo(serial, "");
    Write("HandleRewardedAdClosed event received");
}

void AdMob::CloseVideo(int serial, std::string_view how) {
    View* view = FindView(serial);
    // The first close wins, whichever way it was noticed, so that RewardAfterClose is started once
    // per video.
    if (!view || view->closed) return;
    view->closed = true;
    view->closedAt = Now();
    if (how == "timed out") {
        AdsManager::Trace("rewarded", "timed out");
    } else {
        AdsManager::Trace("rewarded", "closed", [how](nlohmann::json& j) {
            if (!how.empty()) j["seen"] = how;
        });
    }
    StartRoutine(RewardAfterClose(serial));
}

engine::Routine AdMob::RewardAfterClose(int serial) {
    // Waits out the frame because the SDK may report the reward after the close; a reward handled
    // in the same frame is then still seen below.
    co_await engine::WaitForEndOfFrame{};
    if (View* view = FindView(serial)) {
        view->checked = true;
        view->closedAt = Now();
        if (view->rewarded) {
            Write("Give Reward And Load New Video");
            SettleView(serial, true);
        }
    }
    // Only when this video is still the newest: a retry may have made another already, which a new
    // request would throw away.
    if (serial == rewardedSerial_) CreateAndLoadRewardedAd();
}

// Settles the video shown last without waiting for its events; with none followed it does nothing.
void AdMob::RewardedVideoShown(bool isShown) {
    if (!views_.empty()) SettleView(views_.back().serial, isShown);
}

void AdMob::SettleView(int serial, bool shown) {
    View* view = FindView(serial);
    // `paying` is what keeps a reward to one payment: a second settlement returns here, and the
    // reward handler treats a paying view as over.
    if (!view || view->paying) return;
    view->paying = true;
    if (shown) canGiveReward = false;
    StartRoutine(Deliver(serial, shown));
}

engine::Routine AdMob::Deliver(int serial, bool shown) {
    co_await engine::WaitForEndOfFrame{};
    View* view = FindView(serial);
    if (!view) co_return;
    // Taken out first: the callback may ask for the next video, whose callback must survive.
    std::function<void()> callback = std::move(view->callback);
    // If request 8 came while the video of request 7 was being settled, currentRewardCallback
    // belongs to 8 and stays.
    if (request_ == view->request) currentRewardCallback = nullptr;
    // `view` dangles from here on; the lines below use only the callback moved out of it.
    std::erase_if(views_, [serial](const View& v) { return v.serial == serial; });
    if (shown && callback) {
        AdsManager::Trace("rewarded", "rewarded");
        callback();
    }
    // Raised after the callback, and for a video that failed to show as well, so a listener cannot
    // take it for a reward.
    RewardedAdCompleteEvent();
}

// --- turning advertising off ---

void AdMob::DisableAds() {
    Write("RemoveAds!");
    // Set at once, so that no banner or interstitial is shown or reloaded in the rest of this
    // frame; the objects themselves go at its end. The rewarded advert is left alone.
    adsDisabled = true;
    StartRoutine(DisableAtEndOfFrame());
}

engine::Routine AdMob::DisableAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame{};
    // Hidden while the view still exists, which also clears isBannerShowing.
    HideBanner();
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
    if (interstitial) interstitial->Destroy();
    interstitial.reset();
    EndInterstitial();  // a destroyed interstitial reports no close
}
