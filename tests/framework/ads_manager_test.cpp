// The advert façade in front of a provider over the simulated network: what is dropped before a
// provider registers, the interstitial cool-down, the game held while an interstitial shows, and
// rewards paid once per video watched to its end.
#include "services/ads/AdsManager.h"
#include "services/ads/IAds.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"
#include "framework/save/SaveManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using engine::AdFormat;
using engine::AdNetwork;
using engine::AdNetworkSettings;

namespace {

// One engine step. Seconds turns a span into a whole number of these, so a span under half a step
// runs no frame at all.
constexpr float kDt = 0.1f;

// A provider as the real ones work: it registers at its start, keeps one interstitial and one
// rewarded video loading, holds the game while an interstitial shows and pays inside the reward.
class TestProvider final : public IAds {
public:
    // Counts what the façade lets through, raised before the load check, so a request with nothing
    // loaded still counts as one that reached the provider.
    int interstitialRequests = 0;
    int rewardedRequests = 0;
    int disabled = 0;
    bool payTwice = false;  // an SDK that reports the reward twice

    // The loads go out before registering, so a call the façade passes on while registering, such
    // as a DisableAds that was waiting, finds both handles already set.
    void InitAds() override {
        LoadInterstitial();
        LoadRewarded();
        AdsManager::InitAds(this);
    }
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowInterstitial() override {
        ++interstitialRequests;
        AdNetwork& net = *AdNetwork::Current();
        // With nothing loaded the method leaves before taking a hold or counting a show, so the
        // game keeps running and there is no ending to wait for.
        if (!net.IsLoaded(interstitial_)) return;
        engine::AdShowCallbacks c;
        // Closing and failing share one ending, because either way the hold must be released and
        // the next interstitial must start loading.
        c.closed = [this] { InterstitialEnded(); };
        c.failed = [this](int, const std::string&) { InterstitialEnded(); };
        net.Show(interstitial_, std::move(c));
        // The hold is taken after Show returns, so it relies on a failure being reported in a
        // later step. One reported inside Show would release first, and the hold would then have
        // no ending event to follow it.
        AdsManager::HoldForInterstitial();
        AdsManager::CountInterstitialShown();
    }
    void ShowRewarded(std::function<void()> rewardCallback) override {
        ++rewardedRequests;
        AdNetwork& net = *AdNetwork::Current();
        // Returning here drops the callback: it is not kept for the next video, and reward_ is
        // left as it was.
        if (!net.IsLoaded(rewarded_)) return;
        // Stored before Show, so that the rewarded event finds it whenever it comes.
        reward_ = std::move(rewardCallback);
        engine::AdShowCallbacks c;
        // reward_ is not cleared after the first call, so payTwice runs the same callback twice.
        // Paying once is therefore left to what the façade passed in, which is what the test of
        // repeated reports checks.
        c.rewarded = [this] {
            if (reward_) reward_();
            if (payTwice && reward_) reward_();
            RewardedAdCompleteEvent();
        };
        c.closed = [this] { RewardedEnded(); };
        c.failed = [this](int, const std::string&) { RewardedEnded(); };
        net.Show(rewarded_, std::move(c));
    }
    void DisableAds() override { ++disabled; }
    bool IsRewardedAvailable() override { return AdNetwork::Current()->IsLoaded(rewarded_); }

protected:
    // Registration waits for the component's Start, so the façade has no provider until the engine
    // has stepped after AddProvider creates the object.
    void Start() override { InitAds(); }

private:
    // No load callback is passed; readiness is polled through IsLoaded. An unfilled load is not
    // tried again here, since a new one starts only when a show ends, so a test must set fillRate
    // before AddProvider.
    void LoadInterstitial() { interstitial_ = AdNetwork::Current()->Load(AdFormat::Interstitial, "inter", nullptr); }
    void LoadRewarded() { rewarded_ = AdNetwork::Current()->Load(AdFormat::Rewarded, "rewarded", nullptr); }
    void InterstitialEnded() {
        AdsManager::ReleaseAfterInterstitial();
        LoadInterstitial();
    }
    // Clearing reward_ first means a video closed early drops its callback unpaid, and a reward
    // reported after the ending finds nothing to call.
    void RewardedEnded() {
        reward_ = nullptr;
        RewardedAdCompleteEvent();
        LoadRewarded();
    }

    int interstitial_ = 0;
    int rewarded_ = 0;
    std::function<void()> reward_;
};

class AdsFacade : public ::testing::Test {
protected:
    // Lives as long as the fixture and is not cleared by Boot, so records of earlier cases in a
    // table stay in it. Tests that boot repeatedly compare against a count taken beforehand.
    engine::TraceCapture trace;
    std::unique_ptr<engine::Engine> engine;
    AdNetwork* net = nullptr;
    AdsManager* facade = nullptr;
    TestProvider* provider = nullptr;

