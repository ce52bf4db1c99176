// The mediation SDK's advert provider: its start, the interstitial, rewarded and banner flows with
// their waits and log lines, the reward moment, and turning advertising off. Most tests drive a
// scripted SDK whose events the test raises; the last ones run the whole path over the desktop
// stand-in and the simulated network.
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/MaxSdk.h"
#include "engine/platform/Screen.h"
#include "services/ads/AdConsent.h"
#include "services/ads/AdsManager.h"
#include "services/ads/max/AppLovinMediationManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace ads_max_test {

namespace {

// One frame of these tests is a tenth of a second, so frame counts read as seconds: Steps(30) is 3
// s and Steps(5) is half a second.
constexpr float kDt = 0.1f;

// Answers as the test sets it and records every call as "<operation> <ad unit>".
class ScriptedMaxSdk final : public engine::MaxSdk {
public:
    // Kept in call order and often compared as a whole list. Readiness queries, IsInitialized and
    // the banner colour are left out, so the provider may poll or set the colour without upsetting
    // an exact comparison.
    std::vector<std::string> calls;
    std::string sdkKey;
    // Raised by the test alone: a recorded load does not make an advert ready. A show clears its
    // flag again, so each further show in a test has to set it first.
    bool interstitialReady = false;
    bool rewardedReady = false;
    // Starts with a last component of 0, so the {0, 0, 0, 1} expected after the start can only
    // come from the provider's own call.
    engine::Color bannerColor{0, 0, 0, 0};
    std::map<std::string, std::string> placements;  // the placement of each unit's last show

    void SetSdkKey(const std::string& key) override { sdkKey = key; calls.push_back("key"); }
    void InitializeSdk() override { calls.push_back("initialize"); }
    void SetHasUserConsent(bool c) override { calls.push_back(c ? "consent yes" : "consent no"); }
    void SetIsAgeRestrictedUser(bool r) override { calls.push_back(r ? "child yes" : "child no"); }
    // True from the outset, even before the test raises SdkInitialized. This is what lets the
    // provider find out that the SDK is up when the event itself is lost.
    bool IsInitialized() const override { return true; }
    void LoadInterstitial(const std::string& u) override { calls.push_back("load-interstitial " + u); }
    bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
    // Only uses up the ready advert and notes the placement. No event follows by itself: the test
    // has to raise displayed, hidden or failed, or the advert stays open as far as the provider
    // knows.
    void ShowInterstitial(const std::string& u, const std::string& placement) override {
        interstitialReady = false;
        placements[u] = placement;
        calls.push_back("show-interstitial " + u);
    }
    void LoadRewardedAd(const std::string& u) override { calls.push_back("load-rewarded " + u); }
    bool IsRewardedAdReady(const std::string&) const override { return rewardedReady; }
    void ShowRewardedAd(const std::string& u, const std::string& placement) override {
        rewardedReady = false;
        placements[u] = placement;
        calls.push_back("show-rewarded " + u);
    }
    void CreateBanner(const std::string& u, engine::MaxBannerPosition p) override {
        calls.push_back(std::string("create-banner ") + u + (p == engine::MaxBannerPosition::BottomCenter ? " bottom" : " top"));
    }
    void SetBannerBackgroundColor(const std::string&, engine::Color c) override { bannerColor = c; }
    void ShowBanner(const std::string& u) override { calls.push_back("show-banner " + u); }
    void HideBanner(const std::string& u) override { calls.push_back("hide-banner " + u); }
    void DestroyBanner(const std::string& u) override { calls.push_back("destroy-banner " + u); }

    // What the SDK's events say of the advert last shown on `u` (of none: no placement).
    engine::MaxAdInfo Info(const std::string& u) const {
        // The placement is the only field that can differ between two shows of one unit, and a new
        // show overwrites it. A test that needs to name an earlier video must take its Info before
        // the next show.
        auto found = placements.find(u);
        return engine::MaxAdInfo{u, "ad-1", found == placements.end() ? "" : found->second, "", "Scripted", 0};
    }

    // Matches the whole string, unit and banner position included, and counts since the last
    // calls.clear().
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }
};

// Base for the scripted tests. The test plays the SDK's part: it calls the static AdsManager entry
// points as the game would, raises SDK events by hand and steps the engine where time or the end
// of a frame matters. Results are read from the recorded calls, the log and the provider's fields.
class MaxProviderTest : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::LogCapture log;
    engine::TraceCapture trace;
    // None of these three owns its object: the double belongs to MaxSdk once installed, and the
    // two components belong to their engine objects.
    ScriptedMaxSdk* sdk = nullptr;
    AdsManager* facade = nullptr;
    AppLovinMediationManager* provider = nullptr;

    // Static facade state is dropped first, so nothing registered by an earlier test remains. The
    // double is installed before either component is created, so the provider cannot meet another
    // SDK when it starts.
    MaxProviderTest() {
        AdsManager::ResetForTests();
        auto owned = std::make_unique<ScriptedMaxSdk>();
        sdk = owned.get();
        engine::MaxSdk::Install(std::move(owned));
        facade = engine.CreateObject("Ads")->AddComponentWith<AdsManager>([](AdsManager& a) {
            a.useLogging = true;
            a.SetKeys("banner-unit", "interstitial-unit", "rewarded-unit", "scene-key");
        });
        // Deliberately unlike the facade's "scene-key", so a test can tell which of the two keys
        // was used at each stage.
        provider = engine.CreateObject("Max")->AddComponentWith<AppLovinMediationManager>(
            [](AppLovinMediationManager& m) { m.MaxSdkKey = "provider-key"; });
    }
    // Undoes the static state for the next test. This body runs before the engine member is
    // destroyed, so the components still exist when the double is taken away.
    ~MaxProviderTest() override {
        engine::MaxSdk::Install(nullptr);
        AdsManager::ResetForTests();
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kDt);
    }
    // The first frame (Start) and the SDK's answer that it has started.
    void Started() {
        // The frame has to come before the event: the provider subscribes while it starts, and an
        // event raised earlier would reach nobody. The raise registers the provider before it
        // returns. Clearing calls and log afterwards means the first loads and the banner's
        // creation are not counted in the tests that use this.
        Steps(1);
        sdk->SdkInitialized.Raise();
        sdk->calls.clear();
        log.Clear();
    }
    float timeScale() const { return engine.time().timeScale; }
};

