// The money currency: the amount read before the first frame, payments and checks, the flying-coin
// earning frame by frame with its sounds and pops, bursts running together, saturation, and stored
// values that are no amount.
#include "framework/access/Options.h"
#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyAnimation.h"
#include "framework/currency/CurrencyManager.h"

#include "framework/audio/AudioManager.h"
#include "framework/save/SaveManager.h"
#include "framework/vibrate/VibrationAndroid.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/JavaBridge.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace currency_test {

namespace {

using Brelk::Currency::Currency;
using Brelk::Currency::CurrencyAnimation;
using Brelk::Currency::CurrencyManager;
using Brelk::Save::SaveManager;

// Ten frames of this length make the 1.0 s after which an earning is paid, so the frame counts
// below read as tenths of a second.
constexpr float kDt = 0.1f;
constexpr const char* kStored = "cafe_";  // the money's stored name: the project prefix alone
// The ceiling at which earnings stop, 2147483647; a stored kMax - 10 with 50 added ends here
// instead of overflowing the int.
constexpr int kMax = std::numeric_limits<std::int32_t>::max();

// The money as the scene wires it: save store, audio manager with the currency clips, a counter panel
// with its icon, the coin layer with its animation and template, the currency and its manager.
class CurrencyTest : public ::testing::Test {
protected:
    engine::TraceCapture trace;
    // Whatever bridge was installed before the test, held here so that TearDown can put it back.
    std::unique_ptr<engine::JavaBridge> previousBridge;
    // Held by pointer because SetUp must install the store and reset the shared state before the
    // engine exists, and TearDown must end the engine before it undoes them.
    std::unique_ptr<engine::Engine> enginePtr;
    engine::GameObject* icon = nullptr;
    engine::GameObject* layer = nullptr;
    // Stays null when Build runs without the animation, and the currency is then handed that null.
    CurrencyAnimation* coins = nullptr;
    Currency* money = nullptr;
    CurrencyManager* manager = nullptr;
    // What the currency announced, in order: "changing 100", "adding 50", "spent", "not enough".
    std::vector<std::string> events;
    // Counts landed icons, ten for a full burst; Start leaves it alone, so a second burst in one
    // test brings it to 20.
    int arrivals = 0;
    // Counts bursts that took off, one for each earning that flies, however many coins it sends.
    int bursts = 0;

    // Each test begins with an empty store, no Java bridge and a fixed random seed, all in place
    // before the engine is made, so that nothing stored or drawn by an earlier test can change a
    // result.
    void SetUp() override {
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        SaveManager::ResetSharedStateForTests();
        previousBridge = engine::JavaBridge::Install(nullptr);
        Brelk::Vibrate::VibrationAndroid::ResetForTests();
        engine::Random::Seed(7);
        enginePtr = std::make_unique<engine::Engine>();
    }
    // The engine goes first, so that its objects are torn down while the test's own bridge is
    // still installed; the shared save state is reset once nothing in the scene can use it any
    // more.
    void TearDown() override {
        enginePtr.reset();
        engine::JavaBridge::Install(std::move(previousBridge));
        Brelk::Vibrate::VibrationAndroid::ResetForTests();
        SaveManager::ResetSharedStateForTests();
    }
    engine::Engine& engine() { return *enginePtr; }

