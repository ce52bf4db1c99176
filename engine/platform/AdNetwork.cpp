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

AdNetwork* AdNetwork::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetOrAddSystem<AdNetwork>() : nullptr;
}

double AdNetwork::Draw() {
    const std::uint64_t seed = Random::CurrentSeed();
    if (!seeded_ || seed != seededWith_) {
        // A stream of its own, so adverts never shift the game's draws; the same seed replays it.
        generator_.seed(seed ^ 0x9e3779b97f4a7c15ull);
        seededWith_ = seed;
        seeded_ = true;
    }
    return static_cast<double>(generator_() >> 11) * (1.0 / 9007199254740992.0);
}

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
    ad->stage = (busy || Draw() < settings.showFailRate) ? Stage::Failing : Stage::Opening;
    if (busy) ad->closeAsked = true;  // marks the failure as "another advert is on screen"
    return true;
}

void AdNetwork::Hide(int id) {
    if (Ad* ad = Find(id); ad && ad->format == AdFormat::Banner) {
        ad->visible = false;
        if (ad->stage == Stage::Opening) ad->stage = Stage::Loaded;
    }
}

void AdNetwork::Destroy(int id) {
    std::erase_if(ads_, [id](const auto& e) { return e.first == id; });
}

void AdNetwork::Close(int id) {
    Ad* ad = Find(id);
    if (!ad || !FullScreen(ad->format) || ad->stage != Stage::Open) return;
    if (ad->format == AdFormat::Interstitial && ad->elapsed + kTolerance < settings.interstitialCloseDelay) return;
    ad->closeAsked = true;
}

std::vector<PresentedAd> AdNetwork::OnScreen() const {
    std::vector<PresentedAd> out;
    for (const auto& [id, ad] : ads_) {
        const bool shown = ad.format == AdFormat::Banner ? ad.visible : ad.stage == Stage::Open;
        if (!shown) continue;
        PresentedAd p;
        p.id = id;
        p.format = ad.format;
        p.adUnit = ad.adUnit;
        p.elapsed = ad.elapsed;
        p.size = ad.size;
        if (ad.format == AdFormat::Rewarded) {
            p.length = settings.rewardedLength;
            p.closeAvailable = true;  // closing before the end forfeits the reward
        } else if (ad.format == AdFormat::Interstitial) {
            p.closeAvailable = ad.elapsed + kTolerance >= settings.interstitialCloseDelay;
        }
        out.push_back(std::move(p));
    }
    return out;
}

void AdNetwork::Tick(FramePhase phase, const Time& time) {
    if (phase != FramePhase::FrameStart) return;
    // The ids first: a callback may load, show or destroy adverts. The list's memory is reused
    // from frame to frame (taken out while the callbacks run, should one of them tick again).
    std::vector<int> ids = std::move(tickIds_);
    ids.clear();
    for (const auto& e : ads_) ids.push_back(e.first);
    for (int id : ids) Advance(id, time.unscaledDeltaTime);
    tickIds_ = std::move(ids);
}

void AdNetwork::Advance(int id, double dt) {
    Ad* ad = Find(id);
    if (!ad) return;
    switch (ad->stage) {
    case Stage::Loading: {
        ad->waited += dt;
        if (ad->waited + kTolerance < settings.latency) return;
        AdLoadResult result;
        if (ad->adUnit.empty()) {
            result = {false, kNetworkError, "Network error"};
        } else if (Draw() < settings.fillRate) {
            result = {true, 0, ""};
        } else {
            result = {false, kNoFill, "No fill"};
        }
        ad->stage = result.filled ? Stage::Loaded : Stage::Spent;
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
        auto opened = ad->callbacks.opened;
        if (opened) opened();
        return;
    }
    case Stage::Open: {
        ad->elapsed += dt;
        const double at = ad->elapsed + kTolerance;
        bool close = ad->closeAsked;
        if (ad->format == AdFormat::Rewarded) {
            const bool ended = at >= settings.rewardedLength;
            if (!close && !ended && settings.viewer == AdNetworkSettings::Viewer::Close && at >= kEarlyClose)
                close = true;
            if (ended && !close && !ad->rewardGiven) {
                ad->rewardGiven = true;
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

}  // namespace engine