// --- start ---

TEST_F(MaxProviderTest, StartsTheSdkWithItsKeyAndRegistersOnlyOnceItHasStarted) {
    Steps(1);
    // The order matters: the consent and child flags reach the SDK before it is initialised, so it
    // does not start without them.
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"consent no", "child no", "key", "initialize"}));
    EXPECT_EQ(sdk->sdkKey, "provider-key");
    // Asking the SDK to start is not enough. The facade counts as initialised only after the SDK's
    // own event.
    EXPECT_FALSE(AdsManager::isInit());
    EXPECT_EQ(AppLovinMediationManager::Instance(), provider);

    sdk->calls.clear();
    sdk->SdkInitialized.Raise();
    EXPECT_EQ(AdsManager::adsScript(), provider);
    EXPECT_TRUE(provider->useLogging);
    // Registration replaces the provider's key with the facade's. The SDK was started with the old
    // one and is not given the new one, as the call list below shows.
    EXPECT_EQ(provider->MaxSdkKey, "scene-key");
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"load-interstitial interstitial-unit", "load-rewarded rewarded-unit",
                                                    "create-banner banner-unit bottom"}));
    EXPECT_EQ(sdk->bannerColor, (engine::Color{0, 0, 0, 1}));
    EXPECT_TRUE(log.Contains("MAX SDK Initialized"));
}

TEST_F(MaxProviderTest, TheSdkStartsOnlyOnceConsentIsAnsweredAndHearsEveryChange) {
    // With askConsent set and no answer given, the start is held back. The 30 frames that follow
    // are 3 s in which not a single SDK call may appear.
    AdConsent::Set(AdConsent::Answer::None);
    facade->askConsent = true;
    Steps(30);
    EXPECT_TRUE(sdk->calls.empty()) << "not even the key before the answer";
    AdConsent::Set(AdConsent::Answer::Personalised);
    Steps(1);
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"consent yes", "child no", "key", "initialize"}));
    sdk->calls.clear();
    // Two settings change before one step and arrive as two separate calls in that same frame. Key
    // and initialize are not repeated, as the SDK is already starting.
    AdConsent::Set(AdConsent::Answer::NonPersonalised);
    facade->tagForChildDirectedTreatment = true;
    Steps(1);
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"consent no", "child yes"}));
    Steps(5);
    EXPECT_EQ(sdk->calls.size(), 2u) << "told once per change";
    // The answer is set through a static call and belongs to no object of this test, so it is put
    // back before the next one runs.
    AdConsent::Set(AdConsent::Answer::None);
}

TEST_F(MaxProviderTest, ASecondStartOfTheSdkSubscribesNothingTwice) {
    Started();
    // Second announcement, as Started has already raised one. The count of 0 below means no second
    // banner, since the first creation was cleared away in Started.
    sdk->SdkInitialized.Raise();
    EXPECT_EQ(sdk->Count("create-banner banner-unit bottom"), 0);
    log.Clear();
    sdk->InterstitialLoaded.Raise(sdk->Info("interstitial-unit"));
    // Two lines here would mean that the handler had been subscribed twice.
    EXPECT_EQ(log.Count("Interstitial loaded"), 1u);
}

TEST_F(MaxProviderTest, WritesNoLinesWithoutLogging) {
    // Switched off before Started, so the flag is already down when the provider registers.
    // Started also clears the log, so the check covers only the three events raised below.
    facade->useLogging = false;
    Started();
    sdk->InterstitialLoadFailed.Raise("interstitial-unit", 3);
    sdk->RewardedAdLoaded.Raise(sdk->Info("rewarded-unit"));
    sdk->BannerLoaded.Raise("banner-unit");
    EXPECT_TRUE(log.Lines().empty());
}

// --- interstitials ---

TEST_F(MaxProviderTest, AnInterstitialRequestWithNothingReadyChangesNothing) {
    Started();
    // A hold taken here would have no end, since no advert is open whose hidden event could
    // release it. Time scale and volume must therefore stay at 1.
    AdsManager::ShowInterstitial(true);
    EXPECT_EQ(sdk->calls, std::vector<std::string>{});  // no show, and no load either
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
}