    AdsFacade() { Boot(); }
    // The engine goes first, so the components are torn down while the façade's static state still
    // stands. The reset then keeps that state from reaching the next test.
    ~AdsFacade() override {
        engine.reset();
        AdsManager::ResetForTests();
    }

    // A fresh engine with the network (every load filled after 0.5 s) and the façade, no provider.
    void Boot(bool _surviving = false) {
        // The old engine is destroyed before the new one is made, so the two do not overlap. This
        // leaves net, facade and provider dangling until they are set again below.
        engine.reset();
        AdsManager::ResetForTests();
        engine = std::make_unique<engine::Engine>();
        // A fixed seed at each boot makes random draws repeat from run to run.
        engine::Random::Seed(3);
        net = &engine->GetOrAddSystem<AdNetwork>();
        net->settings = AdNetworkSettings{};
        net->settings.fillRate = 1.0;
        net->settings.latency = 0.5;
        facade = engine->CreateObject("Ads")->AddComponentWith<AdsManager>(
            [_surviving](AdsManager& _a) { _a.dntDestroyOnLoad = _surviving; });
        provider = nullptr;
    }
    // The provider's object; it registers in its Start, and its adverts have loaded a second later.
    void AddProvider(bool _payTwice = false) {
        // The loads start only in the first step of the Seconds call below. With a latency of 0.5
        // s, one second covers both that step and the fill.
        provider = engine->CreateObject("Provider")->AddComponent<TestProvider>();
        provider->payTwice = _payTwice;
        Seconds(1.0f);
    }
    void Seconds(float _s) {
        // Adding 0.5 rounds to the nearest frame count; plain truncation could lose a frame when
        // the float quotient falls just short. For example, 0.3 s gives 3 steps and 61 s gives
        // 610.
        for (int i = 0, n = static_cast<int>(_s / kDt + 0.5f); i < n; ++i) engine->Step(kDt);
    }
    // Lists the outcomes for one format in the order traced, with a reason in brackets where there
    // is one, as in "ignored (no provider)".
    std::vector<std::string> Outcomes(const std::string& _format) const {
        std::vector<std::string> out;
        for (const auto& r : trace.Of("advert")) {
            if (r.value("format", "") != _format) continue;
            std::string what = r.value("what", "");
            if (r.contains("reason")) what += " (" + r.value("reason", "") + ")";
            out.push_back(what);
        }
        return out;
    }
    // Matches the outcome without its reason, unlike the strings Outcomes builds.
    int Count(const std::string& _format, const std::string& _what) const {
        int n = 0;
        for (const auto& r : trace.Of("advert"))
            if (r.value("format", "") == _format && r.value("what", "") == _what) ++n;
        return n;
    }
};

TEST_F(AdsFacade, RequestsBeforeAProviderRegistersAreDroppedNotQueued) {
    int paid = 0;
    AdsManager::ShowInterstitial(false);
    AdsManager::ShowRewarded([&] { ++paid; });
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
    EXPECT_FALSE(AdsManager::isInit());
    AddProvider();
    // Long enough for a queued request to surface, as both adverts have been loaded since
    // AddProvider.
    Seconds(10);
    ASSERT_TRUE(AdsManager::isInit());
    EXPECT_EQ(provider->interstitialRequests, 0);
    EXPECT_EQ(provider->rewardedRequests, 0);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(Outcomes("interstitial"), (std::vector<std::string>{"request", "ignored (no provider)"}));
    EXPECT_EQ(Outcomes("rewarded"), (std::vector<std::string>{"request", "ignored (no provider)"}));
    EXPECT_TRUE(AdsManager::canShowInterstitial()) << "a dropped request starts no cool-down";
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
}

TEST_F(AdsFacade, TheInterstitialCoolDownIgnoresRequestsUntilItHasRunOut) {
    struct Case {
        float secondsApart;
        bool secondPasses;
    };
    // The waits of 59 s and 61 s bracket the 60 s cool-down with a second to spare on each side,
    // so rounding in the summed steps cannot decide the result.
    for (const Case c : {Case{10, false}, Case{59, false}, Case{61, true}}) {
        SCOPED_TRACE(c.secondsApart);
        Boot();
        // Has to stand between Boot, which puts the rate back to 1, and AddProvider, whose loads
        // use it.
        net->settings.fillRate = 0.0;  // nothing shown: a shown one would hold game time meanwhile
        AddProvider();
        AdsManager::ShowInterstitial(false);
        Seconds(c.secondsApart);
        AdsManager::ShowInterstitial(false);
        EXPECT_EQ(provider->interstitialRequests, c.secondPasses ? 2 : 1);
    }
}

TEST_F(AdsFacade, ARequestWithNothingLoadedStillStartsTheCoolDown) {
    net->settings.fillRate = 0.0;
    AddProvider();
    AdsManager::ShowInterstitial(false);
    EXPECT_EQ(provider->interstitialRequests, 1);
    EXPECT_TRUE(net->OnScreen().empty());
    // The cool-down starts when a request is forwarded, not when an advert appears.
    EXPECT_FALSE(AdsManager::canShowInterstitial());
    Seconds(10);
    AdsManager::ShowInterstitial(false);
    EXPECT_EQ(provider->interstitialRequests, 1);
    EXPECT_EQ(Outcomes("interstitial"),
              (std::vector<std::string>{"request", "forwarded", "request", "ignored (cool-down)"}));
}

TEST_F(AdsFacade, AnInstantRequestNeitherWaitsForNorMovesTheCoolDown) {
    net->settings.fillRate = 0.0;
    AddProvider();
    AdsManager::ShowInterstitial(true);
    EXPECT_TRUE(AdsManager::canShowInterstitial()) << "an instant request starts no cool-down";
    AdsManager::ShowInterstitial(false);
    Seconds(30);
    // At 30 s this is the third request to reach the provider. Had it restarted the cool-down, the
    // wait would last until 90 s and the ordinary request at 61 s would be ignored.
    AdsManager::ShowInterstitial(true);
    EXPECT_EQ(provider->interstitialRequests, 3) << "the instant one passes during the cool-down";
    Seconds(31);
    AdsManager::ShowInterstitial(false);
    EXPECT_EQ(provider->interstitialRequests, 4) << "the cool-down ends 60 s after the first, not reset";
}

TEST_F(AdsFacade, TimeScaleAndVolumeComeBackAfterEveryInterstitialOutcome) {
    struct Case {
        const char* name;
        AdNetworkSettings::Viewer viewer;
        double showFailRate;
        bool personCloses;
    };
    const Case cases[] = {
        {"watched and closed", AdNetworkSettings::Viewer::Watch, 0.0, false},
        {"closed by a person", AdNetworkSettings::Viewer::Person, 0.0, true},
        {"failed to show", AdNetworkSettings::Viewer::Watch, 1.0, false},
    };
    AddProvider();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net->settings.viewer = c.viewer;
        net->settings.showFailRate = c.showFailRate;
        // Neither value is the usual 1, so a release that reset to defaults instead of restoring
        // would show up.
        engine->SetTimeScale(0.5f);
        engine::AudioListener::SetVolume(0.4f);
        // Instant, because the cases run only seconds apart and a cool-down would otherwise block
        // the later ones.
        AdsManager::ShowInterstitial(true);
        EXPECT_EQ(engine->time().timeScale, 0.0f) << "game time stands still";
        EXPECT_EQ(engine::AudioListener::volume(), 0.0f) << "and the sound is silent";
        Seconds(5);
        if (c.personCloses) {
            ASSERT_EQ(net->OnScreen().size(), 1u);
            net->Close(net->OnScreen()[0].id);
            // One step lets the close reach the provider, which releases the hold.
            Seconds(0.1f);
        }
        EXPECT_TRUE(net->OnScreen().empty());
        EXPECT_EQ(engine->time().timeScale, 0.5f) << "the time scale the game had, not 1";
        EXPECT_EQ(engine::AudioListener::volume(), 0.4f);
        Seconds(1);  // the next interstitial loads
    }
    // An interstitial that goes with its scene reports no end: the game is not left frozen.
    engine->SetTimeScale(0.5f);
    // The last case left showFailRate at 1, but no frame runs before the objects are destroyed, so
    // a failure event cannot be what gives the time back.
    AdsManager::ShowInterstitial(true);
    ASSERT_EQ(engine->time().timeScale, 0.0f);
    engine->DestroyImmediate(&facade->gameObject());
    engine->DestroyImmediate(&provider->gameObject());
    EXPECT_EQ(engine->time().timeScale, 0.5f);
    EXPECT_EQ(engine::AudioListener::volume(), 0.4f);
    // An ending reported with nothing held (a load failure) changes nothing.
    engine->SetTimeScale(0.0f);
    // No façade object is left and nothing is held. A release that wrote back its remembered
    // values regardless would turn the game's own 0 into 0.5.
    AdsManager::ReleaseAfterInterstitial();
    EXPECT_EQ(engine->time().timeScale, 0.0f);
    EXPECT_EQ(engine::AudioListener::volume(), 0.4f);
}

