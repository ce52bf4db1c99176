// The simulated advert network: loads answered after the latency, filled by the fill rate, shows
// that fail, and the viewer who watches, closes early or waits for a person. Time is the engine's
// stepped, unscaled time.
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_ad_network_test {

using engine::AdFormat;
using engine::AdLoadResult;
using engine::AdNetwork;
using engine::AdNetworkSettings;
using engine::AdShowCallbacks;

namespace {

// Seconds in one engine step, so ten steps make a second of network time.
constexpr float kDt = 0.1f;

// Fixture with one engine and its advert network. Callbacks write to events with the frame number,
// and the tests compare those lines with the frames they expect. The engine is declared before
// net, because net is bound to a system got from it.
class AdNetworkTest : public ::testing::Test {
protected:
    engine::Engine engine;
    AdNetwork& net = engine.GetOrAddSystem<AdNetwork>();
    std::vector<std::string> events;  // "<what> @<frame>"

    AdNetworkTest() {
        engine::Random::Seed(7);
        net.settings = AdNetworkSettings{};
        // With these two a load fills after ten steps, unless a test sets otherwise.
        net.settings.fillRate = 1.0;
        net.settings.latency = 1.0;
    }

    void Note(const std::string& what) { events.push_back(what + " @" + std::to_string(engine.time().frameCount)); }

    // Loads an advert, steps until the answer has come and returns its id. With a latency of 1.0
    // the division by the float 0.1f gives slightly under 10, so 0.5 is added before the cast; the
    // result is 10, plus one spare step. The answer therefore lies one frame back when this
    // returns.
    int LoadAndWait(AdFormat format, AdLoadResult* result = nullptr) {
        const int id = net.Load(format, "unit-1", [this, result](const AdLoadResult& r) {
            if (result) *result = r;
            Note(r.filled ? "loaded" : "load failed");
        });
        Steps(static_cast<int>(net.settings.latency / kDt + 0.5) + 1);
        return id;
    }

    AdShowCallbacks Recording() {
        AdShowCallbacks c;
        c.opened = [this] { Note("opened"); };
        c.rewarded = [this] { Note("rewarded"); };
        c.closed = [this] { Note("closed"); };
        c.failed = [this](int _code, const std::string& _message) {
            Note("failed " + std::to_string(_code) + " " + _message);
        };
        return c;
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kDt);
    }

    // Counts the events whose text before the frame mark is exactly prefix. Calling rfind with
    // position 0 tests the start of the string, and the added mark keeps Count("load") from
    // matching "load failed @12".
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : events)
            if (e.rfind(prefix + " @", 0) == 0) ++n;
        return n;
    }
};

TEST_F(AdNetworkTest, ALoadIsAnsweredAfterTheLatencyOfUnscaledTime) {
    struct Case {
        double latency;
        int answerFrame;  // loaded during frame 0 (before any step)
    };
    for (const Case c : {Case{0.0, 1}, Case{0.5, 5}, Case{1.0, 10}, Case{2.0, 20}}) {
        SCOPED_TRACE(c.latency);
        events.clear();
        net.settings.latency = c.latency;
        engine.SetTimeScale(0);  // an interstitial's freeze does not stop the network
        // The engine runs on from case to case, so the answer is timed from here.
        const std::uint64_t start = engine.time().frameCount;
        net.Load(AdFormat::Interstitial, "unit-1", [this](const AdLoadResult&) { Note("answer"); });
        // With latency 0 this takes no steps: the answer must not come inside Load but in the next
        // frame.
        Steps(c.answerFrame - 1);
        EXPECT_EQ(Count("answer"), 0);
        Steps(1);
        ASSERT_EQ(events, std::vector<std::string>{"answer @" + std::to_string(start + c.answerFrame)});
        Steps(30);
        EXPECT_EQ(Count("answer"), 1);
        engine.SetTimeScale(1);
    }
}