TEST_F(MaxProviderTest, AShownInterstitialHoldsTheGameUntilItIsDismissedThenLoadsTheNext) {
    Started();
    // A volume other than 1 shows that the old value is remembered: code that simply restored full
    // volume would fail the last volume check.
    engine::AudioListener::SetVolume(0.6f);
    sdk->interstitialReady = true;
    AdsManager::ShowInterstitial(true);
    // The exact list also shows that the next load is not requested while the advert is still
    // open. It comes only with the hidden event.
    EXPECT_EQ(sdk->calls, std::vector<std::string>{"show-interstitial interstitial-unit"});
    EXPECT_FLOAT_EQ(timeScale(), 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);

    sdk->InterstitialHidden.Raise(sdk->Info("interstitial-unit"));
    EXPECT_TRUE(log.Contains("Interstitial dismissed"));
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.6f);  // the player's own volume, not full
    EXPECT_EQ(sdk->calls.back(), "load-interstitial interstitial-unit");
}

TEST_F(MaxProviderTest, AnInterstitialThatFailsToShowGivesTheGameBackAndLoadsAtOnce) {
    Started();
    sdk->interstitialReady = true;
    AdsManager::ShowInterstitial(true);
    // The hold was already taken by the show call, so a display failure has to release it just as
    // a dismissal does. The next load goes out within the event, without the 3 s wait that follows
    // a failed load.
    sdk->InterstitialDisplayFailed.Raise(sdk->Info("interstitial-unit"), 7);
    EXPECT_TRUE(log.Contains("Interstitial failed to display with error code: 7"));
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
    EXPECT_EQ(sdk->calls.back(), "load-interstitial interstitial-unit");
}

TEST_F(MaxProviderTest, AFailedLoadIsTriedAgainAfterThreeSecondsOfGameTime) {
    struct Case {
        const char* name;
        // A plain function pointer, which a lambda converts to only if it captures nothing. That
        // is why the SDK is handed in as an argument.
        void (*fail)(engine::MaxSdk&);
        const char* line;
        const char* load;
    };
    const Case cases[] = {
        {"interstitial", [](engine::MaxSdk& s) { s.InterstitialLoadFailed.Raise("interstitial-unit", 3); },
         "Interstitial failed to load with error code: 3", "load-interstitial interstitial-unit"},
        {"rewarded", [](engine::MaxSdk& s) { s.RewardedAdLoadFailed.Raise("rewarded-unit", 2); },
         "Rewarded ad failed to load with error code: 2", "load-rewarded rewarded-unit"},
    };
    Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk->calls.clear();
        c.fail(*sdk);
        EXPECT_TRUE(log.Contains(c.line));
        // 29 frames are 2.9 s, still too early; the 30th reaches 3.0 s and brings the load. The 40
        // frames after that would reveal a timer that repeats.
        Steps(29);
        EXPECT_EQ(sdk->Count(c.load), 0);
        Steps(1);
        EXPECT_EQ(sdk->Count(c.load), 1);
        Steps(40);
        EXPECT_EQ(sdk->Count(c.load), 1);  // one retry per failure
    }
}

TEST_F(MaxProviderTest, FailedLoadsInARowWaitLongerUntilOneLoads) {
    // Bounds the wait before its random spread is added, so a real wait can reach 24 s. The base
    // doubles from 3 to 6 to 12 s, and the next doubling to 24 is cut to 20. A spread of a fifth
    // either way gives 4.8 to 7.2, 9.6 to 14.4 and 16 to 24 s. Only the first wait has no spread.
    facade->loadRetryCeiling = 20;
    Started();
    // Seconds until the load after a failure.
    auto retry = [&] {
        sdk->calls.clear();
        sdk->InterstitialLoadFailed.Raise("interstitial-unit", 3);
        // 400 frames are 40 s, well past the longest wait of 24 s. If no load comes at all, the 0
        // returned lies outside the ranges checked below.
        for (int i = 1; i <= 400; ++i) {
            Steps(1);
            if (sdk->Count("load-interstitial interstitial-unit") > 0) return i * kDt;
        }
        return 0.0f;
    };
    EXPECT_NEAR(retry(), 3.0f, 1e-3f);
    const float second = retry();
    // The 0.1 s of slack is one frame, because the wait is measured in whole frames.
    EXPECT_GE(second, 4.8f - 0.1f);
    EXPECT_LE(second, 7.2f + 0.1f);
    const float third = retry();
    EXPECT_GE(third, 9.6f - 0.1f);
    EXPECT_LE(third, 14.4f + 0.1f);
    // Three more failures in a row show that the wait has stopped growing.
    for (int i = 0; i < 3; ++i) {
        const float capped = retry();
        EXPECT_GE(capped, 16.0f - 0.1f);
        EXPECT_LE(capped, 24.0f + 0.1f);
    }
    sdk->InterstitialLoaded.Raise(sdk->Info("interstitial-unit"));
    EXPECT_NEAR(retry(), 3.0f, 1e-3f) << "a load that worked starts the count again";
}

TEST_F(MaxProviderTest, AFailedLoadDuringAShowingInterstitialKeepsTheGameHeld) {
    Started();
    sdk->interstitialReady = true;
    AdsManager::ShowInterstitial(true);
    // This failure concerns a load, not the advert on the screen. Releasing the hold here would
    // let the game run behind an open interstitial.
    sdk->InterstitialLoadFailed.Raise("interstitial-unit", 3);
    EXPECT_FLOAT_EQ(timeScale(), 0);
    sdk->InterstitialHidden.Raise(sdk->Info("interstitial-unit"));
    EXPECT_FLOAT_EQ(timeScale(), 1);
}