    // Builds the scene; `_withAnimation` false leaves the currency without its fly animation.
    void Build(bool _withAnimation = true) {
        engine::Engine& e = engine();
        // Comes before the currency because the currency reads its amount as it is created, under
        // the key that nameProject gives.
        e.CreateObject("save")->AddComponentWith<SaveManager>([](SaveManager& s) { s.nameProject = kStored; });
        auto* audio = e.CreateObject("audio")->AddComponent<Brelk::Audio::AudioManager>();
        // Silent clips are enough here: the tests compare the clip names that the trace records,
        // such as "sound SpentMoney".
        audio->spentMoney = engine::AudioClip::CreateSilent("SpentMoney", 0.1f);
        audio->notEnoughMoney = engine::AudioClip::CreateSilent("NotEnoughMoney", 0.1f);
        audio->spawnMoney = engine::AudioClip::CreateSilent("SpawnMoney", 0.1f);
        audio->addCoin = engine::AudioClip::CreateSilent("AddCoin", 0.1f);

        engine::GameObject* ui = engine::CreateUIObject(e, "ui", nullptr);
        engine::GameObject* panel = engine::CreateUIObject(e, "money_panel", ui);
        auto* panelRect = panel->GetComponent<engine::RectTransform>();
        panelRect->SetAnchors({1, 1}, {1, 1});
        // Sets the counter away from the centre object below, so that the coins have a way to fly
        // between the two.
        panelRect->SetAnchoredPosition({-200, -60});
        icon = engine::CreateUIObject(e, "money_icon", panel);
        layer = engine::CreateUIObject(e, "coin_layer", ui);
        engine::GameObject* templ = engine::CreateUIObject(e, "coin_template", layer);
        // The template is a child of the layer like the flying coins; being inactive keeps it out
        // of FlyingIcons.
        templ->SetActive(false);
        // An active child of the layer that is no coin, so the loops over the layer's children
        // have to skip it by its name.
        engine::GameObject* centre = engine::CreateUIObject(e, "centre", layer);
        centre->transform().SetPosition({540, 960, 0});
        if (_withAnimation) {
            coins = layer->AddComponentWith<CurrencyAnimation>([&](CurrencyAnimation& a) {
                a.defaultStartTransform = centre;
                a.finishTransform = panelRect;
                a.iconPrefab = templ;
                a.finishIcon = icon;
                a.finishScale = 1.3f;
            });
            // Both counters come from the animation's own callbacks, so with no animation they
            // stay at 0.
            coins->OnFinishFlyViewCurrency.Subscribe([this] { ++arrivals; });
            coins->OnSpawnViewCurrency.Subscribe([this] { ++bursts; });
        }
        engine::GameObject* managerObject = e.CreateObject("currency_manager");
        // Made before its manager, whose setup takes the finished pointer. Without the animation
        // coins is null here, and earnings are paid on the spot.
        money = managerObject->CreateChild("money")->AddComponentWith<Currency>(
            [&](Currency& c) { c.currencyAnimation = coins; });
        manager = managerObject->AddComponentWith<CurrencyManager>([&](CurrencyManager& m) { m.money = money; });
        // The four callbacks write to one list, so a test can check their order as well as their
        // values: a payment of 30 from 100 gives "spent", then "changing 70".
        money->OnChanging.Subscribe([this](int v) { events.push_back("changing " + std::to_string(v)); });
        money->OnAdding.Subscribe([this](int v) { events.push_back("adding " + std::to_string(v)); });
        money->OnSpent.Subscribe([this] { events.push_back("spent"); });
        money->OnNotEnough.Subscribe([this] { events.push_back("not enough"); });
    }

    // Builds, runs the first frame and forgets what it announced.
    void Start(bool _withAnimation = true) {
        Build(_withAnimation);
        // The currency announces its amount in this frame; the line below drops that "changing"
        // entry so that tests see just what they cause.
        engine().Step(kDt);
        events.clear();
        // Restarts the trace, so that sounds, vibrations and setting writes recorded while the
        // scene was built are not counted by Observed or SettingWrites.
        engine::EventTrace::Close();
        engine::EventTrace::StartCapture();
    }

    void Steps(int _frames) {
        for (int i = 0; i < _frames; ++i) engine().Step(kDt);
    }

    // Flying icons: the active children of the coin layer but the template and the centre.
    int FlyingIcons() const {
        int n = 0;
        for (int i = 0; i < layer->childCount(); ++i) {
            engine::GameObject* c = layer->GetChild(i);
            // Landed coins remain children of the layer but are inactive, so they leave this count
            // as they enter arrivals; the template is left out in the same way.
            if (c->activeSelf() && c->Name() != "centre" && !c->IsDestroyed()) ++n;
        }
        return n;
    }

