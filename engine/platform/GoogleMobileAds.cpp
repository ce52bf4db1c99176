/*
 * Serves banners, interstitials and rewarded videos from the advert network of the current engine.
 * An advert loads and shows through its NetworkSlot, and the network answers through callbacks
 * that hold a weak pointer. RaiseOn turns that pointer into a live advert, and SendEvent hands the
 * resulting event, wrapped by the advert's guard, back to the network for delivery to the
 * listeners. The SDK object itself is one process-wide slot, filled on first use or by Install.
 */
#include "engine/platform/GoogleMobileAds.h"

#include "engine/core/Engine.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

// A width of 360 gives 54 high; 320 gives 48, raised to 50; 728 gives 109, cut to 90. Zero or a
// negative width counts as 1, so the size is never empty.
GmaAdSize GmaAdSize::AnchoredAdaptive(int widthDp) {
    const int width = std::max(1, widthDp);
    return {width, std::clamp(static_cast<int>(std::lround(width * 0.15)), 50, 90)};
}

GmaAdRequestBuilder& GmaAdRequestBuilder::AddTestDevice(std::string deviceId) {
    request_.testDevices_.push_back(std::move(deviceId));
    return *this;
}

// A key added twice keeps its last value, while AddTestDevice keeps duplicates.
GmaAdRequestBuilder& GmaAdRequestBuilder::AddExtra(std::string key, std::string value) {
    request_.extras_[std::move(key)] = std::move(value);
    return *this;
}

namespace {

// The static lives inside the function so that it exists before its first use, even when that
// comes from another static's initialisation.
std::unique_ptr<GoogleMobileAds>& Installed() {
    static std::unique_ptr<GoogleMobileAds> sdk;
    return sdk;
}

// One advert's place on the network of the engine that loaded it. The network belongs to that engine,
// so it is reached only while the same engine is current.
class NetworkSlot {
public:
    ~NetworkSlot() { Release(); }

    // The stored engine pointer is compared and never dereferenced, so it may outlive its engine.
    // Once that engine is no longer current this gives null, and the slot's other calls do nothing
    // or return false.
    AdNetwork* Network() const {
        Engine* current = Engine::Current();
        return current && current == engine_ ? current->FindSystem<AdNetwork>() : nullptr;
    }

    // Drops the advert held so far and starts a new load; false without an engine.
    bool Load(AdFormat format, const std::string& adUnit, std::function<void(const AdLoadResult&)> done,
              Vec2 bannerSize = {0, 0}) {
        // Must run before engine_ changes, since Release needs the old engine and the old id
        // together. With advert 7 loaded on one engine and another now current, changing engine_
        // first would ask the new engine to destroy its own advert 7.
        Release();
        engine_ = Engine::Current();
        AdNetwork* network = AdNetwork::Current();
        if (!network) {
            engine_ = nullptr;
            return false;
        }
        id_ = network->Load(format, adUnit, std::move(done), bannerSize);
        return true;
    }

    bool IsLoaded() const {
        AdNetwork* network = Network();
        // An id of 0 means that the slot holds no advert.
        return network && id_ != 0 && network->IsLoaded(id_);
    }

    bool Show(AdShowCallbacks callbacks) {
        AdNetwork* network = Network();
        return network && id_ != 0 && network->Show(id_, std::move(callbacks));
    }

    void Hide() {
        if (AdNetwork* network = Network(); network && id_ != 0) network->Hide(id_);
    }

