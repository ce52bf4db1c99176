#include "services/ads/AdsManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "framework/save/SaveManager.h"
#include "services/analytics/AnalyticsEventer.h"
#include "services/ads/AdConsent.h"
#include "services/ads/IAds.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <utility>

namespace {

// The process-wide state of the façade.
struct FacadeState {  // NOLINT(cert-msc32-c,cert-msc51-cpp): its jitter is seeded from the game's seed before a draw
    engine::Ref<AdsManager> instance;
    engine::Ref<IAds> provider;
    engine::SubscriptionId providerSubscription = 0;
    bool canShowInterstitial = true;
    std::function<void()> onRewardedVideoShown;
    engine::Signal<> onAdsInitEvent;
    engine::Signal<> onAdsNotInitEvent;
    engine::SubscriptionId deferredDisable = 0;
    bool held = false;
    bool heldCovered = false;  // an advert has had the game's focus since the hold began
    double heldAt = 0;  // unscaled time the hold began
    float heldTimeScale = 1;
    float heldVolume = 1;
    AdsManager::RewardedHook hook;
    std::set<std::string> staleTraced;  // format/show/event of the stale records written
    // The session: this run of the application.
    bool sessionStarted = false;
    double sessionStartAt = 0;  // unscaled engine time
    int sessionInterstitials = 0;
    std::function<double()> wallClock;
    std::mt19937_64 jitter;
    std::uint64_t jitterSeed = 0;
    bool jitterSeeded = false;
};

FacadeState& State() {
    static FacadeState state;
    return state;
}

// Wraps a reward so that it runs at most once and leaves a trace record when it does.
std::function<void()> OnceRewarded(std::function<void()> reward) {
    auto spent = std::make_shared<bool>(false);
    return [spent, reward = std::move(reward)] {
        if (*spent) return;
        *spent = true;
        AdsManager::Trace("rewarded", "paid");
        if (reward) reward();
    };
}

}  // namespace

AdsManager::AdsManager() {
    RegisterMethod("UpdateInterstitialAvailable", &AdsManager::UpdateInterstitialAvailableLocal);
}

void AdsManager::SetKeys(std::string _bannerID, std::string _interstitialID, std::string _rewardedID,
                         std::string _sdkKey) {
    bannerID = std::move(_bannerID);
    interstitialID = std::move(_interstitialID);
    rewardedID = std::move(_rewardedID);
    sdkKey = std::move(_sdkKey);
}

void AdsManager::Awake() {
    FacadeState& s = State();
    if (dntDestroyOnLoad) {
        engine().DontDestroyOnLoad(&gameObject());
        AdsManager* registered = s.instance.Get();
        if (registered && registered != this) {
            engine().Destroy(&gameObject());
            return;
        }
    }
    s.instance = engine::Ref<AdsManager>(this);
    // A new façade starts unregistered; the cool-down of a façade that is gone (its delayed call went
    // with it) cannot hold the gate shut.
    if (IAds* old = s.provider.Get()) old->OnRewardedAdComplete.Unsubscribe(s.providerSubscription);
    s.provider = nullptr;
    s.providerSubscription = 0;
    s.canShowInterstitial = true;
    if (!s.sessionStarted) {
        s.sessionStarted = true;
        s.sessionStartAt = engine().time().unscaledTime;
    }
    // The first start is written down once, for the pacing after an install.
    if (noInterstitialAfterInstall > 0 && !Brelk::Save::SaveManager::HasKey(kFirstStartKey))
        Brelk::Save::SaveManager::SetKey<std::string>(kFirstStartKey, fmt::format("{:.0f}", WallClock()));
}

void AdsManager::Update() {
    FacadeState& s = State();
    if (s.instance.Get() != this || !s.held) return;
    if (!engine().focused()) {
        s.heldCovered = true;
        return;
    }
    // The game has its window: the advert's view has gone (its focus came back), or none ever came.
    if (!s.heldCovered && engine().time().unscaledTime - s.heldAt + 1e-6 < kAppearGrace) return;
    Trace("interstitial", "released", [&](nlohmann::json& j) { j["reason"] = "no advert on the screen"; });
    Log("AdsManager: no advert is on the screen; the game goes on");
    ReleaseAfterInterstitial();
}

