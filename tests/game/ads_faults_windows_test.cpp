// The result windows' advert buttons with a real provider over the simulated network under fault
// mixes: the win window's double reward pays double once when its video's reward reached the game
// (else nothing, and the plain button still pays), the lose window's skip counts the cup only for a
// video watched to its reward, and the plain button's interstitial between days never leaves the
// game stopped or silent; for both providers.
#include "ResultFixture.h"

#include "engine/audio/AudioListener.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/GoogleMobileAds.h"
#include "engine/platform/MaxSdk.h"
#include "services/ads/google/AdMob.h"
#include "services/ads/max/AppLovinMediationManager.h"

#include <fmt/format.h>

namespace ads_faults_windows_test {

namespace {

using engine::AdFaultMix;

struct MixCase {
    const char* name;
    bool max;
    AdFaultMix mix;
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

class WindowAdverts : public result_test::ResultScene, public ::testing::WithParamInterface<MixCase> {
protected:
    engine::AdNetwork* net = nullptr;
    int startMoney = 0;

    void SetUp() override {
        engine::GoogleMobileAds::Install(nullptr);
        engine::MaxSdk::Install(nullptr);
        ResultScene::SetUp();
        AdsManager::SetRewardedHookForTests(nullptr);  // the real façade and provider from here
        engine::Engine& e = level->engine;
        engine::Random::Seed(17);
        net = &e.GetOrAddSystem<engine::AdNetwork>();
        net->settings.fillRate = 1;
        net->settings.latency = 0.3;
        net->settings.rewardedLength = 2;
        net->settings.interstitialCloseDelay = 1;
        net->settings.faults = GetParam().mix;
        engine::GameObject* ads = e.CreateObject("Ads");
        ads->AddComponentWith<AdsManager>([](AdsManager& a) {
            a.SetKeys("banner-unit", "interstitial-unit", "rewarded-unit", "sdk-key");
            a.interstitialTimeout = 6;
            a.rewardedTimeout = 10;
            a.lateRewardGrace = 4;
        });
        if (GetParam().max) {
            ads->AddComponentWith<AppLovinMediationManager>([](AppLovinMediationManager& m) { m.MaxSdkKey = "sdk-key"; });
        } else {
            ads->AddComponent<AdMob>();
        }
        engine::AudioListener::SetVolume(0.7f);
    }
    void TearDown() override {
        ResultScene::TearDown();
        AdsManager::ResetForTests();
    }