TEST_F(MaxProviderTest, AProviderDestroyedDuringAnInterstitialGivesTheGameBack) {
    Started();
    sdk->interstitialReady = true;
    AdsManager::ShowInterstitial(true);
    // Once the provider is gone no hidden event can release the hold, so its teardown has to. The
    // checks need no step, because the destruction is carried out within this call.
    engine.DestroyImmediate(&provider->gameObject());
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_EQ(sdk->calls.back(), "destroy-banner banner-unit");
    EXPECT_EQ(AppLovinMediationManager::Instance(), nullptr);
}

// --- rewarded videos: the reward moment ---

struct RewardedCase {
    const char* name;
    std::vector<const char*> events;  // raised in order after the show
    // Is 1 only where the reward is the first event. This pins the payment to the reward event
    // itself, not to the closing of the video.
    int paidAfterFirstEvent;
    int paid;
    // How often OnRewardedAdComplete fired. It marks the end of a video that was shown, whether or
    // not a reward was earned, so closedEarly completes once and pays nothing.
    int completed;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. A failing case then prints its name and not its bytes.
void PrintTo(const RewardedCase& c, std::ostream* os) { *os << c.name; }

class MaxRewardedFlows : public MaxProviderTest, public ::testing::WithParamInterface<RewardedCase> {};

// Plays each row's events against one shown video. For watchedWithClicks, paid is still 0 after
// "displayed", becomes 1 at "reward", and "hidden" then raises completed to 1. In every row the
// callback must be empty at the end and the last SDK call must be the next load.
TEST_P(MaxRewardedFlows, PaysOnlyInsideTheRewardEventAndCompletesOncePerVideo) {
    const RewardedCase& c = GetParam();
    Started();
    int completed = 0;
    provider->OnRewardedAdComplete.Subscribe([&completed] { ++completed; });
    int paid = 0;
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([&paid] { ++paid; });
    // Stops the case at once if the video was not shown, since the events below would then belong
    // to no show.
    ASSERT_EQ(sdk->calls, std::vector<std::string>{"show-rewarded rewarded-unit"});
    for (size_t i = 0; i < c.events.size(); ++i) {
        const std::string e = c.events[i];
        if (e == "displayed") sdk->RewardedAdDisplayed.Raise(sdk->Info("rewarded-unit"));
        if (e == "clicked") sdk->RewardedAdClicked.Raise(sdk->Info("rewarded-unit"));
        if (e == "reward") sdk->RewardedAdReceivedReward.Raise(sdk->Info("rewarded-unit"));
        if (e == "hidden") sdk->RewardedAdHidden.Raise(sdk->Info("rewarded-unit"));
        if (e == "failed") sdk->RewardedAdDisplayFailed.Raise(sdk->Info("rewarded-unit"), 5);
        if (i == 0) {
            EXPECT_EQ(paid, c.paidAfterFirstEvent);
        }
    }
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(completed, c.completed);
    EXPECT_FALSE(static_cast<bool>(provider->currentRewardCallback));
    EXPECT_EQ(sdk->calls.back(), "load-rewarded rewarded-unit");
}

// The rows with a repeated or misplaced event guard the counts: a second reward pays nothing more,
// a reward after a failed show pays nothing, and a second hidden does not complete again. The
// names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, MaxRewardedFlows,
    ::testing::Values(RewardedCase{"watched", {"reward", "hidden"}, 1, 1, 1},
                      RewardedCase{"watchedWithClicks", {"displayed", "clicked", "reward", "hidden"}, 0, 1, 1},
                      RewardedCase{"rewardEventTwice", {"reward", "reward", "hidden"}, 1, 1, 1},
                      RewardedCase{"closedEarly", {"displayed", "hidden"}, 0, 0, 1},
                      RewardedCase{"failedToShow", {"failed", "reward"}, 0, 0, 0},
                      RewardedCase{"strayHiddenAfterTheEnd", {"reward", "hidden", "hidden"}, 1, 1, 1}),
    [](const ::testing::TestParamInfo<RewardedCase>& p) { return std::string(p.param.name); });

TEST_F(MaxProviderTest, RewardedEventsWriteTheirLines) {
    Started();
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([] {});
    // The order is not that of a real video: loaded comes after the show, and a display failure
    // after the close. Each line depends on its event alone, so all six must still appear exactly
    // once.
    sdk->RewardedAdLoaded.Raise(sdk->Info("rewarded-unit"));
    sdk->RewardedAdDisplayed.Raise(sdk->Info("rewarded-unit"));
    sdk->RewardedAdClicked.Raise(sdk->Info("rewarded-unit"));
    sdk->RewardedAdReceivedReward.Raise(sdk->Info("rewarded-unit"));
    sdk->RewardedAdHidden.Raise(sdk->Info("rewarded-unit"));
    sdk->RewardedAdDisplayFailed.Raise(sdk->Info("rewarded-unit"), 4);
    for (const char* line : {"Rewarded ad loaded", "Rewarded ad displayed", "Rewarded ad clicked",
                             "Rewarded ad received reward", "Rewarded ad dismissed",
                             "Rewarded ad failed to display with error code: 4"}) {
        EXPECT_EQ(log.Count(line), 1u) << line;
    }
}