TEST_F(AdNetworkTest, ALoadFillsByTheFillRate) {
    struct Case {
        double fillRate;
        int least, most;  // filled of 200
    };
    // Rates 1 and 0 must be exact. The others leave room for chance: 0.5 expects 100 of 200 and
    // accepts 70 to 130, 0.9 expects 180 and accepts 160 to 195.
    for (const Case c : {Case{1.0, 200, 200}, Case{0.0, 0, 0}, Case{0.5, 70, 130}, Case{0.9, 160, 195}}) {
        SCOPED_TRACE(c.fillRate);
        net.settings.fillRate = c.fillRate;
        int filled = 0, noFill = 0;
        std::vector<int> ids;
        for (int i = 0; i < 200; ++i)
            ids.push_back(net.Load(AdFormat::Rewarded, "unit-1", [&](const AdLoadResult& r) {
                if (r.filled) {
                    EXPECT_EQ(r.code, 0);
                    ++filled;
                } else {
                    EXPECT_EQ(r.code, 3);
                    EXPECT_EQ(r.message, "No fill");
                    ++noFill;
                }
            }));
        // Eleven steps pass the one-second latency, so the callbacks have run before the counters
        // they refer to go out of scope.
        Steps(11);
        EXPECT_EQ(filled + noFill, 200);
        EXPECT_GE(filled, c.least);
        EXPECT_LE(filled, c.most);
        int loaded = 0;
        for (int id : ids) loaded += net.IsLoaded(id) ? 1 : 0;
        EXPECT_EQ(loaded, filled);
        for (int id : ids) net.Destroy(id);
    }
}

TEST_F(AdNetworkTest, ALoadWithoutAnAdUnitFailsWithANetworkError) {
    // Starts as filled, so the check below fails if the callback never runs. The fill rate is 1
    // here, and the code is 2, not the 3 of a load that finds no advert.
    AdLoadResult result{true, 0, ""};
    const int id = net.Load(AdFormat::Banner, "", [&](const AdLoadResult& r) { result = r; });
    Steps(11);
    EXPECT_FALSE(result.filled);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.message, "Network error");
    EXPECT_FALSE(net.IsLoaded(id));
}

TEST_F(AdNetworkTest, AWatchedRewardedVideoRewardsOnceAtItsEndThenCloses) {
    net.settings.rewardedLength = 5.0;
    const int id = LoadAndWait(AdFormat::Rewarded);
    ASSERT_TRUE(net.IsLoaded(id));
    const std::uint64_t f = engine.time().frameCount;
    ASSERT_TRUE(net.Show(id, Recording()));
    EXPECT_FALSE(net.IsLoaded(id)) << "a shown video is spent";
    Steps(1);
    ASSERT_EQ(net.OnScreen().size(), 1u);
    EXPECT_EQ(net.OnScreen()[0].length, 5.0);
    // f is the frame of Show and the video opens at f + 1. These steps reach f + 50, one short of
    // the 5 seconds; the next one, f + 51, gives the reward and then the close.
    Steps(49);
    EXPECT_EQ(Count("rewarded"), 0) << "not before the end";
    Steps(1);
    Steps(100);
    const auto at = [&](std::uint64_t frame) { return " @" + std::to_string(frame); };
    EXPECT_EQ(events, (std::vector<std::string>{"loaded" + at(f - 1), "opened" + at(f + 1), "rewarded" + at(f + 51),
                                                "closed" + at(f + 51)}));
    EXPECT_TRUE(net.OnScreen().empty());
    EXPECT_FALSE(net.Show(id, Recording())) << "a video plays once";
}

