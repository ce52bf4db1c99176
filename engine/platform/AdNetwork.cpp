/*
 * Simulates an advert network: each advert is an entry in ads_ that Load creates and that moves
 * through stages as Tick calls Advance once a frame. Load, Show and Close only record a request;
 * the outcome reaches the application through callbacks that Advance runs later. Deliver is a
 * separate path that passes an event through the configured faults, and Send runs it at once or on
 * a worker thread. Tick and EndOfFrame wait for that thread, so queued events finish within the
 * frame. Random outcomes come from seeded streams, so their order of draws matters.
 */
#include "engine/platform/AdNetwork.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

constexpr double kTolerance = 1e-6;     // the engine's timer tolerance
constexpr double kEarlyClose = 1.0;     // when the Close viewer closes a video
constexpr int kShowFailed = 1;          // codes of a failed show
constexpr int kNetworkError = 2;
constexpr int kNoFill = 3;

bool FullScreen(AdFormat f) { return f != AdFormat::Banner; }

}  // namespace

AdNetwork::~AdNetwork() {
    {
        // The flag is set under the lock so the worker cannot miss it between testing its
        // condition and going to sleep. The lock must be gone before the join, because the worker
        // needs it to wake and leave. Events still queued are discarded; one already running
        // finishes first.
        std::lock_guard lock(threadMutex_);
        threadStop_ = true;
        threadQueue_.clear();
    }
    threadWake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Adds the system to the engine when it is not there yet; nullptr only when there is no engine.
AdNetwork* AdNetwork::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetOrAddSystem<AdNetwork>() : nullptr;
}

void AdNetwork::SeedStreams() {
    const std::uint64_t seed = Random::CurrentSeed();
    // Called before every draw, so a changed seed takes effect at the next one, while an unchanged
    // seed lets the streams run on.
    if (seeded_ && seed == seededWith_) return;
    // Streams of their own, so adverts never shift the game's draws; the same seed replays them.
    generator_.seed(seed ^ 0x9e3779b97f4a7c15ull);
    revenueGenerator_.seed(seed ^ 0xc2b2ae3d27d4eb4full);
    seededWith_ = seed;
    seeded_ = true;
}

double AdNetwork::Draw() {
    SeedStreams();
    // Dropping 11 of 64 bits leaves 53, as many as a double holds exactly, and dividing by 2^53
    // gives a value from 0 up to but not including 1. So a test "Draw() < chance" never succeeds
    // for 0 and always does for 1.
    return static_cast<double>(generator_() >> 11) * (1.0 / 9007199254740992.0);
}

double AdNetwork::Revenue(AdFormat format) {
    SeedStreams();
    const double u = static_cast<double>(revenueGenerator_() >> 11) * (1.0 / 9007199254740992.0);
    return std::max(0.0, settings.ecpm[static_cast<int>(format)]) / 1000.0 * (0.5 + u);
}

// The pointer leads into ads_, which a callback may grow or shrink, so look the advert up again
// after running one.
AdNetwork::Ad* AdNetwork::Find(int id) {
    for (auto& [key, ad] : ads_)
        if (key == id) return &ad;
    return nullptr;
}

const AdNetwork::Ad* AdNetwork::Find(int id) const {
    for (const auto& [key, ad] : ads_)
        if (key == id) return &ad;
    return nullptr;
}

bool AdNetwork::FullScreenOpen() const {
    return std::any_of(ads_.begin(), ads_.end(), [](const auto& e) {
        const Ad& ad = e.second;
        // Opening counts too, so of two full-screen shows asked for before the same tick the
        // second finds the first in its way.
        return FullScreen(ad.format) && (ad.stage == Stage::Opening || ad.stage == Stage::Open);
    });
}

int AdNetwork::Load(AdFormat format, const std::string& adUnit, std::function<void(const AdLoadResult&)> done,
                    Vec2 bannerSize) {
    Ad ad;
    ad.format = format;
    ad.adUnit = adUnit;
    ad.size = format == AdFormat::Banner ? bannerSize : Vec2{0, 0};
    ad.done = std::move(done);
    const int id = nextId_++;
    ads_.emplace_back(id, std::move(ad));
    return id;
}

bool AdNetwork::IsLoaded(int id) const {
    const Ad* ad = Find(id);
    return ad && ad->stage == Stage::Loaded;
}

