// Both advert providers over their SDK stand-ins while the simulated network's events are lost,
// doubled, held back, late and raised on another thread (a table of fault mixes, then seeded random
// ones): every video watched to its reward pays its own request exactly once when its reward reached
// the game, an abandoned one pays nothing, rewards are paid on the main thread, an interstitial opens
// at most once a request, and once an advert is over (or its end never comes) the game runs and is
// heard again.
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/GoogleMobileAds.h"
#include "engine/platform/MaxSdk.h"
#include "services/ads/AdsManager.h"
#include "services/ads/google/AdMob.h"
#include "services/ads/max/AppLovinMediationManager.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using engine::AdFaultMix;
using engine::AdFormat;
using engine::AdNetwork;
using Viewer = engine::AdNetworkSettings::Viewer;

namespace {

constexpr float kDt = 0.1f;
constexpr float kVolume = 0.8f;  // the player's own volume, to be given back exactly

enum class Provider { Google, Max };
const char* Name(Provider p) { return p == Provider::Google ? "google" : "max"; }

std::string Describe(const AdFaultMix& m) {
    return fmt::format("drop={:.2f},dup={:.2f},reorder={:.2f},delay={:.2f},max-delay={:.2f}{}", m.drop, m.duplicate,
                       m.reorder, m.delay, m.maxDelay, m.thread ? ",thread" : "");
}

class AdvertsUnderFaults : public ::testing::Test {
protected:
    std::unique_ptr<engine::Engine> engine;
    AdNetwork* net = nullptr;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> paid;  // by request
    int paidOffMain = 0;
    int views = 0, completed = 0, interstitials = 0;

    ~AdvertsUnderFaults() override {
        engine.reset();
        AdsManager::ResetForTests();
    }

    void Boot(Provider provider, const AdFaultMix& mix, std::uint64_t seed) {
        engine.reset();
        AdsManager::ResetForTests();
        engine::GoogleMobileAds::Install(nullptr);
        engine::MaxSdk::Install(nullptr);
        engine = std::make_unique<engine::Engine>();
        engine::Random::Seed(seed);
        engine::AudioListener::SetVolume(kVolume);
        net = &engine->GetOrAddSystem<AdNetwork>();
        net->settings.fillRate = 1;
        net->settings.latency = 0.3;
        net->settings.rewardedLength = 2;
        net->settings.interstitialCloseDelay = 1;
        net->settings.faults = mix;
        if (provider == Provider::Max) engine->GetOrAddSystem<engine::SimulatedMaxSdk>().settings.initLatency = 0.2;
        engine::GameObject* ads = engine->CreateObject("Ads");
        ads->AddComponentWith<AdsManager>([](AdsManager& a) {
            a.SetKeys("banner-unit", "interstitial-unit", "rewarded-unit", "sdk-key");
            a.interstitialTimeout = 6;
            a.rewardedTimeout = 10;
            a.lateRewardGrace = 4;
        });
        if (provider == Provider::Google) {
            ads->AddComponent<AdMob>();
        } else {
            ads->AddComponentWith<AppLovinMediationManager>([](AppLovinMediationManager& m) { m.MaxSdkKey = "sdk-key"; });
        }
        paid.clear();
        paidOffMain = 0;
        views = completed = interstitials = 0;
    }