    // The id is forgotten even when the network can't be reached, so a second call does nothing.
    void Release() {
        if (AdNetwork* network = Network(); network && id_ != 0) network->Destroy(id_);
        id_ = 0;
        engine_ = nullptr;
    }

private:
    Engine* engine_ = nullptr;
    int id_ = 0;
};

GmaAdError LoadError(const AdLoadResult& result) { return GmaAdError{result.code, result.message}; }

// Converts to millionths: 0.0123 becomes 12300. Rounding matters because a product that falls just
// below a whole number would lose one millionth if truncated.
GmaAdValue Value(double revenue) { return GmaAdValue{std::llround(revenue * 1e6), "USD"}; }

// Raised directly from LoadAd, before it returns, as there is no network to deliver it; listeners
// have to be attached before the load.
const GmaAdError kNoEngine{0, "Internal error"};
const GmaAdError kNotReady{4, "The ad is not ready."};

// Sends an event of an advert to the application through the network's fault mix, guarded by the
// advert's guard (a released advert's events stop there); without a network it is raised at once.
void SendEvent(const AdCallbackGuard& guard, std::function<void()> raise, bool rewarded = false) {
    // Wrapped before it is handed over, so the guard is consulted when the event runs and not when
    // it is queued. The raise usually holds a plain reference to the advert and depends on this.
    std::function<void()> event = guard.Wrap(std::move(raise));
    Engine* engine = Engine::Current();
    if (AdNetwork* network = engine ? engine->FindSystem<AdNetwork>() : nullptr) {
        network->Deliver(std::move(event), rewarded);
    } else {
        event();
    }
}

// Runs `raise` on the advert behind `weak`, kept alive for the raise, unless it has been released.
template <typename Ad, typename F>
void RaiseOn(const std::weak_ptr<Ad>& weak, F&& raise) {
    // The lock comes first: the shared pointer it yields keeps the advert alive even if a handler
    // drops the owner's last reference during the raise.
    if (std::shared_ptr<Ad> self = weak.lock(); self && !self->released) raise(*self);
}

class SimulatedBanner final : public GmaBannerView, public std::enable_shared_from_this<SimulatedBanner> {
public:
    SimulatedBanner(std::string adUnit, GmaAdSize size, float pixelsPerDp)
        : adUnit_(std::move(adUnit)), size_(size), pixelsPerDp_(pixelsPerDp) {}
    // Revoking in the destructor's body stops late events before the members and the base's
    // signals are torn down.
    ~SimulatedBanner() override { guard_.Revoke(); }
    SimulatedBanner(const SimulatedBanner&) = delete;
    SimulatedBanner& operator=(const SimulatedBanner&) = delete;

    bool released = false;

    void LoadAd(const GmaAdRequest&) override {
        if (released) return;
        // A reload makes the size read 0 and Show merely record the wish until the new answer
        // comes. visible_ is kept, so a banner that was on show reappears by itself.
        loaded_ = false;
        // Needs the advert to be owned by a shared pointer, as the Create methods arrange;
        // otherwise the weak pointer is empty and the network's answers are dropped.
        std::weak_ptr<SimulatedBanner> weak = weak_from_this();
        const bool started = slot_.Load(
            AdFormat::Banner, adUnit_,
            [weak](const AdLoadResult& result) {
                RaiseOn(weak, [&](SimulatedBanner& self) { self.Answer(result); });
            },
            Vec2{static_cast<float>(size_.width), static_cast<float>(size_.height)});
        if (!started) OnAdFailedToLoad.Raise(kNoEngine);
    }

    void Show() override {
        if (released) return;
        // Remembered even before the load has finished; Answer then shows the banner when it
        // arrives. A Hide in between cancels that.
        visible_ = true;
        if (loaded_) slot_.Show(Callbacks());
    }

    void Hide() override {
        if (released) return;
        visible_ = false;
        if (loaded_) slot_.Hide();
    }

    void Destroy() override {
        // Set before the slot is released, so that a callback arriving during the release finds
        // the advert released and RaiseOn drops it.
        released = true;
        loaded_ = false;
        guard_.Revoke();
        slot_.Release();
    }

    float GetWidthInPixels() const override { return loaded_ ? static_cast<float>(size_.width) * Scale() : 0.0f; }
    float GetHeightInPixels() const override { return loaded_ ? static_cast<float>(size_.height) * Scale() : 0.0f; }

private:
    float Scale() const {
        // With no positive density set, a screen 1080 pixels wide gives 3 pixels per dp, so a 320
        // dp banner measures 960 pixels.
        return pixelsPerDp_ > 0 ? pixelsPerDp_ : static_cast<float>(Screen::width()) / 360.0f;
    }

    void Answer(const AdLoadResult& result) {
        if (!result.filled) {
            // The error is copied into the event because delivery may come after `result` has
            // gone. loaded_ is already false from LoadAd.
            SendEvent(guard_, [this, error = LoadError(result)] { OnAdFailedToLoad.Raise(error); });
            return;
        }
        // Set before OnAdLoaded is sent, so that a listener asking for the size in pixels gets the
        // real one.
        loaded_ = true;
        if (visible_) slot_.Show(Callbacks());
        SendEvent(guard_, [this] { OnAdLoaded.Raise(); });
    }

