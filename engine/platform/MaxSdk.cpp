/*
 * Plays the part of a mediation SDK by turning loads and shows into AdNetwork requests and the
 * network's callbacks into SDK events. A full-screen unit's network id moves from loading to
 * loaded to showing, and 0 in a slot means no advert there. Events leave through Send, except a
 * show that cannot start, which fails inside the call; work that must wait for the current call to
 * return is queued with Later. Tick runs that queue and sets now_, the clock behind the start,
 * advert expiry and banner retries. Loading needs a key, then InitializeSdk, then a tick that
 * completes the start.
 */
#include "engine/platform/MaxSdk.h"

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>

#include <utility>

namespace engine {

namespace {

// A function-local static is built on first use, so Current and Install work whatever the order in
// which other statics are initialised.
std::unique_ptr<MaxSdk>& Installed() {
    static std::unique_ptr<MaxSdk> sdk;
    return sdk;
}

// Slack in seconds for comparing summed floating-point times: a deadline of 0.5 is met at
// 0.4999995, not one frame later through rounding.
constexpr double kTimeTolerance = 1e-6;

}  // namespace

MaxSdk* MaxSdk::Current() {
    if (Installed()) return Installed().get();
    Engine* e = Engine::Current();
    return e ? &e->GetOrAddSystem<SimulatedMaxSdk>() : nullptr;
}

std::unique_ptr<MaxSdk> MaxSdk::Install(std::unique_ptr<MaxSdk> sdk) {
    // Ownership of the previous SDK passes to the caller, which destroys it by ignoring the
    // result.
    return std::exchange(Installed(), std::move(sdk));
}

// --- start ---

void SimulatedMaxSdk::SetSdkKey(const std::string& sdkKey) { sdkKey_ = sdkKey; }

void SimulatedMaxSdk::InitializeSdk() {
    if (sdkKey_.empty()) {
        Log::Warning("Advert SDK: no SDK key set; the SDK does not start");
        return;
    }
    if (initialized_) {  // started already: a later listener hears it again
        Later([this] { Send([this] { SdkInitialized.Raise(); }); });
        return;
    }
    // A repeated call during the start must not push initAt_ further away.
    if (initializing_) return;
    initializing_ = true;
    // Counted from the last tick's time: with now_ at 2.0 and the default latency of 0.5, the
    // first tick at 2.5 or later completes the start.
    initAt_ = now_ + settings.initLatency;
}

// --- full-screen adverts ---

void SimulatedMaxSdk::LoadFullScreen(AdFormat format, const std::string& adUnit) {
    auto& failedSignal = format == AdFormat::Interstitial ? InterstitialLoadFailed : RewardedAdLoadFailed;
    if (!initialized_) {
        // Queued so the failure is not raised inside the load call. Capturing the signal by
        // reference holds because it is a member of the same object as the queue.
        Later([this, &failedSignal, adUnit] { Send([&failedSignal, adUnit] { failedSignal.Raise(adUnit, kErrorNotInitialized); }); });
        return;
    }
    AdNetwork* network = AdNetwork::Current();
    FullScreenUnit& unit = UnitsOf(format)[adUnit];
    if (!network || unit.loadingId != 0 || unit.loadedId != 0) return;  // one advert a unit at a time
    // The unit is looked up again by name when the answer arrives, so the callback holds no
    // reference into the map.
    unit.loadingId = network->Load(format, adUnit, [this, format, adUnit](const AdLoadResult& result) {
        FullScreenUnit& u = UnitsOf(format)[adUnit];
        // The id moves out of the loading slot before any event goes out, so a listener that loads
        // again from a failure event is not turned away as still loading.
        const int id = u.loadingId;
        u.loadingId = 0;
        if (result.filled) {
            u.loadedId = id;
            // Expiry is measured from here; Tick drops the advert once settings.advertLifetime has
            // passed.
            u.loadedAt = now_;
            auto& loaded = format == AdFormat::Interstitial ? InterstitialLoaded : RewardedAdLoaded;
            Send([&loaded, info = Info(format, adUnit, id, "")] { loaded.Raise(info); });
        } else {
            DropLater(id);
            auto& failed = format == AdFormat::Interstitial ? InterstitialLoadFailed : RewardedAdLoadFailed;
            Send([&failed, adUnit, code = result.code] { failed.Raise(adUnit, code); });
        }
    });
}

MaxAdInfo SimulatedMaxSdk::Info(AdFormat format, const std::string& adUnit, int networkId, std::string placement) {
    MaxAdInfo info;
    info.adUnit = adUnit;
    // Network id 7 gives "sim-7"; id 0, used when a show finds nothing ready, gives an empty
    // identifier.
    info.adId = networkId != 0 ? "sim-" + std::to_string(networkId) : "";
    info.placement = std::move(placement);
    info.format = format == AdFormat::Interstitial ? "INTER" : format == AdFormat::Rewarded ? "REWARDED" : "BANNER";
    info.networkName = "Simulated";
    return info;
}

void SimulatedMaxSdk::ShowFullScreen(AdFormat format, const std::string& adUnit, const std::string& placement) {
    const bool interstitial = format == AdFormat::Interstitial;
    auto& displayFailed = interstitial ? InterstitialDisplayFailed : RewardedAdDisplayFailed;
    AdNetwork* network = AdNetwork::Current();
    auto found = UnitsOf(format).find(adUnit);
    // A filled slot alone is not enough: the network must also still hold the advert as loaded.
    // This failure is raised directly, before ShowFullScreen returns, and leaves the unit as it
    // was.
    if (!network || found == UnitsOf(format).end() || found->second.loadedId == 0 || !network->IsLoaded(found->second.loadedId)) {
        displayFailed.Raise(Info(format, adUnit, 0, placement), kErrorNotReady);
        return;
    }
    FullScreenUnit& unit = found->second;
    // An advert is spent by one show. Emptying the slot here makes the ready check answer false at
    // once and lets the next advert load while this one is on screen.
    const int id = std::exchange(unit.loadedId, 0);
    unit.showingId = id;
    unit.placement = placement;
    // The callbacks copy this info, so their events keep this show's placement even after a later
    // show overwrites the unit's.
    const MaxAdInfo info = Info(format, adUnit, id, placement);
    // Ends the showing of `id`: the unit is free for the next load, the network's advert is dropped
    // after the callback that ended it has returned.
    auto finish = [this, format, adUnit, id] {
        FullScreenUnit& u = UnitsOf(format)[adUnit];
        // Only the first ending of this show counts: a second closed or failed callback, or one
        // arriving after another show took the unit, gets false and raises nothing.
        if (u.showingId != id) return false;
        u.showingId = 0;
        DropLater(id);
        return true;
    };
    AdShowCallbacks callbacks;
    if (!interstitial) {
        callbacks.opened = [this, info] { Send([this, info] { RewardedAdDisplayed.Raise(info); }); };
        callbacks.rewarded = [this, format, adUnit, id, info] {
            // A reward counts only while this very advert is showing, so one reported after the
            // close is ignored. The flag tells the network's delivery that this event is the
            // reward.
            if (UnitsOf(format)[adUnit].showingId == id) Send([this, info] { RewardedAdReceivedReward.Raise(info); }, true);
        };
    }
    callbacks.paid = [this, info](double revenue) {
        MaxAdInfo paid = info;
        paid.revenue = revenue;
        Send([this, paid] { AdRevenuePaid.Raise(paid); });
    };
    callbacks.closed = [this, interstitial, info, finish] {
        if (!finish()) return;
        auto& hidden = interstitial ? InterstitialHidden : RewardedAdHidden;
        Send([&hidden, info] { hidden.Raise(info); });
    };
    callbacks.failed = [this, &displayFailed, info, finish](int code, const std::string&) {
        if (!finish()) return;
        Send([&displayFailed, info, code] { displayFailed.Raise(info, code); });
    };
    // If the failed callback already ran inside Show, finish has cleared showingId and queued the
    // event; checking the id keeps the same failure from being announced twice.
    if (!network->Show(id, std::move(callbacks)) && UnitsOf(format)[adUnit].showingId == id) {
        UnitsOf(format)[adUnit].showingId = 0;
        displayFailed.Raise(info, kErrorNotReady);
    }
}

void SimulatedMaxSdk::LoadInterstitial(const std::string& adUnit) { LoadFullScreen(AdFormat::Interstitial, adUnit); }

bool SimulatedMaxSdk::IsInterstitialReady(const std::string& adUnit) const {
    auto found = interstitials_.find(adUnit);
    return found != interstitials_.end() && found->second.loadedId != 0;
}

void SimulatedMaxSdk::ShowInterstitial(const std::string& adUnit, const std::string& placement) {
    ShowFullScreen(AdFormat::Interstitial, adUnit, placement);
}

void SimulatedMaxSdk::LoadRewardedAd(const std::string& adUnit) { LoadFullScreen(AdFormat::Rewarded, adUnit); }

bool SimulatedMaxSdk::IsRewardedAdReady(const std::string& adUnit) const {
    auto found = rewarded_.find(adUnit);
    return found != rewarded_.end() && found->second.loadedId != 0;
}

void SimulatedMaxSdk::ShowRewardedAd(const std::string& adUnit, const std::string& placement) {
    ShowFullScreen(AdFormat::Rewarded, adUnit, placement);
}

void SimulatedMaxSdk::ClickRewardedAd(const std::string& adUnit) {
    auto found = rewarded_.find(adUnit);
    // A click needs a video on screen; the event carries the placement stored by its show.
    if (found == rewarded_.end() || found->second.showingId == 0) return;
    Send([this, info = Info(AdFormat::Rewarded, adUnit, found->second.showingId, found->second.placement)] {
        RewardedAdClicked.Raise(info);
    });
}

// --- banners ---

void SimulatedMaxSdk::CreateBanner(const std::string& adUnit, MaxBannerPosition position) {
    // A second create for the same unit changes nothing, and the first position stays.
    if (banners_.contains(adUnit)) return;
    BannerUnit& unit = banners_[adUnit];
    unit.view.position = position;
    LoadBanner(adUnit);
}

void SimulatedMaxSdk::LoadBanner(const std::string& adUnit) {
    auto found = banners_.find(adUnit);
    if (found == banners_.end()) return;
    BannerUnit& unit = found->second;
    // Cleared first, because Tick would otherwise start this load again on every frame once the
    // retry time had passed.
    unit.retryAt = -1;
    if (!initialized_) {
        // A banner created before the start recovers by itself: failing at time 2 with the default
        // 10 seconds, it is tried again at 12.
        unit.retryAt = now_ + settings.bannerRetrySeconds;
        Later([this, adUnit] { Send([this, adUnit] { BannerLoadFailed.Raise(adUnit, kErrorNotInitialized); }); });
        return;
    }
    AdNetwork* network = AdNetwork::Current();
    if (!network || unit.loadingId != 0) return;
    unit.loadingId = network->Load(AdFormat::Banner, adUnit, [this, adUnit](const AdLoadResult& result) {
        auto b = banners_.find(adUnit);
        if (b == banners_.end()) return;  // destroyed meanwhile
        BannerUnit& u = b->second;
        const int id = std::exchange(u.loadingId, 0);
        if (result.filled) {
            u.view.loaded = true;
            u.view.networkId = id;
            // Honours a ShowBanner made while the advert was still loading.
            if (u.wantShown) PresentBanner(u, adUnit);
            Send([this, adUnit] { BannerLoaded.Raise(adUnit); });
        } else {
            DropLater(id);
            u.retryAt = now_ + settings.bannerRetrySeconds;
            Send([this, adUnit, code = result.code] { BannerLoadFailed.Raise(adUnit, code); });
        }
    }, BannerSize());
}

Vec2 SimulatedMaxSdk::BannerSize() const {
    if (settings.bannerSize.x > 0 && settings.bannerSize.y > 0) return settings.bannerSize;
    // Pixels per dp. A screen 1080 pixels wide gives 3, so a full-width safe area is 360 dp and
    // the banner 360 by 54. A safe area of 900 pixels gives 300 dp, whose 45 is raised to the
    // minimum height of 50.
    const float dp = static_cast<float>(std::max(1, Screen::width())) / 360.0f;
    const float width = std::max(1.0f, std::round(Screen::safeArea().width / dp));
    return {width, std::clamp(std::round(width * 0.15f), 50.0f, 90.0f)};
}

void SimulatedMaxSdk::PresentBanner(BannerUnit& unit, const std::string& adUnit) {
    // Callable both on a show request and on load completion: whichever comes second presents the
    // banner, and one already shown is not shown twice.
    if (!unit.view.loaded || unit.view.shown) return;
    if (AdNetwork* network = AdNetwork::Current()) {
        AdShowCallbacks callbacks;
        callbacks.paid = [this, info = Info(AdFormat::Banner, adUnit, unit.view.networkId, "")](double revenue) {
            MaxAdInfo paid = info;
            paid.revenue = revenue;
            Send([this, paid] { AdRevenuePaid.Raise(paid); });
        };
        unit.view.shown = network->Show(unit.view.networkId, std::move(callbacks));
    }
}

void SimulatedMaxSdk::SetBannerBackgroundColor(const std::string& adUnit, Color color) {
    auto found = banners_.find(adUnit);
    if (found != banners_.end()) found->second.view.background = color;
}

void SimulatedMaxSdk::ShowBanner(const std::string& adUnit) {
    auto found = banners_.find(adUnit);
    if (found == banners_.end()) return;
    found->second.wantShown = true;
    PresentBanner(found->second, adUnit);
}

void SimulatedMaxSdk::HideBanner(const std::string& adUnit) {
    auto found = banners_.find(adUnit);
    if (found == banners_.end()) return;
    BannerUnit& unit = found->second;
    // Withdrawn even when nothing is on screen, so a banner still loading does not appear when its
    // load completes.
    unit.wantShown = false;
    if (!unit.view.shown) return;
    unit.view.shown = false;
    if (AdNetwork* network = AdNetwork::Current()) network->Hide(unit.view.networkId);
}

void SimulatedMaxSdk::DestroyBanner(const std::string& adUnit) {
    auto found = banners_.find(adUnit);
    if (found == banners_.end()) return;
    // Copied before the erase, which ends the life of the record.
    const int id = found->second.view.networkId;
    banners_.erase(found);
    if (id == 0) return;
    if (AdNetwork* network = AdNetwork::Current()) network->Destroy(id);
}

const SimulatedMaxSdk::BannerView* SimulatedMaxSdk::Banner(const std::string& adUnit) const {
    auto found = banners_.find(adUnit);
    // The pointer stays valid while other banners come and go, as map nodes do not move, but dies
    // with DestroyBanner for this unit.
    return found == banners_.end() ? nullptr : &found->second.view;
}

// Revoked before the members go, since wrapped events refer to this object's signals.
SimulatedMaxSdk::~SimulatedMaxSdk() { guard_.Revoke(); }

void SimulatedMaxSdk::Send(std::function<void()> raise, bool rewarded) {
    // Wrapped before delivery because the network may run the event later or on its own thread,
    // when this object may be gone.
    std::function<void()> event = guard_.Wrap(std::move(raise));
    if (AdNetwork* network = AdNetwork::Current()) {
        network->Deliver(std::move(event), rewarded);
    } else {
        event();
    }
}

void SimulatedMaxSdk::DropLater(int networkId) {
    // Captures only the id and finds the network when it runs, so a network that has gone by then
    // is simply skipped.
    Later([networkId] {
        if (AdNetwork* n = AdNetwork::Current()) n->Destroy(networkId);
    });
}

// --- the tick ---

void SimulatedMaxSdk::Tick(FramePhase phase, const Time& time) {
    if (phase != FramePhase::FrameStart) return;
    // Set before the queue runs, so loads and retries started from it are timed from this frame.
    now_ = time.unscaledTime;
    // Events may queue more work; that runs at the next tick.
    std::vector<std::function<void()>> due = std::exchange(later_, {});
    for (auto& event : due) event();
    if (initializing_ && now_ + kTimeTolerance >= initAt_) {
        initializing_ = false;
        initialized_ = true;
        Send([this] { SdkInitialized.Raise(); });
    }
    // Ready adverts expire: one too old is dropped and its unit loads afresh.
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        // Names are gathered first and handled after the walk, as dropping and reloading changes
        // the units and can raise events.
        std::vector<std::string> stale;
        for (auto& [adUnit, unit] : UnitsOf(format))
            if (unit.loadedId != 0 && now_ - unit.loadedAt + kTimeTolerance >= settings.advertLifetime) stale.push_back(adUnit);
        for (const std::string& adUnit : stale) {
            FullScreenUnit& unit = UnitsOf(format)[adUnit];
            if (AdNetwork* network = AdNetwork::Current()) network->Destroy(unit.loadedId);
            // Must be cleared before the reload, because LoadFullScreen returns early for a unit
            // that still has a ready advert.
            unit.loadedId = 0;
            LoadFullScreen(format, adUnit);
        }
    }
    std::vector<std::string> retries;
    for (const auto& [adUnit, unit] : banners_)
        if (unit.retryAt >= 0 && now_ + kTimeTolerance >= unit.retryAt) retries.push_back(adUnit);
    // LoadBanner looks the name up again, so a banner destroyed by a listener during an earlier
    // retry is passed over.
    for (const std::string& adUnit : retries) LoadBanner(adUnit);
    // What this tick sent on the network's thread has been raised before the frame's updates.
    if (Engine* e = Engine::Current())
        if (AdNetwork* network = e->FindSystem<AdNetwork>()) network->WaitForThread();
}

}  // namespace engine
