// The Google Mobile Ads provider against a fake SDK the tests drive: what it asks the SDK for (units,
// sizes, requests), its answers to every load and show outcome, the retries after their waits, the
// reward at the end of the second frame after the close, and turning advertising off.
#include "services/ads/google/AdMob.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/GoogleMobileAds.h"
#include "engine/platform/Screen.h"
#include "services/ads/AdConsent.h"
#include "services/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using engine::GmaAdError;
using engine::GmaAdRequest;
using engine::GmaAdSize;
using engine::GmaReward;

namespace {

// What every fake advert records: its unit, the requests it was loaded with, and whether it was
// destroyed.
struct FakeAdBase {
    std::string adUnit;
    std::vector<GmaAdRequest> requests;
    bool destroyed = false;
    // False until Fill; Show of the interstitial and rewarded fakes clears it again, so one load
    // is good for one show, and a second show needs another Fill.
    bool loaded = false;
};

// LoadAd records the request and answers nothing. The test decides the outcome later, by calling
// Fill for a load or by raising OnAdFailedToLoad itself, so every delay and every order of events
// is under its control.
struct FakeBanner : engine::GmaBannerView, FakeAdBase {
    GmaAdSize size;
    engine::GmaAdPosition position = engine::GmaAdPosition::Top;
    bool visible = false;
    void LoadAd(const GmaAdRequest& r) override { requests.push_back(r); }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    void Destroy() override { destroyed = true; }
    // Zero until the load has been answered, then two pixels for each unit of the size: a 320 x 50
    // banner measures 640 x 100.
    float GetWidthInPixels() const override { return loaded ? size.width * 2.0f : 0.0f; }
    float GetHeightInPixels() const override { return loaded ? size.height * 2.0f : 0.0f; }
    void Fill() {
        // Set before the event is raised, because a handler may ask for the size or for IsLoaded
        // while the event is still being delivered.
        loaded = true;
        OnAdLoaded.Raise();
    }
};

// Show counts the call and uses up the load, but raises no event. A test that needs the advert on
// screen or closed must raise OnAdOpening and OnAdClosed itself, which lets it leave one out,
// repeat it or send it late.
struct FakeInterstitial : engine::GmaInterstitialAd, FakeAdBase {
    int shows = 0;
    void LoadAd(const GmaAdRequest& r) override { requests.push_back(r); }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        ++shows;
        loaded = false;
    }
    void Destroy() override { destroyed = true; }
    void Fill() {
        loaded = true;
        OnAdLoaded.Raise();
    }
};

// Works as the interstitial fake does, but has no Destroy, so `destroyed` stays false here and
// tells nothing about whether the provider has let go of a video. Count the entries in
// FakeSdk::rewarded to see a replacement.
struct FakeRewarded : engine::GmaRewardedAd, FakeAdBase {
    int shows = 0;
    void LoadAd(const GmaAdRequest& r) override { requests.push_back(r); }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        ++shows;
        loaded = false;
    }
    void Fill() {
        loaded = true;
        OnAdLoaded.Raise();
    }
};

// The fake SDK keeps every advert it made (the provider drops its own references when it replaces
// them) so the tests can drive and inspect old and new ones alike.
struct FakeSdk : engine::GoogleMobileAds {
    // One entry for each Initialize call, so a test sees both the identifier and how often the SDK
    // was started.
    std::vector<std::string> initialized;
    std::vector<std::shared_ptr<FakeBanner>> banners;
    std::vector<std::shared_ptr<FakeInterstitial>> interstitials;
    std::vector<std::shared_ptr<FakeRewarded>> rewarded;

    void Initialize(const std::string& appId) override { initialized.push_back(appId); }
    std::shared_ptr<engine::GmaBannerView> CreateBannerView(const std::string& unit, GmaAdSize size,
                                                            engine::GmaAdPosition position) override {
        auto b = std::make_shared<FakeBanner>();
        b->adUnit = unit;
        b->size = size;
        b->position = position;
        // The list and the provider share ownership. A reference taken from the list therefore
        // stays valid after the provider drops its pointer, until the next Fresh or TearDown
        // destroys the fake SDK.
        banners.push_back(b);
        return b;
    }
    std::shared_ptr<engine::GmaInterstitialAd> CreateInterstitialAd(const std::string& unit) override {
        auto i = std::make_shared<FakeInterstitial>();
        i->adUnit = unit;
        interstitials.push_back(i);
        return i;
    }
    std::shared_ptr<engine::GmaRewardedAd> CreateRewardedAd(const std::string& unit) override {
        auto r = std::make_shared<FakeRewarded>();
        r->adUnit = unit;
        rewarded.push_back(r);
        return r;
    }
};

// Runs queued actions in its Update, so an SDK event can arrive in the middle of a frame as it does
// from the platform; `late` looks at the frame after its routines and tweens, before its end.
class EventPump : public engine::Component {
public:
    std::vector<std::function<void()>> queued;
    // Stays set from frame to frame until it is replaced, so it must not refer to anything that is
    // gone by the time another frame runs.
    std::function<void()> late;

protected:
    void Update() override {
        // The queue is moved out before it runs. An action that queues another one then appends to
        // the emptied member, not to the vector being walked, and the new action waits for the
        // next frame.
        auto now = std::move(queued);
        // A moved-from vector is valid but its contents are unspecified; clear makes sure that no
        // action runs twice.
        queued.clear();
        for (auto& f : now) f();
    }
    void LateUpdate() override {
        if (late) late();
    }
};

// Twenty frames to a second. The frame counts in these tests rest on it: 40 steps are 2 s and 100
// steps are 5 s, so changing this value moves every check made just before or just after a wait.
constexpr float kFrame = 0.05f;