void AdsManager::OnApplicationFocus(bool focused) {
    FacadeState& s = State();
    if (s.instance.Get() != this || !s.held) return;
    if (!focused) {
        s.heldCovered = true;
        return;
    }
    // The advert's view has gone: the game goes on at once, whatever its events say (the provider
    // writes the advert's end).
    if (s.heldCovered) ReleaseAfterInterstitial();
}

float AdsManager::InterstitialTimeout() {
    AdsManager* f = Instance();
    return f ? f->interstitialTimeout : kDefaultInterstitialTimeout;
}

float AdsManager::RewardedTimeout() {
    AdsManager* f = Instance();
    return f ? f->rewardedTimeout : kDefaultRewardedTimeout;
}

float AdsManager::LateRewardGrace() {
    AdsManager* f = Instance();
    return f ? f->lateRewardGrace : kDefaultLateRewardGrace;
}

void AdsManager::OnDestroy() {
    FacadeState& s = State();
    if (s.instance.Get() != this) return;
    s.instance = nullptr;
    // An interstitial that goes with the scene never reports its end: the game is not left frozen.
    ReleaseAfterInterstitial();
}

AdsManager* AdsManager::Instance() { return State().instance.Get(); }
IAds* AdsManager::adsScript() { return State().provider.Get(); }
bool AdsManager::isInit() { return State().provider.Get() != nullptr; }
bool AdsManager::CanOfferRewarded() { return isInit() || static_cast<bool>(State().hook); }
bool AdsManager::canShowInterstitial() { return State().canShowInterstitial; }
std::function<void()>& AdsManager::OnRewardedVideoShown() { return State().onRewardedVideoShown; }
engine::Signal<>& AdsManager::OnAdsInitEvent() { return State().onAdsInitEvent; }
engine::Signal<>& AdsManager::OnAdsNotInitEvent() { return State().onAdsNotInitEvent; }

void AdsManager::Log(std::string_view line) {
    AdsManager* facade = Instance();
    if (facade && facade->useLogging) engine::Log::Info("{}", line);
}

void AdsManager::Trace(std::string_view format, std::string_view what,
                       const std::function<void(nlohmann::json&)>& fill) {
    engine::EventTrace::Emit("advert", [&](nlohmann::json& j) {
        j["format"] = format;
        j["what"] = what;
        if (fill) fill(j);
    });
}

void AdsManager::TraceStale(std::string_view format, std::string_view event, std::string_view show) {
    FacadeState& s = State();
    std::string key = fmt::format("{}/{}/{}", format, show, event);
    if (!s.staleTraced.insert(std::move(key)).second) return;
    if (s.staleTraced.size() > 256) s.staleTraced.clear();  // old shows' keys; their events are long over
    Trace(format, "stale", [&](nlohmann::json& j) {
        j["event"] = event;
        if (!show.empty()) j["show"] = show;
    });
}

void AdsManager::InitAds(IAds* newAdsScript) {
    if (!newAdsScript) return;
    FacadeState& s = State();
    // The same provider again (its SDK announcing itself twice): its hold and subscription stay.
    if (s.provider.Get() == newAdsScript) return;
    if (IAds* old = s.provider.Get()) old->OnRewardedAdComplete.Unsubscribe(s.providerSubscription);
    // A hold belongs to the provider that took it; a new provider starts with the game running.
    ReleaseAfterInterstitial();
    s.provider = engine::Ref<IAds>(newAdsScript);
    // A video has ended: the one-shot callback of the argument-less request is spent, whether or not
    // it was paid (it pays only through the reward itself, see ShowRewarded()).
    s.providerSubscription = newAdsScript->OnRewardedAdComplete.Subscribe(
        *newAdsScript, [] { State().onRewardedVideoShown = nullptr; });
    Trace("provider", "registered", [&](nlohmann::json& j) { j["provider"] = newAdsScript->TypeName(); });
    if (s.onAdsInitEvent.HasSubscribers()) s.onAdsInitEvent.Raise();
    Log("AdsManager initialized!");
}

void AdsManager::ShowBanner() {
    if (!isInit()) return;
    Log("AdsManager ShowBanner!");
    adsScript()->ShowBanner();
}

void AdsManager::HideBanner() {
    if (!isInit()) return;
    Log("AdsManager HideBanner!");
    adsScript()->HideBanner();
}