    void Won() {
        gm->SetIndexCurrentLevel(3);  // past the tutorial's days: the plain reward brings an interstitial
        gm->completedLevelsData = Results(100, 92, 90);
        parts.winAnimation->Init(gm->completedLevelsData);
        parts.winWindow->Init(gm->completedLevelsData);
        Show(parts.winObject);
        startMoney = money->CurrentValue();
    }
    int Earned() const { return money->CurrentValue() - startMoney; }
    void ExpectTheGameRuns() {
        EXPECT_FLOAT_EQ(level->engine.time().timeScale, 1);
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.7f);
    }
};

TEST_P(WindowAdverts, TheDoubleRewardPaysOnceWhenItsRewardArrivesAndTheGameGoesOn) {
    for (int day = 0; day < 3; ++day) {
        SCOPED_TRACE(fmt::format("day {}", day));
        Won();
        for (int i = 0; i < 400 && !AdsManager::IsRewardedAvailable(); ++i) Step();
        ASSERT_TRUE(AdsManager::IsRewardedAvailable());
        const int sent = net->faultStats().rewardsSent;
        ASSERT_TRUE(Click(MainLayout::kButtonGetMoneyX2));
        StepSeconds(18);
        const bool reached = net->faultStats().rewardsSent > sent;
        EXPECT_EQ(Earned(), reached ? 564 : 0);
        ExpectTheGameRuns();
        if (!reached) {
            // The window waits; the plain reward still pays, and its interstitial passes.
            ASSERT_TRUE(parts.winObject->activeSelf());
            const int opened = net->opened(engine::AdFormat::Interstitial);
            ASSERT_TRUE(Click(MainLayout::kButtonGetMoney));
            StepSeconds(10);
            EXPECT_EQ(Earned(), 282);
            EXPECT_LE(net->opened(engine::AdFormat::Interstitial) - opened, 1);
            ExpectTheGameRuns();
        }
        EXPECT_FALSE(parts.winObject->activeSelf());
    }
}

TEST_P(WindowAdverts, ThePlainRewardsInterstitialBetweenDaysNeverLeavesTheGameHeld) {
    StepSeconds(3);  // an interstitial loaded
    Won();
    const int opened = net->opened(engine::AdFormat::Interstitial);
    ASSERT_TRUE(Click(MainLayout::kButtonGetMoney));
    StepSeconds(10);
    EXPECT_EQ(net->opened(engine::AdFormat::Interstitial) - opened, 1) << "shown once";
    EXPECT_EQ(Earned(), 282);
    ExpectTheGameRuns();
}

TEST_P(WindowAdverts, TheLoseWindowsSkipCountsTheCupOnlyForAVideoWatchedToItsReward) {
    // The first cup failed by pouring nothing but syrup; the lose window up.
    gm->indexCurrentSublevel = 0;
    for (int frame = 0; frame < 100 && !gm->isGame; ++frame) Step();
    ASSERT_TRUE(gm->isGame);
    gm->SetIsTapSyrup(true);
    for (int frame = 0; frame < 400 && gm->isGame; ++frame) Step();
    gm->SetIsTapSyrup(false);
    StepSeconds(1.5f);
    ASSERT_TRUE(parts.loseObject->activeSelf());
    const int lost = gm->completedLevelsData[0].percent;
    ASSERT_LT(lost, 100);

    // Closed early: nothing counted, the window waits.
    net->settings.viewer = engine::AdNetworkSettings::Viewer::Close;
    for (int i = 0; i < 400 && !AdsManager::IsRewardedAvailable(); ++i) Step();
    ASSERT_TRUE(AdsManager::IsRewardedAvailable());
    ASSERT_TRUE(Click(MainLayout::kButtonSkip));
    StepSeconds(18);
    EXPECT_EQ(gm->completedLevelsData[0].percent, lost);
    EXPECT_TRUE(parts.loseObject->activeSelf());
    ExpectTheGameRuns();

    // Watched: the cup counts as passed when the reward reached the game.
    net->settings.viewer = engine::AdNetworkSettings::Viewer::Watch;
    for (int i = 0; i < 400 && !AdsManager::IsRewardedAvailable(); ++i) Step();
    ASSERT_TRUE(AdsManager::IsRewardedAvailable());
    const int sent = net->faultStats().rewardsSent;
    ASSERT_TRUE(Click(MainLayout::kButtonSkip));
    StepSeconds(18);
    const bool reached = net->faultStats().rewardsSent > sent;
    EXPECT_EQ(gm->completedLevelsData[0].percent, reached ? 100 : lost);
    EXPECT_EQ(parts.loseObject->activeSelf(), !reached);
    ExpectTheGameRuns();
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, WindowAdverts,
    ::testing::Values(MixCase{"GoogleNone", false, Mix(0, 0, 0, 0, false)},
                      MixCase{"GoogleLostAndDoubled", false, Mix(0.3, 0.3, 0, 0, false)},
                      MixCase{"GoogleLateAndReordered", false, Mix(0, 0, 0.5, 0.6, false)},
                      MixCase{"GoogleEverythingOnAThread", false, Mix(0.1, 0.1, 0.2, 0.5, true)},
                      MixCase{"MaxNone", true, Mix(0, 0, 0, 0, false)},
                      MixCase{"MaxLostAndDoubled", true, Mix(0.3, 0.3, 0, 0, false)},
                      MixCase{"MaxLateAndReordered", true, Mix(0, 0, 0.5, 0.6, false)},
                      MixCase{"MaxEverythingOnAThread", true, Mix(0.1, 0.1, 0.2, 0.5, true)}),
    [](const ::testing::TestParamInfo<MixCase>& p) { return std::string(p.param.name); });

}  // namespace

}  // namespace ads_faults_windows_test