// SetUp leaves an engine and an installed fake SDK, but no adverts; a test subscribes to what it
// wants to see from the beginning and then calls Start, which builds façade, provider and pump and
// runs one frame. After that the test alternates between raising events on the fakes and stepping
// the engine. Cases in a table call Fresh for each row, which invalidates every pointer and
// reference taken in the row before.
class AdMobTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::Engine> enginePtr;
    engine::LogCapture log;
    // Not owned: the installed SDK belongs to GoogleMobileAds, and the pointer is good until the
    // next Install.
    FakeSdk* sdk = nullptr;
    std::unique_ptr<engine::GoogleMobileAds> previousSdk;
    AdsManager* facade = nullptr;
    AdMob* admob = nullptr;
    EventPump* pump = nullptr;

    engine::Engine& engine() { return *enginePtr; }

    void SetUp() override {
        // Install hands back the SDK that was there before. It is kept for the whole test and put
        // back in TearDown, so other tests in the same program find what they had.
        previousSdk = engine::GoogleMobileAds::Install(nullptr);
        Fresh();
    }

    void TearDown() override {
        Clear();
        engine::GoogleMobileAds::Install(std::move(previousSdk));
    }

    void Clear() {
        // The engine goes first, while the fake SDK is still installed, so the provider is torn
        // down with its SDK present. The static state of the façade and the provider is cleared
        // only once no component can use it.
        enginePtr.reset();
        AdsManager::ResetForTests();
        // These events are static and outlive the engine. Their subscribers capture local
        // variables of a test or of one row in a table, so they have to be gone before the next
        // one raises anything.
        AdMob::OnAdsInitEvent().UnsubscribeAll();
        AdMob::OnAdsNotInitEvent().UnsubscribeAll();
        // Tests change the screen's shape, and the banner's size depends on it; each case starts
        // from the same upright screen.
        engine::Screen::SetSize(1080, 1920);
    }

    // A new engine, a new fake SDK and no façade or provider yet (for tables of cases).
    void Fresh() {
        // This drops the subscribers of the init events too, so a test that wants them subscribes
        // after Fresh and before Start.
        Clear();
        auto fake = std::make_unique<FakeSdk>();
        sdk = fake.get();
        engine::GoogleMobileAds::Install(std::move(fake));
        enginePtr = std::make_unique<engine::Engine>();
        // Lines written while the previous engine was torn down would otherwise satisfy a Contains
        // check in the new case.
        log.Clear();
    }

    // The façade with the operator's identifiers, the provider beside it, one frame to start them.
    void Start(bool isTesting = false, const std::function<void(AdMob&)>& settings = nullptr) {
        engine::GameObject* go = engine().CreateObject("Ads");
        facade = go->AddComponentWith<AdsManager>([&](AdsManager& f) {
            // Set on the façade alone. The first test expects the provider to have it after the
            // start frame, just as it expects the units that were given only to SetKeys.
            f.useLogging = true;
            f.isTesting = isTesting;
            f.SetKeys("ca-app-pub-1111/1", "ca-app-pub-1111/2", "ca-app-pub-1111/3", "ca-app-pub-1111~9");
        });
        admob = go->AddComponentWith<AdMob>([&](AdMob& a) {
            // Runs before the frame that starts the provider, so flags such as
            // reloadBannersIfNotLoaded and adaptiveBanner are in place for the first requests.
            if (settings) settings(a);
        });
        pump = engine().CreateObject("Pump")->AddComponent<EventPump>();
        engine().Step(kFrame);
    }

    void Steps(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine().Step(dt);
    }
    // Runs `event` inside the next frame, then ends that frame.
    void InFrame(std::function<void()> event) {
        // The event runs in the pump's Update, and Step returns after the end of that frame, so
        // routines waiting for the end of the frame have had their turn when the caller looks at
        // the result.
        pump->queued.push_back(std::move(event));
        engine().Step(kFrame);
    }

    // The newest advert, not the one on screen. Once a close or a retry has made a replacement,
    // Video() names the replacement, so tests take a reference to the shown one before they raise
    // its close. The same holds for Interstitial() and Banner().
    FakeRewarded& Video() { return *sdk->rewarded.back(); }
    FakeInterstitial& Interstitial() { return *sdk->interstitials.back(); }
    FakeBanner& Banner() { return *sdk->banners.back(); }
};

// One frame after the objects are made, the SDK has been started once and each of the three
// formats has one advert with one request. The empty device list and extras show that a request
// carries nothing extra unless testing, a rating or consent adds it.
TEST_F(AdMobTest, StartsTheSdkWithTheFacadesIdentifiersAndRegisters) {
    Start();
    ASSERT_EQ(sdk->initialized, std::vector<std::string>{"ca-app-pub-1111~9"});
    ASSERT_EQ(sdk->banners.size(), 1u);
    ASSERT_EQ(sdk->interstitials.size(), 1u);
    ASSERT_EQ(sdk->rewarded.size(), 1u);
    EXPECT_EQ(Banner().adUnit, "ca-app-pub-1111/1");
    EXPECT_EQ(Interstitial().adUnit, "ca-app-pub-1111/2");
    EXPECT_EQ(Video().adUnit, "ca-app-pub-1111/3");
    EXPECT_EQ(Banner().position, engine::GmaAdPosition::Bottom);
    EXPECT_EQ(Banner().requests.size(), 1u);
    EXPECT_EQ(Interstitial().requests.size(), 1u);
    EXPECT_EQ(Video().requests.size(), 1u);
    EXPECT_TRUE(Video().requests[0].testDevices().empty());
    EXPECT_TRUE(Video().requests[0].extras().empty());
    EXPECT_EQ(AdsManager::adsScript(), admob);
    EXPECT_EQ(AdMob::Instance(), admob);
    EXPECT_TRUE(admob->useLogging);
    EXPECT_TRUE(log.Contains("AdMob SDK Initialized"));
    EXPECT_TRUE(log.Contains("TryToLoadNewRewardedVideo"));
}

