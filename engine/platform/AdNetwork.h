// A simulated advert network for the desktop and for tests: adverts load after a latency, fill or
// not, can fail to show, and a viewer watches them to the end or closes them early. Both advert SDK
// stand-ins load and show through it, so a seed and the settings replay the same adverts.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace engine {

enum class AdFormat { Banner = 0, Interstitial = 1, Rewarded = 2 };

// How unreliably the SDKs' events reach the application, as real SDKs' do: each event (loaded,
// failed to load, opened, rewarded, closed, failed to show, started...) is lost, sent twice, held
// back behind the next event, or sent late, each by its own chance; with `thread` every event is
// raised on the network's own thread instead of the main thread. The draws come from the network's
// seeded stream, so a seed replays the same faults (only the thread's timing is real).
struct AdFaultMix {
    double drop = 0;       // chance an event never arrives
    double duplicate = 0;  // chance it arrives twice
    double reorder = 0;    // chance it is held back and arrives after the next event
    double delay = 0;      // chance it arrives late, by up to maxDelay seconds (unscaled)
    double maxDelay = 2.0; // also the longest an event is held back
    bool thread = false;

    bool Any() const { return drop > 0 || duplicate > 0 || reorder > 0 || delay > 0 || thread; }
    bool operator==(const AdFaultMix&) const = default;
};

// What the fault mix did to the events so far (each copy of a duplicate counts once when sent).
struct AdFaultStats {
    int events = 0;      // events handed to Deliver
    int dropped = 0;
    int duplicated = 0;
    int reordered = 0;
    int delayed = 0;
    int sent = 0;        // copies sent (inline, at their time, or to the thread)
    int onThread = 0;    // copies raised on the network's thread
    int rewardsSent = 0; // "rewarded" events that arrived at least once
};

struct AdNetworkSettings {
    double fillRate = 0.9;               // chance that a load fills
    double latency = 1.0;                // seconds (unscaled time) from a load to its answer
    // Watch: to the end (an interstitial as soon as it can be closed); Close: closes early (1 s in,
    // or as soon as an interstitial can be closed); Person: only Close() ends it.
    enum class Viewer { Watch, Close, Person } viewer = Viewer::Watch;
    double interstitialCloseDelay = 3.0; // seconds before an interstitial's close control shows
    double rewardedLength = 5.0;         // seconds of a rewarded video
    double showFailRate = 0.0;           // chance that a show fails
    // What an impression earns, in dollars per thousand, by format (banner, interstitial, rewarded);
    // each impression draws its own revenue around it (from half to one and a half times).
    double ecpm[3] = {0.4, 6.0, 12.0};
    AdFaultMix faults;                   // how the SDKs' events reach the application
};

// Keeps a callback that may run on the network's thread from reaching an object that has gone: the
// object owns a guard and clears it (Revoke, or its destructor) before it goes; a wrapped callback
// runs under the guard's lock only while it has not been revoked, so Revoke waits for one that is
// running. Wrapped callbacks must be short (the SDK stand-ins' events: the application only queues).
class AdCallbackGuard {
public:
    AdCallbackGuard() : state_(std::make_shared<State>()) {}
    ~AdCallbackGuard() { Revoke(); }
    AdCallbackGuard(const AdCallbackGuard&) = delete;
    AdCallbackGuard& operator=(const AdCallbackGuard&) = delete;

    void Revoke() {
        std::lock_guard lock(state_->mutex);
        state_->alive = false;
    }
    std::function<void()> Wrap(std::function<void()> callback) const {
        return [state = state_, callback = std::move(callback)] {
            std::lock_guard lock(state->mutex);
            if (state->alive && callback) callback();
        };
    }

private:
    struct State {
        std::recursive_mutex mutex;  // recursive: a wrapped callback may revoke its own guard
        bool alive = true;
    };
    std::shared_ptr<State> state_;
};

// The answer to a load: code 0 when filled, 3 "No fill", 2 "Network error".
struct AdLoadResult {
    bool filled = false;
    int code = 0;
    std::string message;
};

// What a shown advert reports. `rewarded` comes only at the end of a watched rewarded video, before
// `closed`; `paid` right after `opened`, with the impression's revenue in dollars.
struct AdShowCallbacks {
    std::function<void()> opened, rewarded, closed;
    std::function<void(int code, const std::string& message)> failed;
    std::function<void(double revenue)> paid;
};

// An advert on the screen now, for the frontend to draw.
struct PresentedAd {
    int id = 0;
    AdFormat format = AdFormat::Banner;
    std::string adUnit;
    double elapsed = 0;         // seconds since it opened
    double length = 0;          // the video's length; 0 for banners
    bool closeAvailable = false;
    Vec2 size{0, 0};            // a banner's size in dp; 0 for full screen
};