    // The observable records in order: "sound AddCoin", "pop", "nope".
    static std::vector<std::string> Observed() {
        std::vector<std::string> out;
        for (const auto& r : engine::EventTrace::Records()) {
            const std::string type = r.value("type", "");
            if (type == "sound") out.push_back("sound " + r.value("name", ""));
            // A single vibration is the pop of a landing coin, a pattern is the refusal. Other
            // record types and vibration methods are left out, so comparing the whole list checks
            // the order of these alone.
            if (type == "vibrate" && r.value("method", "") == "VibrateOneShot") out.push_back("pop");
            if (type == "vibrate" && r.value("method", "") == "VibratePattern") out.push_back("nope");
        }
        return out;
    }
    static int CountObserved(const std::string& _what) {
        int n = 0;
        // The comparison is made before the addition, so each matching entry adds 1 and the others
        // add 0.
        for (const auto& o : Observed()) n += o == _what;
        return n;
    }
    // Counts the recorded writes of any setting, so 0 says more than an unchanged value would:
    // storing the same amount again would show here.
    static size_t SettingWrites() { return engine::EventTrace::RecordsOf("setting").size(); }
};

// Follows the amount through two moments: creation, when the start value 100 is read, and the
// first frame, when it is announced. Subscribers that join in between, as Build's do, still hear
// it.
TEST_F(CurrencyTest, FirstLaunchReadsTheStartValueAndAnnouncesItBeforeTheFirstUpdateWithoutSaving) {
    Build();
    EXPECT_EQ(money->Value(), 100) << "read when created";
    EXPECT_TRUE(events.empty()) << "announced at the first frame, once every display has subscribed";
    engine().Step(kDt);
    EXPECT_EQ(events, std::vector<std::string>{"changing 100"});
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(kStored)) << "nothing stored until the amount changes";
    EXPECT_EQ(SettingWrites(), 0u);
    EXPECT_EQ(CurrencyManager::Money(), money);
}

TEST_F(CurrencyTest, AStoredAmountIsReadAndTheSceneStartValueOnlyStandsInForNothing) {
    // Has to be stored before Start, since the amount is read while the scene is built.
    engine::PlayerPrefs::SetInt(kStored, 250);
    Start();
    EXPECT_EQ(money->Value(), 250);
}

TEST_F(CurrencyTest, TakingMoreThanTheAmountRefusesWithTheSoundThenTheVibrationAndChangesNothing) {
    Start();
    // One more than the 100 held, the smallest payment that must fail.
    EXPECT_FALSE(money->Take(101));
    EXPECT_EQ(money->Value(), 100);
    EXPECT_EQ(events, std::vector<std::string>{"not enough"});
    EXPECT_EQ(Observed(), (std::vector<std::string>{"sound NotEnoughMoney", "nope"}));
    EXPECT_EQ(SettingWrites(), 0u);
}

// The spent callback comes before the changed amount, 100 - 30 = 70, and the store already holds
// 70 when Take returns, with no frame in between. The default of -1 could not pass for a stored
// amount.
TEST_F(CurrencyTest, APaymentLowersTheAmountWithTheSpentSoundAndStoresIt) {
    Start();
    EXPECT_TRUE(money->Take(30));
    EXPECT_EQ(money->Value(), 70);
    EXPECT_EQ(events, (std::vector<std::string>{"spent", "changing 70"}));
    EXPECT_EQ(Observed(), std::vector<std::string>{"sound SpentMoney"});
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kStored, -1), 70);
}

// A payment of 0 succeeds and takes the same path as a change: the amount is announced and written
// although it is still 100, where a launch alone leaves the key absent.
TEST_F(CurrencyTest, TakingZeroSetsTheAmountToItselfAndStoresIt) {
    Start();
    EXPECT_TRUE(money->Take(0));
    EXPECT_EQ(events, std::vector<std::string>{"changing 100"}) << "neither adding nor spent";
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kStored, -1), 100);
}

// A negative payment is turned down in silence, unlike one that is too large: subtracting -1 would
// otherwise raise the amount to 101. Check compares without changing anything, so -5 and exactly
// 100 pass, and 101 fails and announces "not enough".
TEST_F(CurrencyTest, ANegativePaymentIsRefusedWithoutAnyCallbackAndANegativeCheckPasses) {
    Start();
    EXPECT_FALSE(money->Take(-1));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Observed().empty());
    EXPECT_EQ(SettingWrites(), 0u);
    EXPECT_EQ(money->Value(), 100);

    EXPECT_TRUE(money->Check(-5));
    EXPECT_TRUE(money->Check(100));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(money->Check(101));
    EXPECT_EQ(events, std::vector<std::string>{"not enough"});
    EXPECT_EQ(money->Value(), 100);
}

struct NoEarningCase {
    const char* name;
    // A plain function pointer; the lambdas in the table capture nothing and so convert to it.
    void (*earn)(Currency&);
};
// GoogleTest finds this function through the type's namespace and prints the case by its name
// instead of its raw bytes.
void PrintTo(const NoEarningCase& c, std::ostream* os) {
    *os << c.name;
}

class NoEarning : public CurrencyTest, public ::testing::WithParamInterface<NoEarningCase> {};