// With isTesting the units given to SetKeys are set aside and the provider asks with test units,
// while the device list holds "SIMULATOR" first and then the configured device.
TEST_F(AdMobTest, TestingUsesTheTestUnitsAndDevicesInEveryRequest) {
    Start(true, [](AdMob& a) { a.testDeviceId = "0123456789ABCDEF0123456789ABCDEF"; });
    EXPECT_EQ(Banner().adUnit, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(Interstitial().adUnit, "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(Video().adUnit, "ca-app-pub-3940256099942544/5224354917");
    const std::vector<std::string> devices{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"};
    EXPECT_EQ(Banner().requests.at(0).testDevices(), devices);
    EXPECT_EQ(Interstitial().requests.at(0).testDevices(), devices);
    EXPECT_EQ(Video().requests.at(0).testDevices(), devices);

    // A reload asks with the test unit again, and the identifiers never reach the log.
    InFrame([&] { Video().OnAdFailedToLoad.Raise(GmaAdError{3, "No fill"}); });
    // Makes a new advert, so Video() below is a different object from the one that failed, and its
    // request at index 0 is the reload's own.
    admob->CreateAndLoadRewardedAd();
    EXPECT_EQ(Video().adUnit, "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(Video().requests.at(0).testDevices(), devices);
    // The prefix is shared by the operator's units and the test units, so a count of zero covers
    // both.
    EXPECT_EQ(log.Count("ca-app-pub"), 0u);
    EXPECT_EQ(log.Count("0123456789ABCDEF"), 0u);
}

// The provider is used here without an engine or a start, since building a request needs neither.
// NotRated must leave the extra out altogether; it is not sent as an empty rating.
TEST_F(AdMobTest, ContentRatingGoesAsAnExtra) {
    struct Case {
        AdsRating rating;
        const char* name;
    };
    for (const Case c : {Case{AdsRating::NotRated, ""}, Case{AdsRating::G, "G"}, Case{AdsRating::PG, "PG"},
                         Case{AdsRating::T, "T"}, Case{AdsRating::MA, "MA"}}) {
        SCOPED_TRACE(c.name);
        AdMob probe;
        probe.adsContentRating = c.rating;
        const GmaAdRequest request = probe.createAdRequest();
        if (c.rating == AdsRating::NotRated) {
            EXPECT_TRUE(request.extras().empty());
        } else {
            ASSERT_EQ(request.extras().size(), 1u);
            EXPECT_EQ(request.extras().at("max_ad_content_rating"), c.name);
        }
    }
}

// The size goes by how the device is held when not turned. At 0 and 180 degrees the present
// orientation is the natural one, at 90 and 270 it is the opposite. Landscape at 90 degrees
// therefore means an upright phone and gives the small banner, while portrait at 90 degrees means
// a device that is naturally wide and gives the leaderboard. An undefined orientation falls back
// to the small banner.
TEST_F(AdMobTest, BannerSizeFollowsTheNaturalOrientation) {
    struct Case {
        int rotation, orientation;
        GmaAdSize expected;
        const char* what;
    };
    const Case cases[] = {
        {AdMob::ROTATION_0, AdMob::ORIENTATION_PORTRAIT, GmaAdSize::Banner(), "phone upright"},
        {AdMob::ROTATION_90, AdMob::ORIENTATION_LANDSCAPE, GmaAdSize::Banner(), "phone turned"},
        {AdMob::ROTATION_270, AdMob::ORIENTATION_LANDSCAPE, GmaAdSize::Banner(), "phone turned the other way"},
        {AdMob::ROTATION_180, AdMob::ORIENTATION_PORTRAIT, GmaAdSize::Banner(), "phone upside down"},
        {AdMob::ROTATION_0, AdMob::ORIENTATION_LANDSCAPE, GmaAdSize::Leaderboard(), "tablet in landscape"},
        {AdMob::ROTATION_90, AdMob::ORIENTATION_PORTRAIT, GmaAdSize::Leaderboard(), "tablet in portrait"},
        {AdMob::ROTATION_180, AdMob::ORIENTATION_LANDSCAPE, GmaAdSize::Leaderboard(), "tablet upside down"},
        {AdMob::ROTATION_0, AdMob::ORIENTATION_UNDEFINED, GmaAdSize::Banner(), "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdMob probe;
        // Takes the place of the platform's display, so any pair of rotation and orientation can
        // be tried. It refers to the case and is used only inside this iteration.
        probe.displayReader = [&] { return AdMob::DisplayState{c.rotation, c.orientation}; };
        probe.RequestBanner();
        EXPECT_EQ(sdk->banners.back()->size, c.expected);
    }
    // Without a reader the screen's shape decides.
    AdMob probe;
    engine::Screen::SetSize(1920, 1080);
    EXPECT_EQ(probe.GetDeviceDefaultOrientation(), AdMob::LANDSCAPE);
    engine::Screen::SetSize(1080, 1920);
    EXPECT_EQ(probe.GetDeviceDefaultOrientation(), AdMob::PORTRAIT);
}

// The banner appears in answer to its load and not at the request, and that same load raises the
// init event. Before it, the size is a pair of zeros, which callers laying out around the banner
// must expect.
TEST_F(AdMobTest, BannerShowsWhenLoadedAndHides) {
    int inits = 0;
    // Subscribed before Start, so an init event raised too early, at the request, would be counted
    // as well and make the total 2.
    AdMob::OnAdsInitEvent().Subscribe([&] { ++inits; });
    Start();
    EXPECT_FALSE(Banner().visible);
    EXPECT_EQ(admob->GetBannerSize(), (std::pair<float, float>{0.0f, 0.0f}));
    InFrame([&] { Banner().Fill(); });
    EXPECT_TRUE(Banner().visible);
    EXPECT_TRUE(admob->isBannerShowing);
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(log.Contains("HandleAdLoaded event received."));
    EXPECT_EQ(admob->GetBannerSize(), (std::pair<float, float>{640.0f, 100.0f}));

    AdsManager::HideBanner();
    EXPECT_FALSE(Banner().visible);
    AdsManager::ShowBanner();
    EXPECT_TRUE(Banner().visible);
}

// "No fill" still raises the init event, ahead of the not-init event, while "Network error" raises
// the not-init event alone. Whether a retry follows depends on the setting and not on the message,
// as the third row shows: no fill without the setting leaves one banner.
TEST_F(AdMobTest, BannerFailureRaisesItsEventsAndRetriesAfterTheWait) {
    struct Case {
        const char* message;
        bool reload;
        int expectedInits;
        int expectedBanners;  // after the wait
    };
    for (const Case c : {Case{"No fill", true, 1, 2}, Case{"Network error", true, 0, 2},
                         Case{"No fill", false, 1, 1}}) {
        SCOPED_TRACE(std::string(c.message) + (c.reload ? " with retries" : " without retries"));
        Fresh();
        std::vector<std::string> order;
        AdMob::OnAdsInitEvent().Subscribe([&] { order.push_back("init"); });
        AdMob::OnAdsNotInitEvent().Subscribe([&] { order.push_back("not-init"); });
        Start(false, [&](AdMob& m) {
            m.reloadBannersIfNotLoaded = c.reload;
            m.bannersCheckTime = 2;
        });
        // Raised between frames on the main thread, and handled at once: the log and the order of
        // events are checked below without a step.
        sdk->banners.back()->OnAdFailedToLoad.Raise(GmaAdError{3, c.message});
        EXPECT_TRUE(log.Contains(std::string("HandleFailedToReceiveAd event received with message: ") + c.message));
        std::vector<std::string> expected;
        if (c.expectedInits) expected.push_back("init");
        expected.push_back("not-init");
        EXPECT_EQ(order, expected);

        // The wait is real time: a stopped game clock does not hold it.
        engine().SetTimeScale(0);
        // 39 frames are 1.95 s, just short of the 2 s wait; the two frames after them reach 2.05
        // s. The frame to spare keeps rounding in the summed time from deciding the result.
        Steps(39);
        EXPECT_EQ(sdk->banners.size(), 1u);
        Steps(2);
        EXPECT_EQ(sdk->banners.size(), static_cast<size_t>(c.expectedBanners));
        if (c.expectedBanners == 2) {
            EXPECT_TRUE(log.Contains("Try To Load Normal Banner..."));
            // The retry replaces the failed view: the old one is destroyed, so two banners can't
            // lie over each other.
            EXPECT_TRUE(sdk->banners[0]->destroyed);
            EXPECT_EQ(sdk->banners[1]->requests.size(), 1u);
        }
    }
}

// The opening leaves the game held, the close frees it, and the close also destroys the used
// advert and requests the next one. An interstitial is good for one show, so without that request
// the following call would find nothing ready.
TEST_F(AdMobTest, InterstitialShowsWhenLoadedAndTheNextLoadsOnClose) {
    Start();
    InFrame([&] { Interstitial().Fill(); });
    EXPECT_TRUE(log.Contains("HandleInterstitialLoaded event received."));
    AdsManager::ShowInterstitial(false);
    EXPECT_EQ(Interstitial().shows, 1);

    InFrame([&] { Interstitial().OnAdOpening.Raise(); });
    EXPECT_TRUE(AdsManager::holdingForInterstitial());
    // Taken before the close, because afterwards Interstitial() names the replacement.
    FakeInterstitial& shown = Interstitial();
    InFrame([&] { shown.OnAdClosed.Raise(); });
    EXPECT_FALSE(AdsManager::holdingForInterstitial());
    ASSERT_EQ(sdk->interstitials.size(), 2u);
    EXPECT_TRUE(sdk->interstitials[0]->destroyed);
    EXPECT_EQ(Interstitial().requests.size(), 1u);
    EXPECT_TRUE(log.Contains("HandleInterstitialClosed event received"));
}

// A failed interstitial load starts no timer, unlike a failed banner or video. The next attempt is
// made when somebody asks for an interstitial and none is ready, and then only with the setting
// on; that request itself shows nothing.
TEST_F(AdMobTest, InterstitialNotReadyReloadsOnlyWithTheSetting) {
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload);
        Fresh();
        Start(false, [&](AdMob& m) { m.reloadBannersIfNotLoaded = reload; });
        sdk->interstitials.back()->OnAdFailedToLoad.Raise(GmaAdError{2, "Network error"});
        EXPECT_TRUE(log.Contains("HandleInterstitialFailedToLoad event received with message: Network error"));
        EXPECT_EQ(sdk->interstitials.size(), 1u);  // no retry of its own
        admob->ShowInterstitial();
        EXPECT_TRUE(log.Contains("Interstitial is not ready yet."));
        EXPECT_EQ(sdk->interstitials[0]->shows, 0);
        EXPECT_EQ(sdk->interstitials.size(), reload ? 2u : 1u);
        EXPECT_EQ(log.Contains("Try To Load Interstitial Banner..."), reload);
    }
}

// The reward event alone pays nothing; it is remembered until the close. The callback runs at the
// end of the frame after the close frame, when that frame's updates are over, so game code in the
// callback does not run in the middle of an SDK event.
TEST_F(AdMobTest, WatchedVideoPaysOnceAtTheEndOfTheSecondFrameAfterTheClose) {
    Start();
    int paid = 0, completed = 0;
    admob->OnRewardedAdComplete.Subscribe([&] { ++completed; });
    InFrame([&] { Video().Fill(); });
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
    AdsManager::ShowRewarded([&] { ++paid; });
    FakeRewarded& shown = Video();
    EXPECT_EQ(shown.shows, 1);

    InFrame([&] { shown.OnAdOpening.Raise(); });
    InFrame([&] { shown.OnUserEarnedReward.Raise(GmaReward{"coins", 10}); });
    EXPECT_TRUE(log.Contains("HandleRewardedAdRewarded event received for 10 coins"));
    EXPECT_EQ(paid, 0);
    InFrame([&] { shown.OnAdClosed.Raise(); });  // frame F: the close; the reward routine ends with it
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(log.Contains("Give Reward And Load New Video"));
    EXPECT_EQ(sdk->rewarded.size(), 2u);  // the next video is loading already
    // Starts at -1, so the check for 0 below fails both when the callback came too early and when
    // LateUpdate never ran.
    int paidBeforeTheEnd = -1;
    pump->late = [&] { paidBeforeTheEnd = paid; };
    engine().Step(kFrame);  // frame F+1: paid at its very end
    EXPECT_EQ(paidBeforeTheEnd, 0);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(completed, 1);
    // The mark left by the reward event must be used up by the payment; left set, it would let a
    // later video that was closed early pay.
    EXPECT_FALSE(admob->canGiveReward);
    Steps(5);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(completed, 1);
}

// The close handler can't decide by itself that a video was not watched: here the reward comes
// after it in the same Update. The decision has to wait at least until that frame ends.
TEST_F(AdMobTest, RewardLateInTheCloseFrameStillPays) {
    // Some platforms report the reward just after the close, within the same frame.
    Start();
    int paid = 0;
    InFrame([&] { Video().Fill(); });
    AdsManager::ShowRewarded([&] { ++paid; });
    FakeRewarded& shown = Video();
    InFrame([&] {
        shown.OnAdClosed.Raise();
        shown.OnUserEarnedReward.Raise(GmaReward{"coins", 1});
    });
    engine().Step(kFrame);
    EXPECT_EQ(paid, 1);
}

// OnRewardedAdComplete does not mean that a reward was paid. It is raised for a watched video and
// also for one that failed to show, but not for one closed early. In all three rows a second video
// is requested, so the player can try again.
TEST_F(AdMobTest, OutcomesOfAShownVideo) {
    struct Case {
        const char* what;
        std::function<void(FakeRewarded&)> events;
        int paid, completed;
        size_t videos;  // rewarded ads created by the end
    };
    const Case cases[] = {
        {"watched", [](FakeRewarded& v) { v.OnUserEarnedReward.Raise(GmaReward{"coins", 1}); v.OnAdClosed.Raise(); },
         1, 1, 2},
        {"closed early", [](FakeRewarded& v) { v.OnAdClosed.Raise(); }, 0, 0, 2},
        {"failed to show", [](FakeRewarded& v) { v.OnAdFailedToShow.Raise(GmaAdError{1, "Ad expired"}); }, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Start();
        int paid = 0, completed = 0;
        admob->OnRewardedAdComplete.Subscribe([&] { ++completed; });
        FakeRewarded& video = *sdk->rewarded.back();
        video.Fill();
        AdsManager::ShowRewarded([&] { ++paid; });
        // Queued without a step of its own; the first of the four frames below runs it, and the
        // other three leave time for the payment.
        pump->queued.push_back([&] { c.events(video); });
        Steps(4);
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(sdk->rewarded.size(), c.videos);
        EXPECT_EQ(sdk->rewarded.back()->requests.size(), 1u);
    }
}

// A failed show ends the request for good: the stored callback is emptied, so the same video can't
// pay afterwards even if the SDK reports a reward and a close for it.
TEST_F(AdMobTest, FailedShowClearsTheCallbackAndLogs) {
    Start();
    int paid = 0;
    InFrame([&] { Video().Fill(); });
    AdsManager::ShowRewarded([&] { ++paid; });
    FakeRewarded& shown = Video();
    InFrame([&] { shown.OnAdFailedToShow.Raise(GmaAdError{1, "Ad expired"}); });
    EXPECT_TRUE(log.Contains("HandleRewardedAdFailedToShow event received with message: Ad expired"));
    Steps(2);
    EXPECT_FALSE(admob->currentRewardCallback);
    // A reward the SDK reports for that video later pays nothing either.
    InFrame([&] {
        shown.OnUserEarnedReward.Raise(GmaReward{"coins", 1});
        shown.OnAdClosed.Raise();
    });
    Steps(2);
    EXPECT_EQ(paid, 0);
}

// A close without a reward leaves the callback stored, unlike a failed show. It is the next
// ShowRewarded that replaces it, and the next reward must then reach the new callback alone.
TEST_F(AdMobTest, ClosedEarlyKeepsTheCallbackUntilTheNextRequest) {
    Start();
    int first = 0, second = 0;
    InFrame([&] { Video().Fill(); });
    AdsManager::ShowRewarded([&] { ++first; });
    FakeRewarded& shown = Video();
    InFrame([&] { shown.OnAdClosed.Raise(); });
    Steps(2);
    EXPECT_EQ(first, 0);
    ASSERT_TRUE(admob->currentRewardCallback);

    // The next watched video pays only its own request.
    InFrame([&] { Video().Fill(); });
    AdsManager::ShowRewarded([&] { ++second; });
    FakeRewarded& next = Video();
    InFrame([&] {
        next.OnUserEarnedReward.Raise(GmaReward{"coins", 1});
        next.OnAdClosed.Raise();
    });
    Steps(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// ShowRewarded with nothing loaded shows nothing but still stores its callback, and a second call
// overwrites the first. Both calls are logged, and neither pays as frames go by.
TEST_F(AdMobTest, NothingLoadedKeepsOnlyTheLastCallback) {
    Start();
    int first = 0, second = 0;
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
    AdsManager::ShowRewarded([&] { ++first; });
    AdsManager::ShowRewarded([&] { ++second; });
    EXPECT_EQ(log.Count("AdMob Rewarded ad is not ready yet"), 2u);
    EXPECT_EQ(Video().shows, 0);
    Steps(3);
    EXPECT_EQ(first + second, 0);
    ASSERT_TRUE(admob->currentRewardCallback);
    // Called directly, as the simplest way to tell which of the two callbacks was kept.
    admob->currentRewardCallback();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The callback asks for another video while it is being paid. The provider therefore has to empty
// its stored callback before it makes the call; emptying it afterwards would wipe out the request
// that was just stored.
TEST_F(AdMobTest, ACallbackThatAsksForTheNextVideoKeepsItsRequest) {
    Start();
    int paid = 0, again = 0;
    InFrame([&] { Video().Fill(); });
    AdsManager::ShowRewarded([&] {
        ++paid;
        AdsManager::ShowRewarded([&] { ++again; });  // nothing loaded yet: stored for later
    });
    FakeRewarded& shown = Video();
    InFrame([&] {
        shown.OnUserEarnedReward.Raise(GmaReward{"coins", 1});
        shown.OnAdClosed.Raise();
    });
    engine().Step(kFrame);
    EXPECT_EQ(paid, 1);
    // Holds the inner callback by now, since the outer one has already run and been counted.
    EXPECT_TRUE(admob->currentRewardCallback);
}

TEST_F(AdMobTest, RewardedLoadFailureRetriesAfterFiveSecondsOnlyWithTheSetting) {
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload);
        Fresh();
        Start(false, [&](AdMob& m) { m.reloadBannersIfNotLoaded = reload; });
        sdk->rewarded.back()->OnAdFailedToLoad.Raise(GmaAdError{3, "No fill"});
        EXPECT_TRUE(log.Contains("HandleRewardedAdFailedToLoad event received with message: No fill"));
        engine().SetTimeScale(0);
        // 99 frames are 4.95 s and the next one completes the 5 s. With the time scale at 0, a
        // wait on the game clock would not end at all.
        Steps(99);
        EXPECT_EQ(sdk->rewarded.size(), 1u);
        Steps(1);
        EXPECT_EQ(sdk->rewarded.size(), reload ? 2u : 1u);
    }
}

// DisableAds sets its flag at once but takes the views down at the end of the frame. Between the
// two the banner still exists and is visible, so code that answers an event in that gap must look
// at the flag and not at the pointers. Rewarded videos are left alone, because the player asks for
// them.
TEST_F(AdMobTest, DisableAdsTurnsOffBannersAndInterstitialsAtTheEndOfTheFrame) {
    // With retries on, asking for a missing interstitial would normally load one. The test can
    // then show that the disabled flag wins over the setting.
    Start(false, [](AdMob& a) { a.reloadBannersIfNotLoaded = true; });
    InFrame([&] {
        Banner().Fill();
        Interstitial().Fill();
        Video().Fill();
    });
    ASSERT_TRUE(Banner().visible);
    // The provider's own pointers become null below; these references reach the fakes through the
    // SDK's list instead.
    FakeBanner& banner = Banner();
    FakeInterstitial& interstitial = Interstitial();

    AdsManager::DisableAds();
    EXPECT_TRUE(admob->adsDisabled);
    EXPECT_TRUE(log.Contains("RemoveAds!"));
    EXPECT_TRUE(banner.visible);  // until the frame ends
    engine().Step(kFrame);
    EXPECT_FALSE(banner.visible);
    EXPECT_TRUE(banner.destroyed);
    EXPECT_TRUE(interstitial.destroyed);
    EXPECT_EQ(admob->bannerView, nullptr);
    EXPECT_EQ(admob->interstitial, nullptr);

    // Interstitials show nothing and load nothing, banners stay hidden.
    AdsManager::ShowInterstitial(true);
    EXPECT_EQ(interstitial.shows, 0);
    EXPECT_EQ(sdk->interstitials.size(), 1u);
    admob->ShowBanner();
    EXPECT_FALSE(admob->isBannerShowing);

    // Rewarded videos go on.
    int paid = 0;
    AdsManager::ShowRewarded([&] { ++paid; });
    FakeRewarded& shown = Video();
    InFrame([&] {
        shown.OnUserEarnedReward.Raise(GmaReward{"coins", 1});
        shown.OnAdClosed.Raise();
    });
    engine().Step(kFrame);
    EXPECT_EQ(paid, 1);
}

// The load is answered in the frame's Update, before the end-of-frame routine has removed the
// view. The load handler must check the disabled flag itself, or the banner would show for the
// rest of that frame.
TEST_F(AdMobTest, ABannerLoadedAfterDisableAdsStaysHidden) {
    Start(false, [](AdMob& a) { a.reloadBannersIfNotLoaded = true; a.bannersCheckTime = 1; });
    FakeBanner& banner = Banner();
    admob->DisableAds();  // the routine runs at the end of the frame; the load answers first
    InFrame([&] { banner.Fill(); });
    EXPECT_FALSE(banner.visible);
    EXPECT_FALSE(admob->isBannerShowing);
}

TEST_F(AdMobTest, NoBannerRetryOnceAdsAreDisabled) {
    // A failure while disabled starts no retry; a retry already waiting asks nothing when it ends.
    Start(false, [](AdMob& a) { a.reloadBannersIfNotLoaded = true; a.bannersCheckTime = 1; });
    Banner().OnAdFailedToLoad.Raise(GmaAdError{2, "Network error"});
    admob->DisableAds();
    // 30 frames are 1.5 s, past the 1 s wait that began with the failure. The waiting retry has
    // come to its end by then and found advertising disabled.
    Steps(30);
    EXPECT_EQ(sdk->banners.size(), 1u);
    EXPECT_FALSE(log.Contains("Try To Load Normal Banner..."));
}

// The request is made on the façade before either component exists and is kept until the provider
// registers. The start still requests a banner, so there is a view to destroy, and it goes in the
// frame after.
TEST_F(AdMobTest, DisableAdsBeforeTheProviderStartsWaitsForIt) {
    AdsManager::DisableAds();
    Start();
    EXPECT_TRUE(admob->adsDisabled);
    engine().Step(kFrame);
    EXPECT_TRUE(sdk->banners.back()->destroyed);
}

TEST_F(AdMobTest, NothingIsLoggedWithoutLogging) {
    Start();
    // Switched off after Start, which turns logging on. The calls below go straight to the
    // provider, because the façade's own useLogging is still set.
    admob->useLogging = false;
    log.Clear();
    InFrame([&] {
        Banner().Fill();
        Video().OnAdFailedToLoad.Raise(GmaAdError{3, "No fill"});
    });
    admob->ShowInterstitial();
    admob->ShowRewarded([] {});
    EXPECT_TRUE(log.Lines().empty());
}

// The SDK may hold an advert longer than the provider lives. The provider's subscriptions must end
// with it; otherwise these events would call into a destroyed component, and the close and the
// failure would request new adverts.
TEST_F(AdMobTest, EventsAfterTheProviderIsGoneReachNothing) {
    Start();
    // Copies of the shared pointers, so the adverts are certain to be alive when their events are
    // raised.
    std::shared_ptr<FakeRewarded> video = sdk->rewarded.back();
    std::shared_ptr<FakeBanner> banner = sdk->banners.back();
    engine().DestroyImmediate(admob);
    EXPECT_TRUE(banner->destroyed);
    video->OnAdLoaded.Raise();
    video->OnAdClosed.Raise();
    banner->OnAdFailedToLoad.Raise(GmaAdError{3, "No fill"});
    Steps(3);
    EXPECT_EQ(sdk->rewarded.size(), 1u);
    EXPECT_EQ(sdk->banners.size(), 1u);
}

// --- events that come late, twice, never, or from another thread ---

TEST_F(AdMobTest, AReplacedInterstitialsLateCloseNeitherFreesTheGameNorReplacesTheNextOne) {
    Start();
    // Both adverts raise the same kinds of event, so the provider has to know which advert an
    // event came from. A close taken at face value here would free the game while the second
    // interstitial covers it, and would destroy that one to load a third.
    FakeInterstitial& first = Interstitial();
    InFrame([&] { first.Fill(); });
    AdsManager::ShowInterstitial(true);
    InFrame([&] { first.OnAdOpening.Raise(); });
    InFrame([&] { first.OnAdClosed.Raise(); });
    ASSERT_EQ(sdk->interstitials.size(), 2u);
    FakeInterstitial& second = Interstitial();
    InFrame([&] { second.Fill(); });
    AdsManager::ShowInterstitial(true);
    InFrame([&] { second.OnAdOpening.Raise(); });
    ASSERT_TRUE(AdsManager::holdingForInterstitial());

    InFrame([&] {
        first.OnAdClosed.Raise();   // the first one's close, reported again
        first.OnAdOpening.Raise();  // and its opening, late
    });
    EXPECT_TRUE(AdsManager::holdingForInterstitial()) << "the second one is still on screen";
    EXPECT_EQ(sdk->interstitials.size(), 2u);
    EXPECT_FALSE(second.destroyed);
    InFrame([&] { second.OnAdClosed.Raise(); });
    EXPECT_FALSE(AdsManager::holdingForInterstitial());
}

// Two ways of going wrong are covered. The fake claims to be loaded, which invites a second show,
// and retries are on, which invites a replacement as for an advert that is not ready. While one is
// on screen neither may happen, and the hold must stay.
TEST_F(AdMobTest, ARequestWhileAnInterstitialIsOnScreenNeitherShowsNorReplacesIt) {
    Start(false, [](AdMob& a) { a.reloadBannersIfNotLoaded = true; });
    FakeInterstitial& shown = Interstitial();
    InFrame([&] { shown.Fill(); });
    AdsManager::ShowInterstitial(true);
    InFrame([&] { shown.OnAdOpening.Raise(); });
    shown.loaded = true;  // an SDK that still calls it loaded
    AdsManager::ShowInterstitial(true);
    EXPECT_EQ(shown.shows, 1);
    EXPECT_EQ(sdk->interstitials.size(), 1u);
    EXPECT_FALSE(shown.destroyed);
    EXPECT_TRUE(AdsManager::holdingForInterstitial());
}

TEST_F(AdMobTest, ARewardReportedAfterTheCloseStillPaysItsOwnRequestOnly) {
    Start();
    // 2 s are 40 frames. The first video's reward comes five frames after its close and is in
    // time; the second's comes 45 frames after its close, at 2.25 s, and is too late.
    facade->lateRewardGrace = 2;
    int first = 0, second = 0, third = 0;
    InFrame([&] { Video().Fill(); });
    AdsManager::ShowRewarded([&] { ++first; });
    FakeRewarded& one = Video();
    InFrame([&] { one.OnAdClosed.Raise(); });
    Steps(3);
    EXPECT_EQ(first, 0);

    // The next video is shown before the first one's reward turns up.
    InFrame([&] { Video().Fill(); });
    // This request overwrites the latest stored callback, so the first video's late reward can
    // reach the right one only if each shown video keeps its own.
    AdsManager::ShowRewarded([&] { ++second; });
    FakeRewarded& two = Video();
    InFrame([&] { one.OnUserEarnedReward.Raise(GmaReward{"coins", 1}); });
    engine().Step(kFrame);
    EXPECT_EQ(first, 1) << "paid at the end of the frame after the late reward";
    InFrame([&] { two.OnAdClosed.Raise(); });  // closed early
    Steps(3);
    EXPECT_EQ(second, 0) << "the first video's reward never pays the second request";
    EXPECT_EQ(first, 1);

    // Past the grace a reward pays nothing.
    Steps(41);
    InFrame([&] { two.OnUserEarnedReward.Raise(GmaReward{"coins", 1}); });
    Steps(2);
    EXPECT_EQ(second, 0);
    // Nothing is remembered once the grace is over; videos closed early would otherwise pile up,
    // each holding a callback into the game.
    EXPECT_EQ(admob->videosInFlight(), 0u);

    // A video whose reward is reported twice, around its close, pays once.
    InFrame([&] { Video().Fill(); });
    AdsManager::ShowRewarded([&] { ++third; });
    FakeRewarded& three = Video();
    InFrame([&] {
        three.OnUserEarnedReward.Raise(GmaReward{"coins", 1});
        three.OnAdClosed.Raise();
        three.OnAdClosed.Raise();
    });
    // Falls inside the grace, like a late reward that should be paid, but this video has paid
    // already. The payment must be marked on the video and not just on the close.
    InFrame([&] { three.OnUserEarnedReward.Raise(GmaReward{"coins", 1}); });
    Steps(3);
    EXPECT_EQ(third, 1);
}

// The timeout is for an advert that gives no sign of appearing. One that has taken the screen,
// seen by the engine losing focus, may stay as long as it likes, and the focus coming back ends it
// even when its close event is lost.
TEST_F(AdMobTest, AnAdvertIsOverWhenItsViewGoesAndOnlyOneThatNeverTookTheScreenTimesOut) {
    Start();
    facade->interstitialTimeout = 2;
    facade->rewardedTimeout = 3;
    // Started after Start, so the counts below hold nothing from the start frame.
    engine::TraceCapture trace;
    auto records = [&](const char* what) {
        int n = 0;
        for (const auto& r : trace.Of("advert")) n += r.value("what", "") == what ? 1 : 0;
        return n;
    };
    // An interstitial on the screen far past the timeout: held all along, never destroyed.
    InFrame([&] { Interstitial().Fill(); });
    AdsManager::ShowInterstitial(true);
    FakeInterstitial& shown = Interstitial();
    InFrame([&] {
        engine().SetFocused(false);
        shown.OnAdOpening.Raise();
    });
    ASSERT_FLOAT_EQ(engine().time().timeScale, 0);
    Steps(800);  // 40 s
    EXPECT_FLOAT_EQ(engine().time().timeScale, 0);
    EXPECT_FALSE(shown.destroyed);
    EXPECT_EQ(sdk->interstitials.size(), 1u);
    // Its view goes and its close is lost: over in that frame, and the next one loads.
    InFrame([&] { engine().SetFocused(true); });
    EXPECT_FLOAT_EQ(engine().time().timeScale, 1);
    EXPECT_EQ(sdk->interstitials.size(), 2u);
    // The advert was already ended by the returning focus. This close is recorded as "stale" and
    // must not load a third interstitial.
    InFrame([&] { shown.OnAdClosed.Raise(); });  // the close, far too late
    EXPECT_EQ(sdk->interstitials.size(), 2u);
    EXPECT_EQ(records("closed"), 1);
    EXPECT_EQ(records("stale"), 1);

    // One that never takes the screen and never closes is given up after the timeout.
    InFrame([&] { Interstitial().Fill(); });
    AdsManager::ShowInterstitial(true);
    // No opening and no loss of focus this time. 30 frames are 1.5 s, inside the 2 s timeout; 15
    // more make 2.25 s, so the advert is given up and the third one requested.
    Steps(30);
    EXPECT_EQ(sdk->interstitials.size(), 2u);
    Steps(15);
    EXPECT_EQ(sdk->interstitials.size(), 3u);
    EXPECT_EQ(records("timed out"), 1);

    // A video watched for 60 s is neither paid nor given up while it is on the screen; once its view
    // goes (its close lost) its reward pays once and the next video loads.
    int paid = 0;
    InFrame([&] { Video().Fill(); });
    AdsManager::ShowRewarded([&] { ++paid; });
    FakeRewarded& video = Video();
    // The focus goes without an OnAdOpening event, which is enough for the video to count as being
    // on the screen.
    InFrame([&] { engine().SetFocused(false); });
    InFrame([&] { video.OnUserEarnedReward.Raise(GmaReward{"coins", 1}); });
    // 60 s against a timeout of 3 s. The reward has been reported since the frame before, but it
    // waits for the video to end.
    Steps(1200);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(sdk->rewarded.size(), 1u);
    InFrame([&] { engine().SetFocused(true); });
    Steps(2);
    EXPECT_EQ(paid, 1);
    ASSERT_EQ(sdk->rewarded.size(), 2u);
    EXPECT_EQ(sdk->rewarded.back()->requests.size(), 1u) << "the next video is loading";
    InFrame([&] { video.OnAdClosed.Raise(); });
    Steps(2);
    EXPECT_EQ(paid, 1);
    // Still the one from the interstitial; the long video added none.
    EXPECT_EQ(records("timed out"), 1);
}

TEST_F(AdMobTest, AnAdvertLoadedOverAnHourAgoIsLoadedAfreshInsteadOfShown) {
    double now = 2'000'000'000;
    // The age of an advert is measured by this clock and not by frames, so the test can let an
    // hour pass without stepping the engine. It reads `now` by reference, and the additions below
    // take effect at once.
    AdsManager::SetWallClock([&now] { return now; });
    Start();
    engine::TraceCapture trace;
    InFrame([&] {
        Interstitial().Fill();
        Video().Fill();
    });
    FakeInterstitial& old = Interstitial();
    FakeRewarded& oldVideo = Video();
    now += 3599;
    EXPECT_TRUE(AdsManager::IsRewardedAvailable()) << "still fresh";
    // 3601 s after the load, just over the hour; the 3599 s before it were still within.
    now += 2;
    AdsManager::ShowInterstitial(true);
    EXPECT_EQ(old.shows, 0);
    ASSERT_EQ(sdk->interstitials.size(), 2u) << "a fresh one loads";
    EXPECT_EQ(sdk->interstitials.back()->requests.size(), 1u);
    // No frame runs between this and the check for a second video, so the replacement is requested
    // within the calls themselves and does not wait for a timer.
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
    EXPECT_EQ(oldVideo.shows, 0);
    ASSERT_EQ(sdk->rewarded.size(), 2u);
    EXPECT_EQ(sdk->rewarded.back()->requests.size(), 1u);
    // The fresh ones show.
    InFrame([&] {
        Interstitial().Fill();
        Video().Fill();
    });
    AdsManager::ShowInterstitial(true);
    EXPECT_EQ(Interstitial().shows, 1);
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
    int expired = 0;
    for (const auto& r : trace.Of("advert")) expired += r.value("reason", "") == "expired" ? 1 : 0;
    // One trace record carries this reason, although both the interstitial and the video were
    // replaced.
    EXPECT_EQ(expired, 1);
}

TEST_F(AdMobTest, NoRequestBeforeTheConsentAndEveryRequestCarriesTheAnswer) {
    // The answer is static and Clear does not touch it, so the test sets it here and puts it back
    // to None at its end.
    AdConsent::Set(AdConsent::Answer::None);
    // Built by hand, because Start has no way to set askConsent. The pump is not made, so InFrame
    // can't be used in this test.
    engine::GameObject* go = engine().CreateObject("Ads");
    facade = go->AddComponentWith<AdsManager>([](AdsManager& f) {
        f.askConsent = true;
        f.tagForChildDirectedTreatment = true;
        f.SetKeys("ca-app-pub-1111/1", "ca-app-pub-1111/2", "ca-app-pub-1111/3", "ca-app-pub-1111~9");
    });
    admob = go->AddComponent<AdMob>();
    // 2 s without an answer: the provider must not even start the SDK, let alone request an
    // advert.
    Steps(40);
    EXPECT_TRUE(sdk->initialized.empty());
    EXPECT_TRUE(sdk->banners.empty() && sdk->interstitials.empty() && sdk->rewarded.empty());
    EXPECT_FALSE(AdsManager::isInit());

    AdConsent::Set(AdConsent::Answer::NonPersonalised);
    Steps(1);
    ASSERT_EQ(sdk->initialized.size(), 1u);
    ASSERT_FALSE(sdk->rewarded.empty());
    // Declining personalised adverts is sent as "npa" with the value 1. The personalised answer
    // leaves that key out, as the last check shows, while the tag for children goes with both.
    const std::map<std::string, std::string> declined{{"npa", "1"}, {"tag_for_child_directed_treatment", "1"}};
    EXPECT_EQ(Video().requests.at(0).extras(), declined);
    EXPECT_EQ(Interstitial().requests.at(0).extras(), declined);
    EXPECT_EQ(sdk->banners.back()->requests.at(0).extras(), declined);
    // Changed in the settings: the next request carries the new answer.
    AdConsent::Set(AdConsent::Answer::Personalised);
    admob->CreateAndLoadRewardedAd();
    EXPECT_EQ(Video().requests.at(0).extras(), (std::map<std::string, std::string>{{"tag_for_child_directed_treatment", "1"}}));
    AdConsent::Set(AdConsent::Answer::None);
}

// Both phone widths count as 360 dp. On the 1080 pixel screen a safe width of 960 is therefore 960
// / 3 = 320 dp, and on the 720 pixel screen the full width is 720 / 2 = 360 dp. The wide screen in
// the last row keeps the leaderboard although adaptiveBanner is on.
TEST_F(AdMobTest, AnAdaptiveBannerIsAsWideAsTheSafeAreaOnAPhone) {
    struct Case {
        const char* name;
        int screenW, screenH;
        engine::SafeArea safe;
        GmaAdSize expected;
    };
    const Case cases[] = {
        {"the whole width", 1080, 1920, {0, 0, 1080, 1920}, {360, 54}},
        {"a notch's sides", 1080, 1920, {60, 90, 960, 1740}, {320, 50}},
        {"a narrow phone", 720, 1600, {0, 60, 720, 1540}, {360, 54}},
        {"a tablet keeps its leaderboard", 1920, 1200, {0, 0, 1920, 1200}, GmaAdSize::Leaderboard()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // After Fresh, which puts the size back to 1080 x 1920, and before Start, whose frame
        // requests the banner and so reads the screen.
        engine::Screen::SetSize(c.screenW, c.screenH);
        engine::Screen::SetSafeArea(c.safe);
        Start(false, [](AdMob& a) { a.adaptiveBanner = true; });
        ASSERT_FALSE(sdk->banners.empty());
        EXPECT_EQ(sdk->banners.back()->size, c.expected);
    }
}

// On the main thread an event is handled inside Raise. From another thread it may only be queued,
// since the log, the engine and the game's callback belong to the main thread. The three events
// must also keep their order, or the close would come before its reward.
TEST_F(AdMobTest, EventsFromAnotherThreadAreHandledOnTheMainThreadInTheNextFrame) {
    Start();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id paidOn;
    int paid = 0;
    InFrame([&] { Video().Fill(); });
    AdsManager::ShowRewarded([&] {
        ++paid;
        paidOn = std::this_thread::get_id();
    });
    FakeRewarded& video = Video();
    std::thread sdkThread([&] {
        video.OnAdOpening.Raise();
        video.OnUserEarnedReward.Raise(GmaReward{"coins", 1});
        video.OnAdClosed.Raise();
    });
    // Joined before anything is read, so the test does not race with the SDK's thread; whatever
    // was queued is complete when the next frame starts.
    sdkThread.join();
    EXPECT_FALSE(log.Contains("HandleRewardedAdClosed event received")) << "nothing ran on the SDK's thread";
    Steps(3);
    EXPECT_TRUE(log.Contains("HandleRewardedAdClosed event received"));
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(paidOn, mainThread);
}

}  // namespace

// The desktop stand-in over the simulated network: the same provider, real loads and shows.
class AdMobOnTheNetworkTest : public AdMobTest {
protected:
    void SetUp() override {
        AdMobTest::SetUp();
        // Replaces the fake that the base SetUp installed, and that fake is destroyed with it.
        // `sdk`, Video(), Interstitial() and Banner() must not be used in the tests of this class.
        engine::GoogleMobileAds::Install(nullptr);  // the stand-in
        // Belongs to the engine that SetUp made, so these tests keep to that engine and do not
        // call Fresh.
        network = engine::AdNetwork::Current();
        network->settings.fillRate = 1;
        network->settings.latency = 0.5;
        network->settings.rewardedLength = 2;
    }

    bool OnScreen(engine::AdFormat format) const {
        for (const auto& ad : network->OnScreen())
            if (ad.format == format) return true;
        return false;
    }

    engine::AdNetwork* network = nullptr;
};

TEST_F(AdMobOnTheNetworkTest, LoadsShowsTheBannerAndPaysAWatchedVideoOnce) {
    Start();
    // 1 s, twice the 0.5 s that a load takes.
    Steps(20);
    EXPECT_TRUE(OnScreen(engine::AdFormat::Banner));
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
    // 320 x 50 dp on a screen 1080 pixels (360 dp) wide.
    EXPECT_EQ(admob->GetBannerSize(), (std::pair<float, float>{960.0f, 150.0f}));

    int paid = 0;
    AdsManager::ShowRewarded([&] { ++paid; });
    Steps(5);
    EXPECT_TRUE(OnScreen(engine::AdFormat::Rewarded));
    // 3 s hold the rest of the 2 s video and the 0.5 s load of the next one, so a video is
    // available again at the end.
    Steps(60);  // the video, the close, the delivery and the next load
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(OnScreen(engine::AdFormat::Rewarded));
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());

    AdsManager::DisableAds();
    Steps(1);
    EXPECT_FALSE(OnScreen(engine::AdFormat::Banner));
}

// The simulated viewer closes the video before its reward. 4 s later nothing has been paid, but
// the next video is ready: an early close costs the player the reward and not the next chance.
TEST_F(AdMobOnTheNetworkTest, AVideoClosedEarlyPaysNothing) {
    network->settings.viewer = engine::AdNetworkSettings::Viewer::Close;
    Start();
    Steps(20);
    int paid = 0;
    AdsManager::ShowRewarded([&] { ++paid; });
    Steps(80);
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
}

TEST_F(AdMobOnTheNetworkTest, NoFillIsRetriedAfterTheWait) {
    // Set before Start, so the first loads are already refused.
    network->settings.fillRate = 0;
    Start(false, [](AdMob& a) { a.reloadBannersIfNotLoaded = true; });
    Steps(20);
    EXPECT_TRUE(log.Contains("HandleRewardedAdFailedToLoad event received with message: No fill"));
    EXPECT_FALSE(AdsManager::IsRewardedAvailable());
    // Changed while the retry is waiting; the refused request is not answered again, so a video
    // can come only from a new one.
    network->settings.fillRate = 1;
    // The refusal came 0.5 s after the start and the retry follows 5 s later, at 5.5 s; its load
    // ends at about 6 s. The 20 frames before and these 120 reach 7 s.
    Steps(120);  // 5 s of retry wait and the load
    EXPECT_TRUE(AdsManager::IsRewardedAvailable());
}