bool AdNetwork::Show(int id, AdShowCallbacks callbacks) {
    Ad* ad = Find(id);
    if (!ad) return false;
    if (ad->format == AdFormat::Banner) {
        if (ad->stage != Stage::Loaded) return false;
        // Showing a banner that is already up succeeds but keeps the callbacks it has.
        if (ad->visible) return true;
        ad->visible = true;
        ad->elapsed = 0;
        ad->callbacks = std::move(callbacks);
        ad->stage = Stage::Opening;  // reports opened in the next tick, then stays Loaded and visible
        return true;
    }
    if (ad->stage != Stage::Loaded) return false;
    ad->callbacks = std::move(callbacks);
    const bool busy = FullScreenOpen();
    // A refused show still returns true; the failure arrives through the failed callback at the
    // next Advance. When busy, the short circuit skips the draw.
    ad->stage = (busy || Draw() < settings.showFailRate) ? Stage::Failing : Stage::Opening;
    if (busy) ad->closeAsked = true;  // marks the failure as "another advert is on screen"
    return true;
}

void AdNetwork::Hide(int id) {
    if (Ad* ad = Find(id); ad && ad->format == AdFormat::Banner) {
        ad->visible = false;
        // Going back to Loaded cancels an opened report still pending and lets the banner be shown
        // again.
        if (ad->stage == Stage::Opening) ad->stage = Stage::Loaded;
    }
}

void AdNetwork::Destroy(int id) {
    std::erase_if(ads_, [id](const auto& e) { return e.first == id; });
}

// Only marks the request; Advance closes the advert in a later tick. An interstitial ignores it
// until its delay is over, but a rewarded video accepts it at any time.
void AdNetwork::Close(int id) {
    Ad* ad = Find(id);
    if (!ad || !FullScreen(ad->format) || ad->stage != Stage::Open) return;
    if (ad->format == AdFormat::Interstitial && ad->elapsed + kTolerance < settings.interstitialCloseDelay) return;
    ad->closeAsked = true;
}

std::vector<PresentedAd> AdNetwork::OnScreen() const {
    std::vector<PresentedAd> out;
    OnScreen(out);
    return out;
}

void AdNetwork::OnScreen(std::vector<PresentedAd>& out) const {
    size_t count = 0;
    for (const auto& [id, ad] : ads_) {
        // A banner counts as soon as Show makes it visible, a full-screen advert only once Advance
        // has opened it.
        const bool shown = ad.format == AdFormat::Banner ? ad.visible : ad.stage == Stage::Open;
        if (!shown) continue;
        // Existing elements are overwritten in place and the surplus is cut off at the end, so a
        // caller that keeps its vector avoids new allocations.
        if (count == out.size()) out.emplace_back();
        PresentedAd& p = out[count++];
        p.id = id;
        p.format = ad.format;
        p.adUnit = ad.adUnit;  // into the string's own memory
        p.elapsed = ad.elapsed;
        p.length = 0;
        p.closeAvailable = false;
        p.size = ad.size;
        if (ad.format == AdFormat::Rewarded) {
            p.length = settings.rewardedLength;
            p.closeAvailable = true;  // closing before the end forfeits the reward
        } else if (ad.format == AdFormat::Interstitial) {
            p.closeAvailable = ad.elapsed + kTolerance >= settings.interstitialCloseDelay;
        }
    }
    out.resize(count);
}

void AdNetwork::Tick(FramePhase phase, const Time& time) {
    if (phase == FramePhase::EndOfFrame) {
        WaitForThread();
        return;
    }
    if (phase != FramePhase::FrameStart) return;
    // Unscaled time keeps adverts running when the game's time is slowed or stopped.
    now_ = time.unscaledTime;
    // Late events whose time has come, in the order of their times, then what was held back too long.
    if (!later_.empty()) {
        // Due events are moved out before any is sent, because an event may call Deliver and add
        // to later_ during the walk.
        std::vector<Pending> due;
        for (auto it = later_.begin(); it != later_.end();) {
            if (it->due <= now_ + kTolerance) {
                due.push_back(std::move(*it));
                it = later_.erase(it);
            } else {
                ++it;
            }
        }
        std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        for (Pending& p : due) Send(std::move(p.event));
    }
    ReleaseHeldBack();
    // The ids first: a callback may load, show or destroy adverts. The list's memory is reused
    // from frame to frame (taken out while the callbacks run, should one of them tick again).
    std::vector<int> ids = std::move(tickIds_);
    ids.clear();
    for (const auto& e : ads_) ids.push_back(e.first);
    // Advance looks each id up again, so an advert destroyed by an earlier callback is skipped,
    // and one loaded by a callback starts next tick.
    for (int id : ids) Advance(id, time.unscaledDeltaTime);
    tickIds_ = std::move(ids);
    // Worker events may change the adverts too, so they must be finished before the focus is
    // worked out.
    WaitForThread();
    UpdateFocus();
}