TEST_F(MaxProviderTest, ARequestWithNothingReadyKeepsNoCallbackForALaterReward) {
    Started();
    int paid = 0;
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
    // The callback must be dropped at once when nothing is ready. Were it kept, the reward raised
    // below would pay for a video nobody saw.
    AdsManager::ShowRewarded([&paid] { ++paid; });
    EXPECT_EQ(sdk->calls, std::vector<std::string>{});
    EXPECT_FALSE(static_cast<bool>(provider->currentRewardCallback));
    sdk->RewardedAdReceivedReward.Raise(sdk->Info("rewarded-unit"));
    EXPECT_EQ(paid, 0);
}

TEST_F(MaxProviderTest, AFailedShowCannotPayTheOldRequestThroughTheNextVideo) {
    Started();
    int oldPaid = 0, newPaid = 0;
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([&oldPaid] { ++oldPaid; });
    // The failure ends the old request and drops its callback. The show had already cleared the
    // ready flag, so the next request is turned away too and the stray reward finds nobody to pay.
    sdk->RewardedAdDisplayFailed.Raise(sdk->Info("rewarded-unit"), 5);
    // The next request finds nothing ready; a reward arriving anyway pays neither request.
    AdsManager::ShowRewarded([&newPaid] { ++newPaid; });
    sdk->RewardedAdReceivedReward.Raise(sdk->Info("rewarded-unit"));
    EXPECT_EQ(oldPaid + newPaid, 0);
}

TEST_F(MaxProviderTest, EachOfTwoWatchedVideosPaysItsOwnRequestOnce) {
    Started();
    std::vector<int> paid(2, 0);
    for (int i = 0; i < 2; ++i) {
        sdk->rewardedReady = true;
        // The index is captured by value, so each callback adds to its own slot. A payment that
        // went to the wrong request would give {2, 0} or {0, 2}, which a single total would hide.
        AdsManager::ShowRewarded([&paid, i] { ++paid[static_cast<size_t>(i)]; });
        sdk->RewardedAdReceivedReward.Raise(sdk->Info("rewarded-unit"));
        sdk->RewardedAdHidden.Raise(sdk->Info("rewarded-unit"));
    }
    EXPECT_EQ(paid, (std::vector<int>{1, 1}));
}

TEST_F(MaxProviderTest, ARewardedVideoHoldsNothing) {
    Started();
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([] {});
    // Unlike an interstitial, a rewarded video leaves the time scale and volume as they are.
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
}

// --- banner ---

TEST_F(MaxProviderTest, ALoadedBannerIsShownOnceAndAFailedOneHidden) {
    Started();
    sdk->BannerLoaded.Raise("banner-unit");
    // A banner may report a load more than once. isBannerShowing keeps the second report from
    // showing it again, and in the same way keeps a second failure from hiding it twice.
    sdk->BannerLoaded.Raise("banner-unit");
    EXPECT_TRUE(log.Contains("Banner ad loaded! banner-unit"));
    EXPECT_TRUE(provider->isBannerShowing);
    EXPECT_EQ(sdk->Count("show-banner banner-unit"), 1);

    sdk->BannerLoadFailed.Raise("banner-unit", 3);
    EXPECT_TRUE(log.Contains("Banner ad failed to load! banner-unit|3"));
    EXPECT_FALSE(provider->isBannerShowing);
    EXPECT_EQ(sdk->Count("hide-banner banner-unit"), 1);
    sdk->BannerLoadFailed.Raise("banner-unit", 3);
    EXPECT_EQ(sdk->Count("hide-banner banner-unit"), 1);
    // 20 s, far longer than the 3 s after which a failed interstitial or rewarded load is retried.
    Steps(200);
    EXPECT_EQ(sdk->Count("create-banner banner-unit bottom"), 0);  // the game schedules no retry
}

TEST_F(MaxProviderTest, ToggleIgnoresDisabling) {
    Started();
    // Sets the field directly, which avoids the hiding that DisableAds schedules. What remains is
    // the toggle, which looks only at whether the banner is showing.
    provider->adsDisabled = true;
    provider->ToggleBannerVisibility();
    EXPECT_TRUE(provider->isBannerShowing);
    provider->ToggleBannerVisibility();
    EXPECT_FALSE(provider->isBannerShowing);
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"show-banner banner-unit", "hide-banner banner-unit"}));
}

// --- turning advertising off ---

TEST_F(MaxProviderTest, DisableAdsHidesTheBannerAtTheEndOfTheFrameAndKeepsRewardedVideos) {
    Started();
    sdk->BannerLoaded.Raise("banner-unit");
    // Drops the first show-banner call, so the count of 0 at the end speaks only of the time after
    // advertising was turned off.
    sdk->calls.clear();

    AdsManager::DisableAds();
    EXPECT_TRUE(log.Contains("AppLovin RemoveAds!"));
    EXPECT_TRUE(provider->adsDisabled);
    EXPECT_TRUE(provider->isBannerShowing);  // until the end of the frame
    Steps(1);
    EXPECT_FALSE(provider->isBannerShowing);
    EXPECT_EQ(sdk->Count("hide-banner banner-unit"), 1);

    sdk->BannerLoaded.Raise("banner-unit");  // a banner loading later stays hidden
    // A ready interstitial is offered so that only the disabling can stop it. The time scale must
    // stay at 1 too, as no advert will come to release a hold.
    sdk->interstitialReady = true;
    AdsManager::ShowInterstitial(true);
    EXPECT_EQ(sdk->Count("show-interstitial interstitial-unit"), 0);
    EXPECT_FLOAT_EQ(timeScale(), 1);

    int paid = 0;
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([&paid] { ++paid; });
    sdk->RewardedAdReceivedReward.Raise(sdk->Info("rewarded-unit"));
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(sdk->Count("show-banner banner-unit"), 0);
    EXPECT_FALSE(provider->isBannerShowing);
}