    // Fills in the paid callback alone; the banner's opening and closing signals are not raised
    // here.
    AdShowCallbacks Callbacks() {
        AdShowCallbacks callbacks;
        std::weak_ptr<SimulatedBanner> weak = weak_from_this();
        callbacks.paid = [weak](double revenue) {
            RaiseOn(weak, [&](SimulatedBanner& self) {
                SendEvent(self.guard_, [&self, value = Value(revenue)] { self.OnAdPaid.Raise(value); });
            });
        };
        return callbacks;
    }

    std::string adUnit_;
    GmaAdSize size_;
    float pixelsPerDp_;
    NetworkSlot slot_;
    bool loaded_ = false;
    bool visible_ = false;
    AdCallbackGuard guard_;  // revoked by Destroy and the destructor
};

class SimulatedInterstitial final : public GmaInterstitialAd,
                                    public std::enable_shared_from_this<SimulatedInterstitial> {
public:
    explicit SimulatedInterstitial(std::string adUnit) : adUnit_(std::move(adUnit)) {}
    ~SimulatedInterstitial() override { guard_.Revoke(); }
    SimulatedInterstitial(const SimulatedInterstitial&) = delete;
    SimulatedInterstitial& operator=(const SimulatedInterstitial&) = delete;

    bool released = false;

    void LoadAd(const GmaAdRequest&) override {
        if (released) return;
        std::weak_ptr<SimulatedInterstitial> weak = weak_from_this();
        const bool started = slot_.Load(AdFormat::Interstitial, adUnit_, [weak](const AdLoadResult& result) {
            RaiseOn(weak, [&](SimulatedInterstitial& self) {
                if (result.filled) {
                    SendEvent(self.guard_, [&self] { self.OnAdLoaded.Raise(); });
                } else {
                    SendEvent(self.guard_, [&self, error = LoadError(result)] { self.OnAdFailedToLoad.Raise(error); });
                }
            });
        });
        if (!started) OnAdFailedToLoad.Raise(kNoEngine);
    }

    bool IsLoaded() const override { return !released && slot_.IsLoaded(); }

    void Show() override {
        if (released) return;
        std::weak_ptr<SimulatedInterstitial> weak = weak_from_this();
        AdShowCallbacks callbacks;
        callbacks.opened = [weak] {
            RaiseOn(weak, [](SimulatedInterstitial& self) { SendEvent(self.guard_, [&self] { self.OnAdOpening.Raise(); }); });
        };
        callbacks.closed = [weak] {
            RaiseOn(weak, [](SimulatedInterstitial& self) { SendEvent(self.guard_, [&self] { self.OnAdClosed.Raise(); }); });
        };
        callbacks.paid = [weak](double revenue) {
            RaiseOn(weak, [&](SimulatedInterstitial& self) {
                SendEvent(self.guard_, [&self, value = Value(revenue)] { self.OnAdPaid.Raise(value); });
            });
        };
        // An interstitial that cannot be shown simply closes: the SDK has no show-failure event for it.
        callbacks.failed = [weak](int, const std::string&) {
            RaiseOn(weak, [](SimulatedInterstitial& self) { SendEvent(self.guard_, [&self] { self.OnAdClosed.Raise(); }); });
        };
        slot_.Show(std::move(callbacks));
    }

    void Destroy() override {
        released = true;
        guard_.Revoke();
        slot_.Release();
    }

    AdCallbackGuard guard_;  // revoked by Destroy and the destructor

private:
    std::string adUnit_;
    NetworkSlot slot_;
};

class SimulatedRewarded final : public GmaRewardedAd, public std::enable_shared_from_this<SimulatedRewarded> {
public:
    SimulatedRewarded(std::string adUnit, GmaReward reward) : adUnit_(std::move(adUnit)), reward_(std::move(reward)) {}
    ~SimulatedRewarded() override { guard_.Revoke(); }
    SimulatedRewarded(const SimulatedRewarded&) = delete;
    SimulatedRewarded& operator=(const SimulatedRewarded&) = delete;

    // RaiseOn reads this member by name, so it has to exist although nothing here sets it.
    bool released = false;  // rewarded videos are only ever dropped, never destroyed by their owner