TEST_F(AdsFacade, ARewardIsPaidOncePerVideoWatchedToItsEnd) {
    struct Case {
        const char* name;
        AdNetworkSettings::Viewer viewer;
        double fillRate, showFailRate;
        bool payTwice;
        int paid;
    };
    const Case cases[] = {
        {"watched", AdNetworkSettings::Viewer::Watch, 1, 0, false, 1},
        {"watched, reported twice", AdNetworkSettings::Viewer::Watch, 1, 0, true, 1},
        {"closed early", AdNetworkSettings::Viewer::Close, 1, 0, false, 0},
        {"failed to show", AdNetworkSettings::Viewer::Watch, 1, 1, false, 0},
        {"nothing loaded", AdNetworkSettings::Viewer::Watch, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        net->settings.fillRate = c.fillRate;
        net->settings.showFailRate = c.showFailRate;
        net->settings.viewer = c.viewer;
        AddProvider(c.payTwice);
        // The trace spans all the cases, so only the increase counts: the second case starts with
        // one payment already recorded.
        const int traced = Count("rewarded", "paid");
        int paid = 0;
        AdsManager::ShowRewarded([&] { ++paid; });
        Seconds(10);
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(Count("rewarded", "paid") - traced, c.paid);
    }
}

TEST_F(AdsFacade, TheArgumentlessRequestPaysItsOneShotCallbackOnlyForAReward) {
    AddProvider();
    int shown = 0;
    AdsManager::OnRewardedVideoShown() = [&] { ++shown; };
    AdsManager::ShowRewarded();
    Seconds(10);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(AdsManager::OnRewardedVideoShown()) << "cleared after the video";

    // The second video began loading when the first one ended, so only the viewer's behaviour has
    // to change here.
    net->settings.viewer = AdNetworkSettings::Viewer::Close;
    AdsManager::OnRewardedVideoShown() = [&] { ++shown; };
    AdsManager::ShowRewarded();
    Seconds(10);
    EXPECT_EQ(shown, 1) << "a video closed early pays nothing";
    EXPECT_FALSE(AdsManager::OnRewardedVideoShown()) << "and the one-shot callback is spent";
}

TEST_F(AdsFacade, DisableAdsWaitsForAProviderAndRunsOnce) {
    // Both calls come before a provider exists and collapse into one pending request, so
    // registering runs DisableAds once, not twice.
    AdsManager::DisableAds();
    AdsManager::DisableAds();
    AddProvider();
    EXPECT_EQ(provider->disabled, 1);
    AdsManager::DisableAds();
    EXPECT_EQ(provider->disabled, 2) << "with a provider it runs at once";
}

TEST_F(AdsFacade, ASecondSurvivingFacadeDestroysItselfAndTheFirstStaysRegistered) {
    // Replaces the engine the fixture's constructor booted, whose façade was not a surviving one.
    Boot(true);
    AddProvider();
    ASSERT_TRUE(AdsManager::isInit());
    engine::GameObject* secondObject = engine->CreateObject("Ads again");
    secondObject->AddComponentWith<AdsManager>([](AdsManager& _a) { _a.dntDestroyOnLoad = true; });
    // A Ref reads as null once its object is destroyed, where the raw pointer would dangle.
    engine::Ref<engine::GameObject> second(secondObject);
    Seconds(0.1f);
    EXPECT_FALSE(second.Get()) << "the newcomer is gone";
    EXPECT_EQ(AdsManager::Instance(), facade);
    EXPECT_TRUE(AdsManager::isInit()) << "the provider stays registered";
}

TEST_F(AdsFacade, AHoldLastsWhileAnAdvertHasTheScreenAndEndsWhenItsViewGoes) {
    // Kept short so that the 40 s hold below clearly outlasts it.
    facade->interstitialTimeout = 2;
    AddProvider();
    engine::AudioListener::SetVolume(0.5f);
    // No advert takes the screen (a show that failed without a word): given back within the grace.
    AdsManager::HoldForInterstitial();
    // The two checks, at 0.3 s and 0.6 s, bracket the grace period. The time scale is 0
    // throughout, so the grace cannot be counted in scaled game time.
    Seconds(0.3f);
    EXPECT_TRUE(AdsManager::holdingForInterstitial());
    Seconds(0.3f);
    EXPECT_FALSE(AdsManager::holdingForInterstitial());
    EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.5f);
    EXPECT_EQ(Count("interstitial", "released"), 1);
    AdsManager::ReleaseAfterInterstitial();  // the end, after all: nothing more
    EXPECT_FLOAT_EQ(engine->time().timeScale, 1);

    // An advert on the screen for 40 s, far past every timeout: held all along, and given back in
    // the frame its view goes, whatever its events say.
    AdsManager::HoldForInterstitial();
    // Losing focus stands for an advert's view covering the game; no advert is shown through the
    // network here.
    engine->SetFocused(false);
    Seconds(40);
    EXPECT_TRUE(AdsManager::holdingForInterstitial());
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
    // Regaining focus ends the hold within this call, as no step runs before the checks.
    engine->SetFocused(true);
    EXPECT_FALSE(AdsManager::holdingForInterstitial());
    EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.5f);
    EXPECT_EQ(Count("interstitial", "released"), 1) << "the provider writes the advert's end";
    EXPECT_EQ(Count("interstitial", "timed out"), 0);
}