TEST_F(AdNetworkTest, AVideoClosedBeforeItsEndNeverRewards) {
    struct Case {
        const char* name;
        AdNetworkSettings::Viewer viewer;
        int personClosesAfter;  // steps after opening; 0: the person does nothing
        int closedAfter;
    };
    const Case cases[] = {
        {"the close viewer, 1 s in", AdNetworkSettings::Viewer::Close, 0, 10},
        {"a person, 2 s in", AdNetworkSettings::Viewer::Person, 20, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        net.settings.viewer = c.viewer;
        const int id = LoadAndWait(AdFormat::Rewarded);
        ASSERT_TRUE(net.Show(id, Recording()));
        Steps(1);
        const std::uint64_t opened = engine.time().frameCount;
        for (int i = 1; i <= 100; ++i) {
            Steps(1);
            // Close is asked for after step 20 and takes effect during step 21, hence the 21 in
            // the table. A value of 0 never matches, since i starts at 1.
            if (i == c.personClosesAfter) net.Close(id);
        }
        EXPECT_EQ(Count("rewarded"), 0);
        ASSERT_EQ(Count("closed"), 1);
        EXPECT_EQ(events.back(), "closed @" + std::to_string(opened + c.closedAfter));
    }
}

TEST_F(AdNetworkTest, APersonWhoWatchesToTheEndIsRewardedAndClosesWhenTheyChoose) {
    net.settings.viewer = AdNetworkSettings::Viewer::Person;
    const int id = LoadAndWait(AdFormat::Rewarded);
    ASSERT_TRUE(net.Show(id, Recording()));
    Steps(80);
    EXPECT_EQ(Count("rewarded"), 1);
    EXPECT_EQ(Count("closed"), 0) << "the video's end waits for the person";
    ASSERT_EQ(net.OnScreen().size(), 1u);
    net.Close(id);
    Steps(1);
    EXPECT_EQ(Count("closed"), 1);
    EXPECT_EQ(Count("rewarded"), 1);
    // The advert is gone by now; a second Close must not repeat the callback.
    net.Close(id);
    Steps(5);
    EXPECT_EQ(Count("closed"), 1);
}

// The two automatic viewers close at step 30 after opening, when the 3 seconds are up. The person
// asks once that step has made the close control available, so the close lands in step 31. The
// early request must be dropped, not kept: a kept one would have closed the advert before the
// person's check.
TEST_F(AdNetworkTest, AnInterstitialCanBeClosedOnlyAfterItsCloseDelay) {
    net.settings.interstitialCloseDelay = 3.0;
    struct Case {
        AdNetworkSettings::Viewer viewer;
        int closedAfter;  // steps after opening
    };
    for (const Case c : {Case{AdNetworkSettings::Viewer::Watch, 30}, Case{AdNetworkSettings::Viewer::Close, 30},
                         Case{AdNetworkSettings::Viewer::Person, 31}}) {
        SCOPED_TRACE(static_cast<int>(c.viewer));
        events.clear();
        net.settings.viewer = c.viewer;
        const int id = LoadAndWait(AdFormat::Interstitial);
        ASSERT_TRUE(net.Show(id, Recording()));
        Steps(1);
        const std::uint64_t opened = engine.time().frameCount;
        Steps(10);
        net.Close(id);  // too early: the close control is not there yet
        ASSERT_EQ(net.OnScreen().size(), 1u);
        EXPECT_FALSE(net.OnScreen()[0].closeAvailable);
        Steps(19);
        if (c.viewer == AdNetworkSettings::Viewer::Person) {
            Steps(1);
            ASSERT_EQ(net.OnScreen().size(), 1u);
            EXPECT_TRUE(net.OnScreen()[0].closeAvailable);
            net.Close(id);
        }
        Steps(10);
        EXPECT_EQ(Count("rewarded"), 0);
        ASSERT_EQ(Count("closed"), 1);
        EXPECT_EQ(events.back(), "closed @" + std::to_string(opened + c.closedAfter));
        EXPECT_TRUE(net.OnScreen().empty());
    }
}

TEST_F(AdNetworkTest, AShowFailsByTheFailRateOrWhileAnotherAdvertIsOnScreen) {
    net.settings.showFailRate = 1.0;
    const int failing = LoadAndWait(AdFormat::Rewarded);
    // Show still returns true: it accepts the loaded advert, and the failure comes through the
    // callback in the first step after it. After 60 steps that frame is frameCount - 59.
    EXPECT_TRUE(net.Show(failing, Recording()));
    Steps(60);
    EXPECT_EQ(events.back(), "failed 1 Show failed @" + std::to_string(engine.time().frameCount - 59));
    EXPECT_EQ(Count("opened") + Count("rewarded") + Count("closed"), 0);
    EXPECT_FALSE(net.IsLoaded(failing));

    net.settings.showFailRate = 0.0;
    net.settings.viewer = AdNetworkSettings::Viewer::Person;
    const int first = LoadAndWait(AdFormat::Interstitial);
    // Both are loaded before either is shown, so the second show can fail only for the advert
    // already on screen.
    const int second = LoadAndWait(AdFormat::Rewarded);
    events.clear();
    ASSERT_TRUE(net.Show(first, Recording()));
    Steps(1);
    ASSERT_TRUE(net.Show(second, Recording()));
    Steps(1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].substr(0, events[1].find(" @")), "failed 1 Another advert is on screen");
}