void AdsManager::ShowInterstitial(bool instantShow) {
    FacadeState& s = State();
    Trace("interstitial", "request", [&](nlohmann::json& j) { j["instant"] = instantShow; });
    AdsManager* facade = s.instance.Get();
    IAds* provider = s.provider.Get();
    if (!facade || !provider) {
        Trace("interstitial", "ignored", [](nlohmann::json& j) { j["reason"] = "no provider"; });
        return;
    }
    if (!s.canShowInterstitial && !instantShow) {
        Trace("interstitial", "ignored", [](nlohmann::json& j) { j["reason"] = "cool-down"; });
        return;
    }
    if (const char* paced = facade->PacingHolds()) {
        Trace("interstitial", "ignored", [paced](nlohmann::json& j) { j["reason"] = paced; });
        return;
    }
    Log(instantShow ? "AdsManager ShowInterstitial! Instant!" : "AdsManager ShowInterstitial!");
    Trace("interstitial", "forwarded");
    // Held as a Ref: the provider's call may destroy objects (never this frame's memory, though).
    engine::Ref<AdsManager> keep(facade);
    provider->ShowInterstitial();
    if (instantShow) return;
    s.canShowInterstitial = false;
    if (AdsManager* f = keep.Get()) {
        f->CancelInvoke("UpdateInterstitialAvailable");
        f->Invoke("UpdateInterstitialAvailable", f->timeBetweenIntBanner);
    }
}

const char* AdsManager::PacingHolds() const {
    FacadeState& s = State();
    if (maxInterstitialsPerSession > 0 && s.sessionInterstitials >= maxInterstitialsPerSession) return "session cap";
    if (noInterstitialAtSessionStart > 0 &&
        engine().time().unscaledTime - s.sessionStartAt + 1e-6 < noInterstitialAtSessionStart)
        return "session start";
    if (noInterstitialAfterInstall > 0) {
        // An unreadable or future first start counts as now: the player is never shown more for it.
        const std::string stored = Brelk::Save::SaveManager::GetKey(kFirstStartKey, "");
        double first = WallClock();
        if (stored.empty()) Brelk::Save::SaveManager::SetKey<std::string>(kFirstStartKey, fmt::format("{:.0f}", first));
        if (!stored.empty()) {
            char* end = nullptr;
            const double read = std::strtod(stored.c_str(), &end);
            if (end && *end == '\0' && std::isfinite(read) && read <= first) first = read;
        }
        if (WallClock() - first < noInterstitialAfterInstall) return "first day";
    }
    return nullptr;
}

bool AdsManager::WaitsForConsent() {
    AdsManager* f = Instance();
    return f && f->askConsent && !AdConsent::Answered();
}

bool AdsManager::ChildDirected() {
    AdsManager* f = Instance();
    return f && f->tagForChildDirectedTreatment;
}

void AdsManager::CountInterstitialShown() { ++State().sessionInterstitials; }
int AdsManager::interstitialsThisSession() { return State().sessionInterstitials; }