TEST_F(MaxProviderTest, DisableAdsBeforeTheSdkHasStartedWaitsForIt) {
    Steps(1);
    // The provider exists but has not registered yet, so the facade has to remember the request.
    // It is passed on during registration, in time for the banner that loads afterwards to stay
    // hidden.
    AdsManager::DisableAds();
    EXPECT_FALSE(provider->adsDisabled);
    sdk->SdkInitialized.Raise();
    EXPECT_TRUE(provider->adsDisabled);
    sdk->BannerLoaded.Raise("banner-unit");
    EXPECT_EQ(sdk->Count("show-banner banner-unit"), 0);
}

// --- events that come late, twice, never, or from another thread ---

TEST_F(MaxProviderTest, AStartWhoseEventIsLostIsNoticedAfterFiveSeconds) {
    Steps(1);
    // After the starting frame, 48 frames make 4.8 s without an answer; two more reach 5.0 s. The
    // provider then asks IsInitialized, gets true and registers without the event.
    Steps(48);
    EXPECT_FALSE(AdsManager::isInit());
    Steps(2);
    EXPECT_TRUE(AdsManager::isInit()) << "the SDK says it has started";
    EXPECT_EQ(sdk->Count("load-rewarded rewarded-unit"), 1);
    // Must change nothing now. Calls were not cleared in this test, so a count of 1 covers both
    // the late discovery and this event.
    sdk->SdkInitialized.Raise();  // the lost event after all
    EXPECT_EQ(sdk->Count("create-banner banner-unit bottom"), 1);
}

TEST_F(MaxProviderTest, TheSdkAnnouncingItselfAgainDuringAnInterstitialKeepsTheGameHeld) {
    Started();
    sdk->interstitialReady = true;
    AdsManager::ShowInterstitial(true);
    // A repeated announcement must not reset the provider's state. If it did, the hold would be
    // lost while the advert is still open.
    sdk->SdkInitialized.Raise();
    EXPECT_FLOAT_EQ(timeScale(), 0);
    sdk->InterstitialHidden.Raise(sdk->Info("interstitial-unit"));
    EXPECT_FLOAT_EQ(timeScale(), 1);
}

TEST_F(MaxProviderTest, ARewardReportedAfterItsVideoClosedPaysThatRequestWithinTheGrace) {
    facade->lateRewardGrace = 2;
    Started();
    int first = 0, second = 0, third = 0;
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([&first] { ++first; });
    // Copied now, because the second show overwrites the placement. The events raised later for
    // the first video need the old one.
    const engine::MaxAdInfo one = sdk->Info("rewarded-unit");
    sdk->RewardedAdHidden.Raise(one);
    // The next video may start at once: each event names the show it belongs to.
    sdk->rewardedReady = true;
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
    AdsManager::ShowRewarded([&second] { ++second; });
    EXPECT_EQ(sdk->Count("show-rewarded rewarded-unit"), 2);
    const engine::MaxAdInfo two = sdk->Info("rewarded-unit");
    // Half a second, well inside the grace of 2 s. The first video's reward then arrives while the
    // second is open: it pays the first request once, although raised twice, and leaves the second
    // unpaid.
    Steps(5);
    sdk->RewardedAdReceivedReward.Raise(one);
    sdk->RewardedAdReceivedReward.Raise(one);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    sdk->RewardedAdReceivedReward.Raise(two);
    sdk->RewardedAdHidden.Raise(two);
    EXPECT_EQ(second, 1);

    // Past the grace nothing is paid.
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([&third] { ++third; });
    const engine::MaxAdInfo three = sdk->Info("rewarded-unit");
    sdk->RewardedAdHidden.Raise(three);
    // 2.1 s, just past the grace of 2 s, so the request has been forgotten.
    Steps(21);
    sdk->RewardedAdReceivedReward.Raise(three);
    EXPECT_EQ(third, 0);
    EXPECT_EQ((std::vector<int>{first, second}), (std::vector<int>{1, 1}));
}