    float TimeScale() const { return engine->time().timeScale; }
    bool FullScreenOnScreen() const {
        for (const engine::PresentedAd& ad : net->OnScreen())
            if (ad.format != AdFormat::Banner) return true;
        return false;
    }
    int Records(const char* format, const char* what) const {
        int n = 0;
        for (const auto& r : engine::EventTrace::RecordsOf("advert"))
            n += r.value("format", "") == format && r.value("what", "") == what ? 1 : 0;
        return n;
    }
    void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(s / kDt + 0.5f); i < n; ++i) engine->Step(kDt);
    }
    // Steps until `ready` or `limit` seconds have gone.
    template <typename F>
    bool Until(F ready, float limit) {
        for (int i = 0, n = static_cast<int>(limit / kDt); i < n; ++i) {
            if (ready()) return true;
            engine->Step(kDt);
        }
        return ready();
    }

    // One rewarded request, followed until its video is settled.
    void RewardedRound(Viewer viewer, double showFailRate) {
        net->settings.viewer = viewer;
        net->settings.showFailRate = showFailRate;
        // The SDKs' state is read, not only heard: a video is offered again whatever events were lost.
        ASSERT_TRUE(Until([] { return AdsManager::IsRewardedAvailable(); }, 20)) << "no video offered any more";
        const int earnedBefore = net->rewardsEarned();
        const int sentBefore = net->faultStats().rewardsSent;
        const std::size_t request = paid.size();
        paid.push_back(0);
        AdsManager::ShowRewarded([this, request] {
            ++paid[request];
            if (std::this_thread::get_id() != mainThread) ++paidOffMain;
        });
        Seconds(10 + 4 + 2);  // the timeout, the grace for a late reward, the payment
        const int earned = net->rewardsEarned() - earnedBefore;
        const int reached = net->faultStats().rewardsSent - sentBefore;
        ++views;
        completed += earned;
        SCOPED_TRACE(fmt::format("request {}: earned {}, reward reached the game {} times", request, earned, reached));
        EXPECT_LE(reached, earned) << "a reward event only for a video watched to its reward";
        EXPECT_EQ(paid[request], reached > 0 ? 1 : 0);
        for (std::size_t i = 0; i < request; ++i) EXPECT_LE(paid[i], 1) << "an older request paid again";
        EXPECT_FLOAT_EQ(TimeScale(), 1);
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), kVolume);
    }

    // One interstitial request (instant: no cool-down between the rounds).
    void InterstitialRound(Viewer viewer, double showFailRate) {
        net->settings.viewer = viewer;
        net->settings.showFailRate = showFailRate;
        Seconds(2);
        const int openedBefore = net->opened(AdFormat::Interstitial);
        AdsManager::ShowInterstitial(true);
        // Held only while an advert is on the screen, and let go within a second of its going, however
        // the events go.
        int heldFrames = 0, longestHold = 0;
        double heldBare = 0, longestBare = 0;
        for (int i = 0; i < 80; ++i) {
            engine->Step(kDt);
            const bool held = TimeScale() == 0 || engine::AudioListener::volume() != kVolume;
            heldFrames = TimeScale() == 0 ? heldFrames + 1 : 0;
            longestHold = std::max(longestHold, heldFrames);
            heldBare = held && !FullScreenOnScreen() ? heldBare + kDt : 0;
            longestBare = std::max(longestBare, heldBare);
        }
        EXPECT_LE(longestBare, 1.0 + 1e-6) << "held with no advert on the screen";
        const int opened = net->opened(AdFormat::Interstitial) - openedBefore;
        interstitials += opened;
        EXPECT_LE(opened, 1) << "shown twice for one request";
        if (showFailRate == 0) {
            EXPECT_EQ(opened, 1) << "an interstitial is offered again whatever events were lost";
        }
        EXPECT_LE(longestHold, 62) << "held past the timeout";
        EXPECT_FLOAT_EQ(TimeScale(), 1);
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), kVolume);
    }

    // A day of adverts: watched, closed early and failing videos, interstitials between them.
    void Play(Provider provider, const AdFaultMix& mix, std::uint64_t seed) {
        SCOPED_TRACE(fmt::format("{} under {} (seed {})", Name(provider), Describe(mix), seed));
        Boot(provider, mix, seed);
        RewardedRound(Viewer::Watch, 0);
        InterstitialRound(Viewer::Watch, 0);
        RewardedRound(Viewer::Close, 0);
        RewardedRound(Viewer::Watch, 0.5);
        InterstitialRound(Viewer::Watch, 0.5);
        RewardedRound(Viewer::Watch, 0);
        InterstitialRound(Viewer::Watch, 0);
        EXPECT_EQ(paidOffMain, 0) << "rewards are paid on the main thread";
    }
};

AdFaultMix Mix(double drop, double dup, double reorder, double delay, bool thread) {
    AdFaultMix m;
    m.drop = drop;
    m.duplicate = dup;
    m.reorder = reorder;
    m.delay = delay;
    m.thread = thread;
    return m;
}