TEST_P(NoEarning, NothingFliesAndNothingChanges) {
    Start();
    GetParam().earn(*money);
    // 1.5 s, well past the 1.0 s at which a flying earning is paid, so a late payment would be
    // caught too.
    Steps(15);
    EXPECT_EQ(money->Value(), 100);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(bursts, 0);
    EXPECT_TRUE(Observed().empty());
    EXPECT_EQ(SettingWrites(), 0u);
}

// Both ways of earning are tried with 0 and with -5. The names become part of the test names,
// where GoogleTest wants letters and digits, hence "Minus5".
INSTANTIATE_TEST_SUITE_P(
    ZeroAndNegative, NoEarning,
    ::testing::Values(NoEarningCase{"Add0", [](Currency& c) { c.Add(0, nullptr); }},
                      NoEarningCase{"AddMinus5", [](Currency& c) { c.Add(-5, nullptr); }},
                      NoEarningCase{"WithoutAnimation0", [](Currency& c) { c.AddWithoutAnimation(0); }},
                      NoEarningCase{"WithoutAnimationMinus5", [](Currency& c) { c.AddWithoutAnimation(-5); }}),
    [](const auto& p) { return std::string(p.param.name); });

// Follows one burst from the call to the last landing: the spawn sound and first icon at once, the
// payment at 1.0 s, then the remaining flights, which no longer touch the amount.
TEST_F(CurrencyTest, AnEarningFliesTenCoinsAndRaisesTheAmountOnceAfterOneSecond) {
    Start();
    money->Add(50, nullptr);
    EXPECT_EQ(bursts, 1);
    EXPECT_EQ(Observed(), std::vector<std::string>{"sound SpawnMoney"});
    EXPECT_EQ(FlyingIcons(), 1) << "the first icon at once";

    for (int frame = 1; frame <= 9; ++frame) {
        engine().Step(kDt);
        EXPECT_EQ(money->Value(), 100) << "still flying at frame " << frame;
    }
    // One icon leaves at the call and one in each of the nine frames since, 1 + 9 = 10. Adding the
    // arrivals keeps the sum right if some have landed already.
    EXPECT_EQ(FlyingIcons() + arrivals, 10) << "one icon every 0.1 s";
    EXPECT_TRUE(events.empty());

    engine().Step(kDt);  // 1.0 s after the start: the burst routine ends
    EXPECT_EQ(money->Value(), 150);
    EXPECT_EQ(events, (std::vector<std::string>{"adding 50", "changing 150"}));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kStored, -1), 150);
    EXPECT_GT(FlyingIcons(), 0) << "the last icons are still on their way";

    // The last icon leaves at 0.9 s and so lands by 2.1 s; these frames run to 2.5 s.
    Steps(15);  // every flight lasts at most 1.2 s
    EXPECT_EQ(arrivals, 10);
    EXPECT_EQ(FlyingIcons(), 0) << "each icon is put away on arrival";
    EXPECT_EQ(CountObserved("sound AddCoin"), 10);
    EXPECT_EQ(CountObserved("pop"), 10);
    EXPECT_EQ(CountObserved("sound SpawnMoney"), 1);
    EXPECT_EQ(icon->transform().localScale(), engine::Vec3(1.0f)) << "the counter's pulse ends at its own size";
    EXPECT_EQ(events.size(), 2u) << "the amount changed once";
    EXPECT_EQ(coins->RunningBursts(), 0);
}

// Reduced motion: each flight takes 40 % of its time (at most 0.48 s, where it takes 0.8 s at least
// otherwise); the amount and the arrivals are the same.
TEST_F(CurrencyTest, WithReducedMotionTheCoinsFlyInLessThanHalfTheTime) {
    Start();
    Brelk::Access::Options::SetReduceMotion(true);
    money->Add(50, nullptr);
    // The coin sent at once needs at most 0.48 s with reduced motion and at least 0.8 s without,
    // so an arrival by now shows that the option took effect.
    Steps(5);  // 0.5 s
    EXPECT_GE(arrivals, 1) << "the first coin, sent at once, is in";
    Steps(20);
    EXPECT_EQ(arrivals, 10);
    EXPECT_EQ(money->Value(), 150);
    // Turns the choice off again; the checks above do not leave the test when they fail, so this
    // line is still reached.
    Brelk::Access::Options::SetReduceMotion(false);
}