TEST_F(MaxProviderTest, AnAdvertIsOverWhenItsViewGoesAndOnlyOneThatNeverTookTheScreenTimesOut) {
    facade->interstitialTimeout = 2;
    facade->rewardedTimeout = 3;
    Started();
    // An interstitial left on the screen for 40 s: the game stays held and silent all along.
    sdk->interstitialReady = true;
    AdsManager::ShowInterstitial(true);
    // Losing focus tells the provider that the advert has taken the screen. The 40 s that follow
    // are twenty times the timeout, which must not apply to an advert in view.
    engine.SetFocused(false);
    Steps(400);
    EXPECT_FLOAT_EQ(timeScale(), 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
    EXPECT_TRUE(provider->interstitialShowing());
    // Its view goes and its hidden event is lost: the game goes on in that frame, the next loads.
    engine.SetFocused(true);
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FALSE(provider->interstitialShowing());
    EXPECT_EQ(sdk->calls.back(), "load-interstitial interstitial-unit");

    // One that never takes the screen and never ends: the hold goes within the grace, the show is
    // given up after the timeout, and the next one shows.
    sdk->interstitialReady = true;
    AdsManager::ShowInterstitial(true);
    // 0.6 s without a loss of focus: the game is given back, but the show still counts as open.
    // The 15 frames after that make 2.1 s in all, past the timeout of 2 s.
    Steps(6);
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_TRUE(provider->interstitialShowing());
    Steps(15);
    EXPECT_FALSE(provider->interstitialShowing());
    sdk->interstitialReady = true;
    AdsManager::ShowInterstitial(true);
    // Calls have not been cleared since Started, so the 3 are the long one, the one given up and
    // this one.
    EXPECT_EQ(sdk->Count("show-interstitial interstitial-unit"), 3) << "the next one shows";
    sdk->InterstitialHidden.Raise(sdk->Info("interstitial-unit"));

    // A video on the screen is never given up; once its view goes it is over, and a late reward
    // within the grace still pays it.
    int completed = 0, paid = 0;
    provider->OnRewardedAdComplete.Subscribe([&completed] { ++completed; });
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([&paid] { ++paid; });
    const engine::MaxAdInfo video = sdk->Info("rewarded-unit");
    engine.SetFocused(false);
    // 60 s against a timeout of 3 s. Returning focus then completes the video within the
    // SetFocused call, with no step needed.
    Steps(600);
    EXPECT_EQ(completed, 0);
    engine.SetFocused(true);
    EXPECT_EQ(completed, 1);
    sdk->RewardedAdReceivedReward.Raise(video);
    EXPECT_EQ(paid, 1);
    // One that never takes the screen is given up after the timeout.
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([] {});
    // 3.1 s, past the timeout of 3 s. A video that is given up counts as completed too, so
    // completed goes from 1 to 2.
    Steps(31);
    EXPECT_EQ(completed, 2);
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([] {});
    EXPECT_EQ(sdk->Count("show-rewarded rewarded-unit"), 3) << "the next video shows";
}

TEST_F(MaxProviderTest, EventsFromAnotherThreadAreHandledOnTheMainThreadInTheNextFrame) {
    Started();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id paidOn;
    int paid = 0;
    sdk->rewardedReady = true;
    AdsManager::ShowRewarded([&] {
        ++paid;
        paidOn = std::this_thread::get_id();
    });
    // Both events are raised from a thread that is not the game's. Joining it before the checks
    // proves that they were only queued, and makes it sound to read paid without a lock.
    std::thread sdkThread([&] {
        sdk->RewardedAdReceivedReward.Raise(sdk->Info("rewarded-unit"));
        sdk->RewardedAdHidden.Raise(sdk->Info("rewarded-unit"));
    });
    sdkThread.join();
    EXPECT_EQ(paid, 0) << "nothing ran on the SDK's thread";
    // One frame handles both waiting events in the order they were raised: the reward pays first,
    // then the dismissal is logged.
    Steps(1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(paidOn, mainThread);
    EXPECT_TRUE(log.Contains("Rewarded ad dismissed"));
}

// --- the whole path over the desktop stand-in ---

class MaxStandInTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in declaration order, and sdk below is
    // fetched from this engine.
    engine::Engine engine;
    engine::TraceCapture trace;
    engine::AdNetwork& network = *engine::AdNetwork::Current();
    engine::SimulatedMaxSdk& sdk = engine.GetOrAddSystem<engine::SimulatedMaxSdk>();
    AppLovinMediationManager* provider = nullptr;
    int paid = 0;

    // A fixed seed makes each run repeat. Every request is filled, the SDK starts after 0.5 s and
    // an advert takes 1 s to load, so the first ones are ready about 1.5 s after Build.
    MaxStandInTest() {
        AdsManager::ResetForTests();
        engine::Random::Seed(11);
        network.settings.fillRate = 1.0;
        network.settings.latency = 1.0;
        sdk.settings.initLatency = 0.5;
    }
    ~MaxStandInTest() override { AdsManager::ResetForTests(); }

    // Kept out of the constructor so that a test can change the network or SDK settings before the
    // components exist. The key passed in is the provider's; the facade keeps its own.
    void Build(const std::string& sdkKey = "scene-key") {
        engine.CreateObject("Ads")->AddComponentWith<AdsManager>([](AdsManager& a) {
            a.SetKeys("banner-unit", "interstitial-unit", "rewarded-unit", "scene-key");
        });
        provider = engine.CreateObject("Max")->AddComponentWith<AppLovinMediationManager>(
            [sdkKey](AppLovinMediationManager& m) { m.MaxSdkKey = sdkKey; });
    }
    // Adding 0.5 rounds to the nearest frame. As a float, 0.1 is slightly too large, so 0.3 s
    // divided by it gives just under 3, and plain truncation would run only 2 frames.
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s / kDt + 0.5); ++i) engine.Step(kDt);
    }
    void Watch() { AdsManager::ShowRewarded([this] { ++paid; }); }
};

TEST_F(MaxStandInTest, WithoutAKeyTheSdkNeverStarts) {
    engine::LogCapture log;
    Build("");
    // Ten times the start latency, so a start that was merely slow would have shown itself by now.
    Seconds(5);
    EXPECT_FALSE(AdsManager::isInit());
    EXPECT_TRUE(log.Contains("no SDK key"));
}