TEST_F(AdsFacade, InterstitialsWaitForASessionsFirstMinuteAndTheFirstDayAndStopAtTheSessionsCap) {
    double now = 2'000'000'000;
    // The clock reads now by reference, so adding to it moves the date while engine time stands
    // still. The session's first minute follows engine time and the first day follows this clock.
    AdsManager::SetWallClock([&now] { return now; });
    facade->maxInterstitialsPerSession = 2;
    facade->noInterstitialAtSessionStart = 60;
    facade->noInterstitialAfterInstall = 24 * 3600;
    AddProvider();
    auto ask = [&] {
        // Instant requests pass the cool-down, which leaves the session start, the first day and
        // the cap to decide.
        AdsManager::ShowInterstitial(true);
        Seconds(5);  // shown and closed, if it was
        const auto outcomes = Outcomes("interstitial");
        // Searches from the newest record back, past any show or close events, to the last one
        // that says whether the request was let through.
        for (auto it = outcomes.rbegin(); it != outcomes.rend(); ++it)
            if (it->starts_with("ignored") || *it == "forwarded") return *it;
        return std::string("none");
    };
    // About a second into the session both the minute and the day apply, and the session start is
    // the reason given.
    EXPECT_EQ(ask(), "ignored (session start)");
    Seconds(60);
    EXPECT_EQ(ask(), "ignored (first day)") << "the first start is today";
    // Ten seconds short of a full day since the first start; the 20 s added next takes it ten
    // seconds past.
    now += 24 * 3600 - 10;
    EXPECT_EQ(ask(), "ignored (first day)");
    now += 20;
    EXPECT_EQ(ask(), "forwarded");
    EXPECT_EQ(ask(), "forwarded");
    EXPECT_EQ(ask(), "ignored (session cap)");
    EXPECT_EQ(AdsManager::interstitialsThisSession(), 2);
    EXPECT_EQ(net->opened(AdFormat::Interstitial), 2);

    // A first start that cannot be read, or lies in the future, counts as now.
    for (const char* stored : {"soon", "9999999999999"}) {
        Brelk::Save::SaveManager::SetKey<std::string>(AdsManager::kFirstStartKey, stored);
        // Two interstitials have already used up the cap of 2, so it is lifted to let the
        // first-day rule give the answer.
        facade->maxInterstitialsPerSession = 0;
        EXPECT_EQ(ask(), "ignored (first day)") << stored;
    }
}