TEST_F(CurrencyTest, EachArrivalPlaysTheCoinSoundThenPopsAndPulsesTheCounter) {
    Start();
    money->Add(10, nullptr);
    // Stops in the very frame of the first landing, while its sound and pop are the newest
    // records. The limit of 100 frames makes a coin that does not land fail the test instead of
    // hanging it.
    while (arrivals == 0) {
        engine().Step(kDt);
        ASSERT_LT(engine().time().frameCount, 100u);
    }
    const std::vector<std::string> seen = Observed();
    // The spawn sound, the coin sound and the pop make three; the check must end the test here, as
    // the next lines index from the end of the list.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[seen.size() - 2], "sound AddCoin");
    EXPECT_EQ(seen.back(), "pop");
    // Half a normal frame, to look at the scale when it has just reached its peak; a whole kDt
    // would be twice the time of the rise.
    engine().Step(0.05f);
    EXPECT_NEAR(icon->transform().localScale().x, 1.3f, 1e-4f) << "up to finishScale in 0.05 s";
}

// Each burst pays its own amount, in the order they were started, onto what is there at that
// moment: 100 + 30 = 130, then 130 + 20 = 150. The 25 frames outlast every flight of both.
TEST_F(CurrencyTest, TwoBurstsAtOnceLoseNothing) {
    Start();
    money->Add(30, nullptr);
    money->Add(20, nullptr);
    EXPECT_EQ(coins->RunningBursts(), 2);
    Steps(25);
    EXPECT_EQ(money->Value(), 150);
    EXPECT_EQ(events, (std::vector<std::string>{"adding 30", "changing 130", "adding 20", "changing 150"}));
    EXPECT_EQ(arrivals, 20);
    EXPECT_EQ(bursts, 2);
}

// A later burst flies the coins of an earlier one again, each drawn over those already flying and
// on the same course a new copy of the template would take: a burst makes no objects once its
// coins exist.
TEST_F(CurrencyTest, ALaterBurstFliesTheArrivedCoinsAgainOnTheSameCourse) {
    Start();
    struct Flight {
        std::vector<std::uint64_t> ids;      // every coin that flew, in the order they appeared
        std::vector<engine::Vec3> courses;  // the flying coins' positions, frame by frame
    };
    // Flies one burst and records it. The same seed before each run gives both the same random
    // draws, and 30 frames, or 3 s, outlast the last landing at about 2.1 s, so that the second
    // run starts with no coin in the air.
    auto fly = [this] {
        Flight f;
        engine::Random::Seed(7);
        money->Add(10, nullptr);
        for (int frame = 0; frame < 30; ++frame) {
            for (int i = 0; i < layer->childCount(); ++i) {
                engine::GameObject* c = layer->GetChild(i);
                if (!c->activeSelf() || c->Name() == "centre" || c->IsDestroyed()) continue;
                // New means not yet seen in this run; a coin that flew in the run before counts as
                // new again here, which is what lets the two id lists be compared.
                if (std::find(f.ids.begin(), f.ids.end(), c->InstanceId()) == f.ids.end()) {
                    f.ids.push_back(c->InstanceId());
                    // Coins leave one per frame, so the newest one can be expected to be the last
                    // child; two in one frame could not both be.
                    EXPECT_EQ(i, layer->childCount() - 1) << "a new coin is drawn over the others";
                }
                // Positions are added in child order, frame by frame, so the comparison by index
                // further down also depends on both runs having the same coins in the air in the
                // same order.
                f.courses.push_back(c->transform().position());
            }
            engine().Step(kDt);
        }
        return f;
    };
    const Flight first = fly();
    ASSERT_EQ(first.ids.size(), 10u);
    const Flight second = fly();
    EXPECT_EQ(arrivals, 20);
    // Must hold before the loop, which reads both lists with one index.
    ASSERT_EQ(second.courses.size(), first.courses.size());
    for (size_t i = 0; i < first.courses.size(); ++i) EXPECT_LT(glm::distance(second.courses[i], first.courses[i]), 1e-3f) << i;
    // Sorted copies, because the coins may be taken up again in another order; what counts is that
    // the ten objects are the same.
    std::vector<std::uint64_t> a = first.ids, b = second.ids;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(b, a) << "the same ten coins";
}