TEST_F(AdNetworkTest, ShowingWhatIsNotLoadedCallsNothing) {
    net.settings.fillRate = 0.0;
    const int unfilled = LoadAndWait(AdFormat::Interstitial);
    // Still waiting for its latency, as no step is made before Show. It has no callback, so its
    // answer during the 30 steps below adds nothing to events.
    const int loading = net.Load(AdFormat::Interstitial, "unit-1", nullptr);
    events.clear();
    EXPECT_FALSE(net.Show(unfilled, Recording()));
    EXPECT_FALSE(net.Show(loading, Recording()));
    EXPECT_FALSE(net.Show(999, Recording()));
    Steps(30);
    EXPECT_TRUE(events.empty());
}

TEST_F(AdNetworkTest, AnAdvertDestroyedWhileLoadingNeverAnswers) {
    const int id = net.Load(AdFormat::Rewarded, "unit-1", [this](const AdLoadResult&) { Note("answer"); });
    // Half of the latency, so the advert is destroyed with its answer on the way; the 30 steps
    // after it go well past the due time.
    Steps(5);
    net.Destroy(id);
    Steps(30);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(net.IsLoaded(id));
}

TEST_F(AdNetworkTest, ABannerStaysOnScreenUntilHidden) {
    const int id = net.Load(AdFormat::Banner, "unit-1", [this](const AdLoadResult&) { Note("loaded"); },
                            engine::Vec2{320, 50});
    Steps(11);
    ASSERT_TRUE(net.Show(id, Recording()));
    Steps(100);
    ASSERT_EQ(net.OnScreen().size(), 1u);
    EXPECT_EQ(net.OnScreen()[0].size, (engine::Vec2{320, 50}));
    EXPECT_EQ(Count("opened"), 1);
    EXPECT_EQ(Count("closed"), 0);
    // Checked without a step: the banner must leave the list at once, yet stay loaded, where a
    // shown video is spent.
    net.Hide(id);
    EXPECT_TRUE(net.OnScreen().empty());
    EXPECT_TRUE(net.IsLoaded(id)) << "a hidden banner can be shown again";
    EXPECT_TRUE(net.Show(id, Recording()));
    Steps(1);
    EXPECT_EQ(net.OnScreen().size(), 1u);
}