TEST_F(AdvertsUnderFaults, EveryMixOfTheTablePaysOncePerWatchedVideoAndNeverLeavesTheGameHeld) {
    const AdFaultMix mixes[] = {
        Mix(0, 0, 0, 0, false),       Mix(0.3, 0, 0, 0, false), Mix(0, 0.6, 0, 0, false),
        Mix(0, 0, 0.6, 0, false),     Mix(0, 0, 0, 0.7, false), Mix(0, 0, 0, 0, true),
        Mix(0.1, 0.1, 0.2, 0.5, true), Mix(1, 0, 0, 0, false),
    };
    for (Provider provider : {Provider::Google, Provider::Max}) {
        int watched = 0;
        for (const AdFaultMix& mix : mixes) {
            Play(provider, mix, 21);
            watched += completed;
        }
        EXPECT_GT(watched, 10) << Name(provider) << ": the rounds really showed videos";
    }
}

TEST_F(AdvertsUnderFaults, SeededRandomMixes) {
    for (Provider provider : {Provider::Google, Provider::Max}) {
        for (std::uint64_t seed = 1; seed <= 100; ++seed) {
            std::mt19937_64 draw(seed * 7919);
            std::uniform_real_distribution<double> u(0, 1);
            AdFaultMix mix = Mix(0.4 * u(draw), 0.5 * u(draw), 0.5 * u(draw), 0.8 * u(draw), u(draw) < 0.5);
            mix.maxDelay = 2 * u(draw);
            Play(provider, mix, seed);
            if (HasFailure()) return;  // the first failing seed is the one to look at
        }
    }
}

AdFaultMix Parse(double drop, double dup, double reorder, double delay, double maxDelay, bool thread) {
    AdFaultMix m = Mix(drop, dup, reorder, delay, thread);
    m.maxDelay = maxDelay;
    return m;
}

// Every event sent twice and late: a late copy of video A's events must not reach video B's request.
TEST_F(AdvertsUnderFaults, ALateCopyOfAnEarlierVideosRewardNeverPaysTheNextRequest) {
    for (Provider provider : {Provider::Google, Provider::Max}) {
        int bPaid = 0, aPaid = 0;
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(fmt::format("{} seed {}", Name(provider), seed));
            Boot(provider, Parse(0, 1, 0, 1, 3, false), seed);
            net->settings.viewer = Viewer::Watch;
            ASSERT_TRUE(Until([] { return AdsManager::IsRewardedAvailable(); }, 20));
            int a = 0, b = 0;
            AdsManager::ShowRewarded([&a] { ++a; });
            Seconds(2.5);  // A watched to its end
            ASSERT_TRUE(Until([] { return AdsManager::IsRewardedAvailable(); }, 20));
            net->settings.viewer = Viewer::Close;  // B closed after a second
            AdsManager::ShowRewarded([&b] { ++b; });
            Seconds(12);
            aPaid += a;
            bPaid += b;
            EXPECT_LE(a, 1);
        }
        EXPECT_EQ(bPaid, 0) << Name(provider) << ": a video closed early paid";
        EXPECT_GT(aPaid, 20) << Name(provider) << ": the watched videos paid";
    }
}