// AdNetwork: an engine system, ticked each frame on unscaled time; every callback of Load and Show
// runs on the main thread inside that tick. A full-screen advert's view takes the game's focus while it
// is on the screen (Engine::SetFocused(false) in the tick it opens) and gives it back in the tick after
// it has gone (closed, failed or destroyed), whatever its events say: the platform's own report, not
// an SDK event, so the fault mix never touches it. Owns its adverts' state; holds the callbacks it is given
// until they run. The SDK stand-ins hand the events they raise for the application to Deliver, which
// applies the fault mix.
class AdNetwork final : public EngineSystem {
public:
    // Draw seeds generator_ from engine::Random's seed before its first value, and whenever that seed changes.
    AdNetwork() = default;  // NOLINT(cert-msc32-c,cert-msc51-cpp): seeded by Draw, not by its default
    ~AdNetwork() override;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // The current engine's network, added if missing; nullptr with no engine.
    static AdNetwork* Current();

    AdNetworkSettings settings;

    int Load(AdFormat format, const std::string& adUnit, std::function<void(const AdLoadResult&)> done,
             Vec2 bannerSize = {0, 0});
    bool IsLoaded(int id) const;
    // False (and nothing called) when the advert is not loaded; a show failure calls `failed`.
    bool Show(int id, AdShowCallbacks callbacks);
    void Hide(int id);     // banners
    void Destroy(int id);
    void Close(int id);    // a person's (or the viewer's) close
    std::vector<PresentedAd> OnScreen() const;
    // The same into `out` (what it held is replaced), whose memory serves again from call to call.
    void OnScreen(std::vector<PresentedAd>& out) const;
    // Calls `visit(sizeDp)` for each banner on the screen now (its size as loaded, {0, 0} when it
    // asked for none), without making the list OnScreen makes: for what reads it every frame.
    template <typename F>
    void ForEachBannerShown(F&& visit) const {
        for (const auto& [id, ad] : ads_)
            if (ad.format == AdFormat::Banner && ad.visible) visit(ad.size);
    }

    // Sends one event to the application through settings.faults (main thread only). Without faults
    // it runs at once, inside this call. `rewarded` marks a reward event (counted in the stats).
    // On the network's thread it runs there, in the order sent, at the same time as the main thread
    // goes on; the ticks that send events (the network's, the MAX stand-in's) end only once the
    // thread has raised what they sent, and so does the frame, so the application sees an event in
    // the same frame's Update whatever the thread's timing, and a seed still replays the run. The
    // destructor waits for the one running and drops the rest.
    void Deliver(std::function<void()> event, bool rewarded = false);
    const AdFaultStats& faultStats() const { return faultStats_; }
    // Returns once the network's thread has raised everything sent to it so far.
    void WaitForThread();
    // Shows of full-screen adverts that opened (interstitial, rewarded).
    int opened(AdFormat format) const { return opened_[static_cast<int>(format)]; }
    // Rewarded videos watched to their reward.
    int rewardsEarned() const { return rewardsEarned_; }

    void Tick(FramePhase phase, const Time& time) override;

private:
    enum class Stage { Loading, Loaded, Opening, Open, Failing, Spent };
    struct Ad {
        AdFormat format = AdFormat::Banner;
        std::string adUnit;
        Vec2 size{0, 0};
        Stage stage = Stage::Loading;
        double waited = 0;      // seconds of the load so far
        double elapsed = 0;     // seconds on screen
        bool visible = false;   // a banner being shown
        bool rewardGiven = false;
        bool closeAsked = false;
        std::function<void(const AdLoadResult&)> done;
        AdShowCallbacks callbacks;
    };

    double Draw();  // [0, 1), from the network's own stream (seeded from engine::Random's seed)
    double Revenue(AdFormat format);  // an impression's, from a stream of its own
    void SeedStreams();
    Ad* Find(int id);
    const Ad* Find(int id) const;
    bool FullScreenOpen() const;
    void UpdateFocus();
    void Advance(int id, double dt);
    void Send(std::function<void()> event);   // now: inline, or to the thread
    void RunThread();
    void ReleaseHeldBack();

    struct Pending {
        double due = 0;            // unscaled time
        std::uint64_t order = 0;
        std::function<void()> event;
    };
    double now_ = 0;
    std::uint64_t sendOrder_ = 0;
    std::vector<Pending> later_;       // delayed copies
    std::vector<Pending> heldBack_;    // reordered copies: sent after the next one, or at `due`
    AdFaultStats faultStats_;
    int opened_[3] = {0, 0, 0};
    int rewardsEarned_ = 0;
    bool tookFocus_ = false;  // this network took the engine's focus away

    // The network's thread, started with the first event sent to it.
    std::thread thread_;
    std::mutex threadMutex_;
    std::condition_variable threadWake_;
    std::deque<std::function<void()>> threadQueue_;
    std::condition_variable threadIdle_;
    bool threadBusy_ = false;
    bool threadStop_ = false;

    std::vector<std::pair<int, Ad>> ads_;  // by id, in the order loaded
    std::vector<int> tickIds_;              // Tick's list of ids, kept for its memory
    int nextId_ = 1;
    std::mt19937_64 generator_;
    std::mt19937_64 revenueGenerator_;  // apart, so impressions never shift the faults' draws
    std::uint64_t seededWith_ = 0;
    bool seeded_ = false;
};

}  // namespace engine