// One run of a process: a fresh engine, the seed, forty interstitials loaded and shown; the first
// letters of what happened to each, then a draw of the game's own.
std::string RunWithSeed(std::uint64_t _seed) {
    engine::Engine engine;
    engine::Random::Seed(_seed);
    AdNetwork& net = engine.GetOrAddSystem<AdNetwork>();
    net.settings.fillRate = 0.5;
    net.settings.showFailRate = 0.5;
    net.settings.latency = 0.2;
    std::string outcomes;
    for (int i = 0; i < 40; ++i) {
        char what = '?';
        // The variable what is local to this pass, so the answer has to arrive within the three
        // steps below; the latency of 0.2 takes two. A '?' in the outcomes would mean it did not.
        const int id = net.Load(AdFormat::Interstitial, "unit-1", [&](const AdLoadResult& _r) { what = _r.filled ? 'l' : 'n'; });
        for (int s = 0; s < 3; ++s) engine.Step(kDt);
        outcomes += what;
        AdShowCallbacks c;
        c.closed = [&] { outcomes += 'c'; };
        c.failed = [&](int, const std::string&) { outcomes += 'f'; };
        if (net.IsLoaded(id)) net.Show(id, std::move(c));
        // Time for the advert to close or fail before the next pass; one still on screen would
        // make the next show fail for a different reason.
        for (int s = 0; s < 40; ++s) engine.Step(kDt);
    }
    return outcomes + " " + std::to_string(engine::Random::Range(0, 1000000));
}

TEST(AdNetworkSeed, TheSameSeedReplaysTheSameAdvertsWithoutShiftingTheGamesDraws) {
    const std::string first = RunWithSeed(42);
    EXPECT_EQ(RunWithSeed(42), first);
    // Only the outcomes are compared, as the game's own draws could differ between seeds and hide
    // equal adverts.
    EXPECT_NE(RunWithSeed(43).substr(0, first.find(' ')), first.substr(0, first.find(' ')));
    EXPECT_NE(first.find('c'), std::string::npos);
    EXPECT_NE(first.find('f'), std::string::npos);
    EXPECT_NE(first.find('n'), std::string::npos);
    engine::Random::Seed(42);
    // The first draw after the seed. It matches the one made after forty adverts when the
    // network's draws leave this stream where it was.
    const int gameDraw = engine::Random::Range(0, 1000000);
    EXPECT_EQ(first.substr(first.find(' ') + 1), std::to_string(gameDraw)) << "the game's stream is its own";
}

// Compares two lists field by field. A difference in size ends the function at once, as want[i]
// could otherwise read past the end. Times are compared exactly, so both lists must be taken in
// the same frame.
void ExpectSameAds(const std::vector<engine::PresentedAd>& got, const std::vector<engine::PresentedAd>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].id, want[i].id);
        EXPECT_EQ(got[i].format, want[i].format);
        EXPECT_EQ(got[i].adUnit, want[i].adUnit);
        EXPECT_EQ(got[i].elapsed, want[i].elapsed);
        EXPECT_EQ(got[i].length, want[i].length);
        EXPECT_EQ(got[i].closeAvailable, want[i].closeAvailable);
        EXPECT_EQ(got[i].size, want[i].size);
    }
}

// A list the caller keeps from frame to frame says what a new one would: nothing of an advert gone
// is left in it, whatever it held.
TEST_F(AdNetworkTest, AKeptListOfTheAdvertsOnScreenHoldsWhatANewOneWould) {
    std::vector<engine::PresentedAd> kept;
    net.OnScreen(kept);
    ExpectSameAds(kept, {});
    const int video = LoadAndWait(AdFormat::Rewarded);
    ASSERT_TRUE(net.Show(video, Recording()));
    Steps(2);
    net.OnScreen(kept);
    ExpectSameAds(kept, net.OnScreen());
    ASSERT_EQ(kept.size(), 1u);
    // True for the video and false for the banner that later takes the same place in kept, so a
    // flag left over from the video would show.
    EXPECT_TRUE(kept[0].closeAvailable);
    Steps(400);  // the video ends and closes
    const int banner = net.Load(AdFormat::Banner, "a-banner-unit-with-a-long-name", [](const AdLoadResult&) {},
                                engine::Vec2{320, 50});
    Steps(11);
    ASSERT_TRUE(net.Show(banner, Recording()));
    Steps(1);
    net.OnScreen(kept);
    ExpectSameAds(kept, net.OnScreen());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, banner);
    EXPECT_FALSE(kept[0].closeAvailable);
    net.Hide(banner);
    net.OnScreen(kept);
    EXPECT_TRUE(kept.empty());
}

}  // namespace

}  // namespace platform_ad_network_test