// A video that fails to show, its failure sent twice and late, then one watched to its end: the late
// failure must neither drop the watched video's reward nor let another video start over it.
TEST_F(AdvertsUnderFaults, ALateCopyOfAnEarlierFailureLeavesTheVideoOnTheScreenAlone) {
    for (Provider provider : {Provider::Google, Provider::Max}) {
        int lost = 0;
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(fmt::format("{} seed {}", Name(provider), seed));
            Boot(provider, Parse(0, 1, 0, 1, 3, false), seed);
            net->settings.viewer = Viewer::Watch;
            ASSERT_TRUE(Until([] { return AdsManager::IsRewardedAvailable(); }, 20));
            net->settings.showFailRate = 1;
            AdsManager::ShowRewarded([] { ADD_FAILURE() << "a video that never played paid"; });
            Seconds(0.3);
            net->settings.showFailRate = 0;
            ASSERT_TRUE(Until([] { return AdsManager::IsRewardedAvailable(); }, 20));
            int b = 0, offered = 0;
            const int sentBefore = net->faultStats().rewardsSent;
            AdsManager::ShowRewarded([&b] { ++b; });
            const int opened = net->opened(AdFormat::Rewarded);
            for (int i = 0; i < 120; ++i) {
                engine->Step(kDt);
                if (FullScreenOnScreen() && AdsManager::IsRewardedAvailable()) ++offered;
                if (FullScreenOnScreen()) AdsManager::ShowRewarded([] {});  // a second request meanwhile
            }
            EXPECT_EQ(offered, 0) << "a second video offered while one is on the screen";
            EXPECT_LE(net->opened(AdFormat::Rewarded) - opened, 1) << "a second video started over the first";
            if (net->faultStats().rewardsSent > sentBefore && b != 1) ++lost;
        }
        EXPECT_EQ(lost, 0) << Name(provider) << ": watched videos whose reward reached the game went unpaid";
    }
}

// An interstitial and a video left on the screen by a person far past every timeout: the game stays
// held under the interstitial, nothing is destroyed or paid under them, and each is over when closed.
TEST_F(AdvertsUnderFaults, AnAdvertLeftOnTheScreenIsNeverTimedOut) {
    for (Provider provider : {Provider::Google, Provider::Max}) {
        SCOPED_TRACE(Name(provider));
        Boot(provider, AdFaultMix{}, 5);
        AdsManager* facade = AdsManager::Instance();
        facade->interstitialTimeout = AdsManager::kDefaultInterstitialTimeout;
        facade->rewardedTimeout = AdsManager::kDefaultRewardedTimeout;
        net->settings.viewer = Viewer::Person;
        Seconds(2);
        AdsManager::ShowInterstitial(true);
        Seconds(40);
        std::vector<engine::PresentedAd> shown = net->OnScreen();
        ASSERT_TRUE(FullScreenOnScreen()) << "the interstitial is still there";
        EXPECT_FLOAT_EQ(TimeScale(), 0);
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
        for (const auto& ad : shown)
            if (ad.format == AdFormat::Interstitial) net->Close(ad.id);
        Seconds(0.3);
        EXPECT_FLOAT_EQ(TimeScale(), 1);
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), kVolume);

        ASSERT_TRUE(Until([] { return AdsManager::IsRewardedAvailable(); }, 20));
        int paid = 0;
        AdsManager::ShowRewarded([&paid] { ++paid; });
        Seconds(70);
        EXPECT_TRUE(FullScreenOnScreen()) << "the video is still there";
        // MAX pays inside its reward event, at the video's end; Google once the video has closed.
        EXPECT_EQ(paid, provider == Provider::Max ? 1 : 0);
        for (const auto& ad : net->OnScreen())
            if (ad.format == AdFormat::Rewarded) net->Close(ad.id);
        Seconds(1);
        EXPECT_EQ(paid, 1);
        EXPECT_EQ(Records("interstitial", "timed out") + Records("rewarded", "timed out"), 0);
    }
}

// One trace record per thing that happened: a doubled opening is one "shown", a lost one too (the
// advert's view took the screen), a lost close one end; and an interstitial on the screen holds the
// game whether or not its opening was heard.
TEST_F(AdvertsUnderFaults, EachShowIsTracedOnceAndEndsOnce) {
    for (Provider provider : {Provider::Google, Provider::Max}) {
        for (const AdFaultMix& mix : {Parse(0, 1, 0, 0, 2, false), Parse(1, 0, 0, 0, 2, false)}) {
            SCOPED_TRACE(fmt::format("{} under {}", Name(provider), Describe(mix)));
            engine::TraceCapture trace;
            Boot(provider, mix, 9);
            Seconds(6);  // the silent SDK is noticed
            const int before = net->opened(AdFormat::Interstitial);
            AdsManager::ShowInterstitial(true);
            int playedUnder = 0;
            for (int i = 0, n = static_cast<int>(8 / kDt); i < n; ++i) {
                engine->Step(kDt);
                if (FullScreenOnScreen() && TimeScale() != 0) ++playedUnder;
            }
            ASSERT_EQ(net->opened(AdFormat::Interstitial) - before, 1);
            EXPECT_LE(playedUnder, 1) << "frames of play under the interstitial";
            const int ends = Records("interstitial", "closed") + Records("interstitial", "timed out") +
                             Records("interstitial", "failed");
            EXPECT_EQ(ends, 1);
            EXPECT_EQ(Records("interstitial", "shown"), 1);
            EXPECT_EQ(Records("interstitial", "released"), 0) << "the end is the provider's record";

            ASSERT_TRUE(Until([] { return AdsManager::IsRewardedAvailable(); }, 20));
            AdsManager::ShowRewarded(nullptr);
            Seconds(10 + 4 + 2);
            EXPECT_EQ(Records("rewarded", "shown"), 1);
            EXPECT_EQ(Records("rewarded", "closed") + Records("rewarded", "timed out") + Records("rewarded", "failed"), 1);
        }
    }
}