double AdsManager::WallClock() {
    FacadeState& s = State();
    if (s.wallClock) return s.wallClock();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void AdsManager::SetWallClock(std::function<double()> clock) { State().wallClock = std::move(clock); }

bool AdsManager::Expired(double loadedAt) {
    AdsManager* f = Instance();
    const double lifetime = f ? f->advertLifetime : 3600.0;
    return lifetime > 0 && WallClock() - loadedAt >= lifetime;
}

float AdsManager::RetryWait(float firstWait, int failures) {
    FacadeState& s = State();
    AdsManager* f = Instance();
    const float ceiling = f ? f->loadRetryCeiling : 300.0f;
    const float spread = f ? std::clamp(f->loadRetryJitter, 0.0f, 1.0f) : 0.2f;
    // The first retry waits the provider's own time; the later ones double it, spread apart.
    if (failures <= 1) return firstWait;
    double wait = firstWait;
    for (int i = 1; i < failures && wait < ceiling; ++i) wait *= 2;
    wait = std::min<double>(wait, std::max(ceiling, firstWait));
    // A stream of its own, so the waits never shift the game's draws; the game's seed replays it.
    const std::uint64_t seed = engine::Random::CurrentSeed();
    if (!s.jitterSeeded || seed != s.jitterSeed) {
        s.jitter.seed(seed ^ 0x5bd1e9955bd1e995ull);
        s.jitterSeed = seed;
        s.jitterSeeded = true;
    }
    const double u = static_cast<double>(s.jitter() >> 11) * (1.0 / 9007199254740992.0);
    return static_cast<float>(wait * (1.0 + spread * (2.0 * u - 1.0)));
}

void AdsManager::ReportImpression(std::string_view provider, std::string_view format, double revenue) {
    Trace(format, "impression", [&](nlohmann::json& j) { j["revenue"] = revenue; });
    Nimb::AnalyticsEventer::AddLog("ad_impression", {{"ad_platform", std::string(provider)},
                                               {"ad_format", std::string(format)},
                                               {"value", fmt::format("{:.6f}", revenue)},
                                               {"currency", "USD"}});
}

void AdsManager::UpdateInterstitialAvailable() {
    State().canShowInterstitial = true;
    Log("AdsManager Can Show Interstitial!");
}

void AdsManager::UpdateInterstitialAvailableLocal() { UpdateInterstitialAvailable(); }

void AdsManager::ShowRewarded(std::function<void()> rewardCallback) {
    FacadeState& s = State();
    Trace("rewarded", "request");
    std::function<void()> reward = OnceRewarded(std::move(rewardCallback));
    // A copy: the hook may replace itself while it runs.
    if (RewardedHook hook = s.hook) {
        hook(std::move(reward));
        return;
    }
    IAds* provider = s.provider.Get();
    if (!provider) {
        Trace("rewarded", "ignored", [](nlohmann::json& j) { j["reason"] = "no provider"; });
        return;
    }
    Log("AdsManager ShowRewarded!");
    Trace("rewarded", "forwarded");
    provider->ShowRewarded(std::move(reward));
}

void AdsManager::ShowRewarded() {
    // The one-shot callback is read when the reward is earned, not when asked: it pays that reward.
    ShowRewarded([] {
        std::function<void()> shown = std::exchange(State().onRewardedVideoShown, nullptr);
        if (shown) shown();
    });
}

bool AdsManager::IsRewardedAvailable() {
    IAds* provider = adsScript();
    if (!provider) return false;
    const bool available = provider->IsRewardedAvailable();
    Log(available ? "AdsManager IsRewardedAvailable: True" : "AdsManager IsRewardedAvailable: False");
    return available;
}

void AdsManager::DisableAds() {
    FacadeState& s = State();
    Log("AdsManager DisableAds!");
    if (isInit()) {
        DelayedDisableAds();
        return;
    }
    if (s.deferredDisable == 0) s.deferredDisable = s.onAdsInitEvent.Subscribe([] { DelayedDisableAds(); });
}

void AdsManager::DelayedDisableAds() {
    FacadeState& s = State();
    Log("AdsManager Delayed DisableAds!");
    if (s.deferredDisable != 0) {
        s.onAdsInitEvent.Unsubscribe(s.deferredDisable);
        s.deferredDisable = 0;
    }
    if (IAds* provider = s.provider.Get()) {
        Trace("provider", "disabled");
        provider->DisableAds();
    }
}

void AdsManager::HoldForInterstitial() {
    FacadeState& s = State();
    engine::Engine* e = engine::Engine::Current();
    if (s.held || !e) return;
    s.held = true;
    s.heldCovered = !e->focused();
    s.heldAt = e->time().unscaledTime;
    s.heldTimeScale = e->time().timeScale;
    s.heldVolume = engine::AudioListener::volume();
    e->SetTimeScale(0);
    engine::AudioListener::SetVolume(0);
}

void AdsManager::ReleaseAfterInterstitial() {
    FacadeState& s = State();
    if (!s.held) return;
    s.held = false;
    if (engine::Engine* e = engine::Engine::Current()) e->SetTimeScale(s.heldTimeScale);
    engine::AudioListener::SetVolume(s.heldVolume);
}

bool AdsManager::holdingForInterstitial() { return State().held; }

void AdsManager::SetRewardedHookForTests(RewardedHook hook) { State().hook = std::move(hook); }

void AdsManager::ResetForTests() {
    FacadeState& s = State();
    if (IAds* old = s.provider.Get()) old->OnRewardedAdComplete.Unsubscribe(s.providerSubscription);
    s.instance = nullptr;
    s.provider = nullptr;
    s.providerSubscription = 0;
    s.canShowInterstitial = true;
    s.onRewardedVideoShown = nullptr;
    s.onAdsInitEvent.UnsubscribeAll();
    s.onAdsNotInitEvent.UnsubscribeAll();
    s.deferredDisable = 0;
    s.held = false;
    s.hook = nullptr;
    s.staleTraced.clear();
    s.sessionStarted = false;
    s.sessionInterstitials = 0;
    s.wallClock = nullptr;
}