void AdNetwork::UpdateFocus() {
    const bool covered = std::any_of(ads_.begin(), ads_.end(), [](const auto& e) {
        return FullScreen(e.second.format) && e.second.stage == Stage::Open;
    });
    // SetFocused is called only when the cover appears or goes, so a focus change from elsewhere
    // is not overridden every frame.
    if (covered == tookFocus_) return;
    tookFocus_ = covered;
    if (Engine* e = Engine::Current()) e->SetFocused(!covered);
}

void AdNetwork::Advance(int id, double dt) {
    Ad* ad = Find(id);
    if (!ad) return;
    switch (ad->stage) {
    case Stage::Loading: {
        ad->waited += dt;
        if (ad->waited + kTolerance < settings.latency) return;
        AdLoadResult result;
        // An empty ad unit fails without a draw.
        if (ad->adUnit.empty()) {
            result = {false, kNetworkError, "Network error"};
        } else if (Draw() < settings.fillRate) {
            result = {true, 0, ""};
        } else {
            result = {false, kNoFill, "No fill"};
        }
        ad->stage = result.filled ? Stage::Loaded : Stage::Spent;
        // Here and below, the stage is set and the callback moved to a local before it runs: it
        // may destroy this advert, after which ad must not be touched.
        auto done = std::move(ad->done);
        ad->done = nullptr;
        if (done) done(result);
        return;
    }
    case Stage::Failing: {
        const bool busy = ad->closeAsked;
        ad->stage = Stage::Spent;
        auto failed = std::move(ad->callbacks.failed);
        ad->callbacks = {};
        if (failed) failed(kShowFailed, busy ? "Another advert is on screen" : "Show failed");
        return;
    }
    case Stage::Opening: {
        ad->stage = ad->format == AdFormat::Banner ? Stage::Loaded : Stage::Open;
        ad->elapsed = 0;
        if (ad->format != AdFormat::Banner) ++opened_[static_cast<int>(ad->format)];
        // Copied rather than moved, because the rewarded and closed callbacks are still needed
        // later. The revenue is also worked out first, since opened may destroy the advert.
        auto opened = ad->callbacks.opened;
        auto paid = ad->callbacks.paid;
        const double revenue = paid ? Revenue(ad->format) : 0.0;
        if (opened) opened();
        if (paid) paid(revenue);
        return;
    }
    case Stage::Open: {
        ad->elapsed += dt;
        const double at = ad->elapsed + kTolerance;
        // A close asked for before the end wins over the reward, even if the video reaches its end
        // in this very tick.
        bool close = ad->closeAsked;
        if (ad->format == AdFormat::Rewarded) {
            const bool ended = at >= settings.rewardedLength;
            if (!close && !ended && settings.viewer == AdNetworkSettings::Viewer::Close && at >= kEarlyClose)
                close = true;
            if (ended && !close && !ad->rewardGiven) {
                // Set before the callback so the reward comes once, although with the Person
                // viewer the video stays open after its end until Close is called.
                ad->rewardGiven = true;
                ++rewardsEarned_;
                auto rewarded = ad->callbacks.rewarded;
                if (rewarded) rewarded();
                ad = Find(id);
                if (!ad) return;
                if (settings.viewer != AdNetworkSettings::Viewer::Person) close = true;
            }
        } else {
            const bool closable = at >= settings.interstitialCloseDelay;
            if (closable && settings.viewer != AdNetworkSettings::Viewer::Person) close = true;
        }
        if (!close) return;
        // Spent already when closed runs, so the callback can show the next full-screen advert
        // without this one making it busy.
        ad->stage = Stage::Spent;
        auto closed = std::move(ad->callbacks.closed);
        ad->callbacks = {};
        if (closed) closed();
        return;
    }
    case Stage::Loaded:
        if (ad->visible) ad->elapsed += dt;
        return;
    case Stage::Spent:
        return;
    }
}