TEST_F(AdsFacade, FailedLoadsWaitLongerEachTimeUpToTheCeiling) {
    facade->loadRetryCeiling = 20;
    facade->loadRetryJitter = 0.2f;
    struct Case {
        int failures;
        float low, high;
    };
    // The wait doubles from 3 s, is cut to the ceiling and then varies by 20% from the second
    // failure on. Two failures give 6 s, so 4.8 to 7.2; four give 24 s, cut to 20, so 16 to 24.
    // The jitter can therefore pass the ceiling.
    const Case cases[] = {{1, 3, 3}, {2, 4.8f, 7.2f}, {3, 9.6f, 14.4f}, {4, 16, 24}, {9, 16, 24}};
    for (const Case& c : cases)
        for (int draw = 0; draw < 20; ++draw) {
            // The wait is random, so each case is drawn 20 times and checked against its range,
            // not one value.
            const float wait = AdsManager::RetryWait(3, c.failures);
            EXPECT_GE(wait, c.low - 1e-4f) << c.failures;
            EXPECT_LE(wait, c.high + 1e-4f) << c.failures;
        }
    facade->loadRetryCeiling = 2;  // below the first wait: the first wait stays
    EXPECT_FLOAT_EQ(AdsManager::RetryWait(3, 1), 3);
}

}  // namespace