// The payment of 40 falls in mid-flight: 100 - 40 = 60, and the burst then adds its 50 to reach
// 110. Had the burst fixed its result at the start, the amount would jump to 150 and the payment
// would be lost.
TEST_F(CurrencyTest, AnEarningAddsToTheAmountOfItsEndNotOfItsStart) {
    Start();
    money->Add(50, nullptr);
    Steps(3);
    EXPECT_TRUE(money->Take(40));
    Steps(10);
    EXPECT_EQ(money->Value(), 110);
}

// A burst cut short keeps its earning: the coins' layer hidden or destroyed mid-flight.
struct CutCase {
    const char* name;
    // Receives the engine, the layer and the animation, so that each case can cut the burst by a
    // different one of them.
    void (*cut)(engine::Engine&, engine::GameObject& layer, CurrencyAnimation&);
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class CutBurst : public CurrencyTest, public ::testing::WithParamInterface<CutCase> {};

// Cuts the burst 0.4 s in, before its payment is due, and looks at the amount without another
// frame: the cut itself has to pay. The 20 frames after it pass the 1.0 s mark, where a second
// payment would show as 200. In the case that destroys the animation, coins points at nothing
// valid afterwards, so the checks use money and the recorded events.
TEST_P(CutBurst, PaysTheEarningAtOnceAndOnlyOnce) {
    Start();
    engine::LogCapture log;
    money->Add(50, nullptr);
    Steps(4);
    GetParam().cut(engine(), *layer, *coins);
    EXPECT_EQ(money->Value(), 150);
    EXPECT_EQ(log.Count("cut short"), 1u);
    Steps(20);
    EXPECT_EQ(money->Value(), 150);
    EXPECT_EQ(events, (std::vector<std::string>{"adding 50", "changing 150"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutBurst,
    ::testing::Values(CutCase{"LayerDeactivated",
                              [](engine::Engine&, engine::GameObject& l, CurrencyAnimation&) { l.SetActive(false); }},
                      CutCase{"AnimationDisabled",
                              [](engine::Engine&, engine::GameObject&, CurrencyAnimation& a) { a.SetEnabled(false); }},
                      CutCase{"AnimationDestroyed", [](engine::Engine& e, engine::GameObject&,
                                                       CurrencyAnimation& a) { e.DestroyImmediate(&a); }}),
    [](const auto& p) { return std::string(p.param.name); });

// Here the layer is hidden before the earning, so no burst starts at all; the 40 are there as soon
// as Add returns, and the log says why.
TEST_F(CurrencyTest, AnEarningWithNoWayToFlyIsPaidAtOnce) {
    Start();
    layer->SetActive(false);
    engine::LogCapture log;
    money->Add(40, nullptr);
    EXPECT_EQ(money->Value(), 140);
    EXPECT_EQ(log.Count("inactive"), 1u);
}

TEST_F(CurrencyTest, AnEarningWithoutAnAnimationIsPaidAtOnce) {
    // Builds the currency with a null animation, which Add has to notice before it tries to fly
    // anything.
    Start(false);
    engine::LogCapture log;
    money->Add(40, nullptr);
    EXPECT_EQ(money->Value(), 140);
    EXPECT_EQ(log.Count("no fly animation"), 1u);
}

// With kMax - 10 stored there is room for 10, so adding 50 is announced as "adding 10", the part
// really gained. The second earning finds no room left, and its burst, paid at 1.0 s and watched
// for 1.2 s, must neither overflow nor change the stored value.
TEST_F(CurrencyTest, EarningsSaturateAtTheLargestAmount) {
    engine::PlayerPrefs::SetInt(kStored, kMax - 10);
    Start();
    money->AddWithoutAnimation(50);
    EXPECT_EQ(money->Value(), kMax);
    EXPECT_EQ(events, (std::vector<std::string>{"adding 10", "changing " + std::to_string(kMax)}));
    money->Add(kMax, nullptr);
    Steps(12);
    EXPECT_EQ(money->Value(), kMax);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kStored, -1), kMax);
}

// Setting the amount directly has a floor: -30 becomes 0 in memory and in the store, with one line
// in the log.
TEST_F(CurrencyTest, ANegativeAmountIsSetAsZero) {
    Start();
    engine::LogCapture log;
    money->SetCurrentValue(-30);
    EXPECT_EQ(money->Value(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kStored, -1), 0);
    EXPECT_EQ(log.Count("below 0"), 1u);
}

// Uses no fixture, so there is an engine but no manager. The accessors are static, so a manager
// from an earlier test must not have left its pointer behind.
TEST(CurrencyManagerAlone, ASceneWithoutCurrenciesAnswersNone) {
    engine::Engine e;
    EXPECT_EQ(CurrencyManager::Money(), nullptr);
    EXPECT_EQ(CurrencyManager::Crystal(), nullptr);
}

// Stored values that are no amount are read as a sound one, with one log line, and stay as they are
// in the store until the game changes the money.
struct StoredCase {
    const char* name;
    // Run inside the test body, after SetUp has installed the fresh store; writing while the table
    // is built would not reach that store.
    std::function<void()> store;
    int expected;
    const char* logged;  // a fragment of the one log line; nullptr: none
};
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredValue : public CurrencyTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValue, IsReadAsASoundAmountAndLeftAlone) {
    const StoredCase& c = GetParam();
    // Must come before Start, which reads the value.
    c.store();
    // The raw value is read as each of the three types, so that a rewrite under another type, such
    // as the text "320" turned into the integer 320, would be noticed too.
    const auto before = engine::PlayerPrefs::Store().GetString(kStored);
    const auto beforeFloat = engine::PlayerPrefs::Store().GetFloat(kStored);
    const auto beforeInt = engine::PlayerPrefs::Store().GetInt(kStored);
    // Opened before Start because the line to be counted is logged while the stored amount is
    // read.
    engine::LogCapture log;
    Start();
    Steps(3);
    EXPECT_EQ(money->Value(), c.expected);
    size_t currencyLines = log.Count("Currency:");
    if (c.logged) {
        EXPECT_EQ(currencyLines, 1u);
        EXPECT_TRUE(log.Contains(c.logged));
    } else {
        EXPECT_EQ(currencyLines, 0u);
    }
    EXPECT_EQ(engine::PlayerPrefs::Store().GetString(kStored), before) << "not overwritten";
    EXPECT_EQ(engine::PlayerPrefs::Store().GetFloat(kStored), beforeFloat);
    EXPECT_EQ(engine::PlayerPrefs::Store().GetInt(kStored), beforeInt);

    // The first real change replaces whatever was stored by an integer: the text "-7", read as 0,
    // becomes 1. At the top there is nothing to add, yet the text is still replaced by the integer
    // kMax.
    money->AddWithoutAnimation(1);
    const int after = c.expected == kMax ? kMax : c.expected + 1;  // saturated at the top
    EXPECT_EQ(engine::PlayerPrefs::Store().GetInt(kStored), after) << "a change stores a sound integer";
}

// Whole numbers in text are accepted, spaces around them included, and are held between 0 and
// kMax, but they are logged even when they fit, since the type is wrong. Text that is no whole
// number, and a float, give the start value 100 instead.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StoredValue,
    ::testing::Values(
        StoredCase{"Integer", [] { engine::PlayerPrefs::SetInt(kStored, 250); }, 250, nullptr},
        StoredCase{"Zero", [] { engine::PlayerPrefs::SetInt(kStored, 0); }, 0, nullptr},
        StoredCase{"Negative", [] { engine::PlayerPrefs::SetInt(kStored, -20); }, 0, "is -20, below 0"},
        StoredCase{"NumberInText", [] { engine::PlayerPrefs::SetString(kStored, "320"); }, 320, "the text \"320\""},
        StoredCase{"SpacedNumberInText", [] { engine::PlayerPrefs::SetString(kStored, " 42 "); }, 42, "read as 42"},
        StoredCase{"NegativeText", [] { engine::PlayerPrefs::SetString(kStored, "-7"); }, 0, "read as 0"},
        StoredCase{"TextBeyond32Bits", [] { engine::PlayerPrefs::SetString(kStored, "99999999999"); }, kMax,
                   "read as 2147483647"},
        StoredCase{"TextBeyond64Bits", [] { engine::PlayerPrefs::SetString(kStored, "123456789012345678901234"); },
                   kMax, "read as 2147483647"},
        StoredCase{"Words", [] { engine::PlayerPrefs::SetString(kStored, "lots"); }, 100, "not a number"},
        StoredCase{"EmptyText", [] { engine::PlayerPrefs::SetString(kStored, ""); }, 100, "not a number"},
        StoredCase{"DecimalText", [] { engine::PlayerPrefs::SetString(kStored, "12.5"); }, 100, "not a number"},
        StoredCase{"Float", [] { engine::PlayerPrefs::SetFloat(kStored, 12.5f); }, 100, "the float 12.5"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

}  // namespace currency_test