// Every impression becomes one "ad_impression" analytics event with the provider, the format and its
// revenue, however often the SDK reports it.
TEST_F(AdvertsUnderFaults, EachImpressionIsOneAnalyticsEventWithItsRevenue) {
    for (Provider provider : {Provider::Google, Provider::Max}) {
        for (const AdFaultMix& mix : {AdFaultMix{}, Parse(0, 1, 0, 0.5, 2, false)}) {
            SCOPED_TRACE(fmt::format("{} under {}", Name(provider), Describe(mix)));
            engine::TraceCapture trace;
            Boot(provider, mix, 4);
            net->settings.ecpm[1] = 10;  // a cent an interstitial, give or take half
            ASSERT_TRUE(Until([] { return AdsManager::IsRewardedAvailable(); }, 20));
            AdsManager::ShowRewarded([] {});
            Seconds(8);
            AdsManager::ShowInterstitial(true);
            Seconds(8);
            std::map<std::string, int> byFormat;
            for (const auto& r : trace.Of("analytics")) {
                if (r.value("event", "") != "ad_impression") continue;
                const auto& p = r["params"];
                ++byFormat[p.value("ad_format", "")];
                EXPECT_EQ(p.value("ad_platform", ""), provider == Provider::Google ? "admob" : "applovin_max");
                EXPECT_EQ(p.value("currency", ""), "USD");
                const double value = std::stod(p.value("value", "0"));
                if (p.value("ad_format", "") == "interstitial") {
                    EXPECT_GE(value, 0.005 - 1e-6);
                    EXPECT_LE(value, 0.015 + 1e-6);
                }
                EXPECT_GT(value, 0);
            }
            EXPECT_EQ(byFormat["rewarded"], net->opened(AdFormat::Rewarded));
            EXPECT_EQ(byFormat["interstitial"], net->opened(AdFormat::Interstitial));
            EXPECT_EQ(net->opened(AdFormat::Interstitial), 1);
            EXPECT_EQ(byFormat["banner"], 1);
        }
    }
}

// The fault mixes a monkey run broke with: no hold outlives its advert by more than a second.
TEST_F(AdvertsUnderFaults, TheGameGoesOnWithinASecondOfTheAdvertLeaving) {
    const AdFaultMix mixes[] = {Parse(0.15, 0.3, 0.3, 0.3, 4, true), Parse(0.3, 0.3, 0.3, 0.5, 2, true),
                                Parse(0, 0, 0, 0.5, 2, false)};
    for (Provider provider : {Provider::Google, Provider::Max}) {
        for (const AdFaultMix& mix : mixes) {
            for (std::uint64_t seed = 1000; seed < 1010; ++seed) {
                SCOPED_TRACE(fmt::format("{} under {} (seed {})", Name(provider), Describe(mix), seed));
                Boot(provider, mix, seed);
                ASSERT_TRUE(Until([] { return AdsManager::IsRewardedAvailable(); }, 20)) << "the provider started";
                InterstitialRound(Viewer::Watch, 0);
                InterstitialRound(Viewer::Watch, 0.3);
                InterstitialRound(Viewer::Watch, 0);
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