TEST_F(MaxStandInTest, StartsThenLoadsShowsTheBannerAndHasAVideoReady) {
    Build();
    // 0.3 s is before the start at 0.5 s. At 0.8 s the SDK is up but the loads, which take 1 s,
    // are still under way. At 2.0 s they have arrived.
    Seconds(0.3);
    EXPECT_FALSE(AdsManager::isInit());
    Seconds(0.5);
    EXPECT_TRUE(AdsManager::isInit());
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
    Seconds(1.2);
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
    EXPECT_TRUE(provider->isBannerShowing);
    const auto* banner = sdk.Banner("banner-unit");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->shown);
    EXPECT_EQ(banner->background, (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(banner->position, engine::MaxBannerPosition::BottomCenter);
}

// One way for a video to end, chosen through the simulated network's settings and not by raising
// events.
struct StandInCase {
    const char* name;
    engine::AdNetworkSettings::Viewer viewer;
    double showFailRate;
    int paid;
    int completed;
};
void PrintTo(const StandInCase& c, std::ostream* os) { *os << c.name; }

class MaxStandInFlows : public MaxStandInTest, public ::testing::WithParamInterface<StandInCase> {};

TEST_P(MaxStandInFlows, ARewardedVideoEndsAsTheViewerEndsIt) {
    const StandInCase& c = GetParam();
    // Set before Build, so the whole run, first load included, happens under these settings.
    network.settings.viewer = c.viewer;
    network.settings.showFailRate = c.showFailRate;
    Build();
    Seconds(2);
    ASSERT_TRUE(AdsManager::IsRewardedAvailable());
    int completed = 0;
    provider->OnRewardedAdComplete.Subscribe([&completed] { ++completed; });
    Watch();
    // Leaves time for the video to be watched, closed or refused. The 1.2 s further down cover the
    // next load of 1 s, which must follow even when the show failed.
    Seconds(8);
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(completed, c.completed);
    Seconds(1.2);
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());  // the next one loaded
}

// With a showFailRate of 1.0 the show fails, so the request is neither paid nor completed. A
// viewer who closes early completes the video but is not paid.
INSTANTIATE_TEST_SUITE_P(
    Viewers, MaxStandInFlows,
    ::testing::Values(StandInCase{"watched", engine::AdNetworkSettings::Viewer::Watch, 0.0, 1, 1},
                      StandInCase{"closedEarly", engine::AdNetworkSettings::Viewer::Close, 0.0, 0, 1},
                      StandInCase{"showFailure", engine::AdNetworkSettings::Viewer::Watch, 1.0, 0, 0}),
    [](const ::testing::TestParamInfo<StandInCase>& p) { return std::string(p.param.name); });

TEST_F(MaxStandInTest, NoFillIsRetriedEveryThreeSecondsUntilItFills) {
    network.settings.fillRate = 0.0;
    Build();
    Seconds(0.6 + 1.0 + 0.2);  // started, first answer: no fill
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
    // Affects only requests made from now on. The first was answered empty at about 1.6 s, so the
    // retry is due near 4.6 s: at 4.3 s there is still nothing, and by 5.8 s the retry has been
    // answered.
    network.settings.fillRate = 1.0;
    Seconds(2.5);
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());  // still waiting before the retry
    Seconds(1.5);                                    // the retry at 3 s, answered a second later
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
}

TEST_F(MaxStandInTest, AReadyAdvertExpiresAndALoadsAfreshOne) {
    // The advert that arrives at 1.5 s expires at 6.5 s. At 7.0 s its replacement is still
    // loading, and by 8.0 s it has been ready for about half a second.
    sdk.settings.advertLifetime = 5;
    Build();
    Seconds(2);
    ASSERT_TRUE(AdsManager::IsRewardedAvailable());  // loaded at 1.5 s
    Seconds(5);
    EXPECT_FALSE(AdsManager::IsRewardedAvailable()) << "dropped at 6.5 s, the next one loading";
    Seconds(1);
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
}

TEST_F(MaxStandInTest, TheBannerIsAsWideAsTheSafeArea) {
    engine::Screen::SetSize(1080, 1920);
    // 1080 pixels for 360 dp make 3 pixels per dp, so the safe width of 960 pixels is 320 dp. A
    // banner sized by the whole screen would come out 360 wide.
    engine::Screen::SetSafeArea({60, 90, 960, 1740});  // 320 dp of the 360 across
    Build();
    Seconds(3);
    std::vector<engine::PresentedAd> banners;
    for (const auto& ad : network.OnScreen())
        if (ad.format == engine::AdFormat::Banner) banners.push_back(ad);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].size, (engine::Vec2{320, 50}));
    engine::Screen::SetSize(1080, 1920);
}

TEST_F(MaxStandInTest, AnInterstitialStopsGameTimeWhileOnScreen) {
    Build();
    Seconds(2);
    AdsManager::ShowInterstitial(false);
    // Checked without a step in between: the hold is taken within the show call itself.
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0);
    // The delay comes from the settings, so the test follows if it changes; the extra 0.2 s are
    // two frames for the close to arrive. The simulated advert has to run on while the time scale
    // is 0, or the hold would have no end.
    Seconds(network.settings.interstitialCloseDelay + 0.2);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
}

}  // namespace

}  // namespace ads_max_test