    void LoadAd(const GmaAdRequest&) override {
        std::weak_ptr<SimulatedRewarded> weak = weak_from_this();
        const bool started = slot_.Load(AdFormat::Rewarded, adUnit_, [weak](const AdLoadResult& result) {
            RaiseOn(weak, [&](SimulatedRewarded& self) {
                if (result.filled) {
                    SendEvent(self.guard_, [&self] { self.OnAdLoaded.Raise(); });
                } else {
                    SendEvent(self.guard_, [&self, error = LoadError(result)] { self.OnAdFailedToLoad.Raise(error); });
                }
            });
        });
        if (!started) OnAdFailedToLoad.Raise(kNoEngine);
    }

    bool IsLoaded() const override { return slot_.IsLoaded(); }

    void Show() override {
        std::weak_ptr<SimulatedRewarded> weak = weak_from_this();
        AdShowCallbacks callbacks;
        callbacks.opened = [weak] {
            RaiseOn(weak, [](SimulatedRewarded& self) { SendEvent(self.guard_, [&self] { self.OnAdOpening.Raise(); }); });
        };
        callbacks.rewarded = [weak] {
            RaiseOn(weak, [](SimulatedRewarded& self) {
                // The final `true` marks this event as the reward for Deliver; the other events
                // leave it false. The reward is read from the advert when the event runs.
                SendEvent(self.guard_, [&self] { self.OnUserEarnedReward.Raise(self.reward_); }, true);
            });
        };
        callbacks.closed = [weak] {
            RaiseOn(weak, [](SimulatedRewarded& self) { SendEvent(self.guard_, [&self] { self.OnAdClosed.Raise(); }); });
        };
        callbacks.paid = [weak](double revenue) {
            RaiseOn(weak, [&](SimulatedRewarded& self) {
                SendEvent(self.guard_, [&self, value = Value(revenue)] { self.OnAdPaid.Raise(value); });
            });
        };
        callbacks.failed = [weak](int code, const std::string& message) {
            RaiseOn(weak, [&](SimulatedRewarded& self) {
                SendEvent(self.guard_, [&self, error = GmaAdError{code, message}] { self.OnAdFailedToShow.Raise(error); });
            });
        };
        // A false return means that the slot had no advert or engine to use, or that the network
        // refused, so the failure is raised at once, inside Show.
        if (!slot_.Show(std::move(callbacks))) OnAdFailedToShow.Raise(kNotReady);
    }

    AdCallbackGuard guard_;  // revoked by the destructor, before any member goes

private:
    std::string adUnit_;
    GmaReward reward_;
    NetworkSlot slot_;
};

}  // namespace

GoogleMobileAds& GoogleMobileAds::Current() {
    auto& sdk = Installed();
    if (!sdk) sdk = std::make_unique<SimulatedGoogleMobileAds>();
    return *sdk;
}

// Returns null when nothing was installed and Current was never called. References obtained
// earlier from Current point at the returned object, so they last as long as the caller keeps it.
std::unique_ptr<GoogleMobileAds> GoogleMobileAds::Install(std::unique_ptr<GoogleMobileAds> sdk) {
    auto previous = std::move(Installed());
    Installed() = sdk ? std::move(sdk) : std::make_unique<SimulatedGoogleMobileAds>();
    return previous;
}

// The flag is just a record: the Create methods work without it.
void SimulatedGoogleMobileAds::Initialize(const std::string&) { initialized_ = true; }

// The position is ignored. The density is copied into the banner, so changing pixelsPerDp later
// affects new banners only; the reward settings behave likewise for rewarded videos.
std::shared_ptr<GmaBannerView> SimulatedGoogleMobileAds::CreateBannerView(const std::string& adUnitId, GmaAdSize size,
                                                                          GmaAdPosition) {
    return std::make_shared<SimulatedBanner>(adUnitId, size, pixelsPerDp);
}

std::shared_ptr<GmaInterstitialAd> SimulatedGoogleMobileAds::CreateInterstitialAd(const std::string& adUnitId) {
    return std::make_shared<SimulatedInterstitial>(adUnitId);
}

std::shared_ptr<GmaRewardedAd> SimulatedGoogleMobileAds::CreateRewardedAd(const std::string& adUnitId) {
    return std::make_shared<SimulatedRewarded>(adUnitId, GmaReward{rewardType, rewardAmount});
}

}  // namespace engine