// --- the events' way to the application ---

void AdNetwork::Deliver(std::function<void()> event, bool rewarded) {
    if (!event) return;
    ++faultStats_.events;
    const AdFaultMix& mix = settings.faults;
    if (!mix.Any()) {
        ++faultStats_.sent;
        if (rewarded) ++faultStats_.rewardsSent;
        // With no faults set, the event runs right here on the caller's thread, before Deliver
        // returns.
        event();
        return;
    }
    // Every chance is drawn for every event, in one order, so a seed replays the same faults.
    const bool drop = Draw() < mix.drop;
    const bool twice = Draw() < mix.duplicate;
    const double maxDelay = std::max(0.0, mix.maxDelay);
    int copies = twice ? 2 : 1;
    if (drop) {
        ++faultStats_.dropped;
        return;
    }
    if (twice) ++faultStats_.duplicated;
    if (rewarded) ++faultStats_.rewardsSent;
    // Each copy gets its own fate, so one may arrive now and its twin later. All three draws are
    // made whether used or not, and late wins over held back. With a maxDelay of 2, a draw of 0.25
    // waits 0.5 seconds.
    for (int copy = 0; copy < copies; ++copy) {
        const bool late = Draw() < mix.delay;
        const bool back = Draw() < mix.reorder;
        const double wait = Draw() * maxDelay;
        // NOLINTNEXTLINE(bugprone-use-after-move): moved only on the last copy; earlier ones copy it.
        std::function<void()> one = copy + 1 < copies ? event : std::move(event);
        if (late) {
            ++faultStats_.delayed;
            later_.push_back({now_ + wait, sendOrder_++, std::move(one)});
        } else if (back) {
            ++faultStats_.reordered;
            // The due time is a limit, not an appointment: the next event sent takes this one
            // along behind it, giving B, A for A fed first.
            heldBack_.push_back({now_ + maxDelay, sendOrder_++, std::move(one)});
        } else {
            Send(std::move(one));
        }
    }
}

void AdNetwork::Send(std::function<void()> event) {
    ++faultStats_.sent;
    // What was held back goes right after the event it was held behind.
    std::vector<Pending> held = std::exchange(heldBack_, {});
    if (settings.faults.thread) {
        ++faultStats_.onThread;
        faultStats_.onThread += static_cast<int>(held.size());
        {
            std::lock_guard lock(threadMutex_);
            threadQueue_.push_back(std::move(event));
            // Queued under the same lock as the event, so nothing slips in between them.
            for (Pending& p : held) threadQueue_.push_back(std::move(p.event));
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { RunThread(); });
        threadWake_.notify_one();
    } else {
        event();
        for (Pending& p : held) p.event();
    }
    faultStats_.sent += static_cast<int>(held.size());
}

void AdNetwork::ReleaseHeldBack() {
    if (heldBack_.empty()) return;
    // Nothing came after them in time: they go alone (the first due takes the rest along).
    for (size_t i = 0; i < heldBack_.size(); ++i) {
        if (heldBack_[i].due > now_ + kTolerance) continue;
        Pending first = std::move(heldBack_[i]);
        // Removed before Send, which empties the rest of the list, so the loop must end here.
        heldBack_.erase(heldBack_.begin() + static_cast<std::ptrdiff_t>(i));
        Send(std::move(first.event));
        return;
    }
}

void AdNetwork::RunThread() {
    std::unique_lock lock(threadMutex_);
    for (;;) {
        threadWake_.wait(lock, [this] { return threadStop_ || !threadQueue_.empty(); });
        if (threadStop_) return;
        std::function<void()> event = std::move(threadQueue_.front());
        threadQueue_.pop_front();
        threadBusy_ = true;
        // Unlocked while the event runs, so others can queue meanwhile; threadBusy_ tells
        // WaitForThread that an empty queue does not yet mean finished.
        lock.unlock();
        event();
        event = nullptr;  // its captures go here, before the frame may end
        lock.lock();
        threadBusy_ = false;
        if (threadQueue_.empty()) threadIdle_.notify_all();
    }
}

// Returns at once if no worker was started. An event on the worker must not call this, since
// threadBusy_ stays set until that event returns.
void AdNetwork::WaitForThread() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(threadMutex_);
    threadIdle_.wait(lock, [this] { return threadStop_ || (threadQueue_.empty() && !threadBusy_); });
}

}  // namespace engine
