// The menu screen built as in the scene: which buttons each level offers, the purchases of the two
// improvement lines, the gift button's timer, the start button and the stand-ins the other buttons
// lead to.
#include "gameplay/TestLevel.h"

#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/UIManager.h"
#include "progression/improvements/SpawnerImprovementObjects.h"
#include "scene/MainLayout.h"
#include "scene/MainImprovements.h"
#include "scene/MainMenu.h"
#include "scene/MainSceneData.h"
#include "screens/MenuScreen.h"
#include "services/ads/AdsManager.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace menu_screen_test {

using namespace gameplay_test;
namespace M = MainLayout::menu;

namespace {

// Twenty frames make one second, so a frame count in these tests reads as time: 4 frames are 0.2 s
// and 6 frames are 0.3 s.
constexpr float kDt = 0.05f;

// A level with the money, the interface manager and the menu of the scene, the menu in view.
struct Menu {
    // Declared before the level, so it is built first and destroyed last: it also records what the
    // level does while it is built and torn down.
    engine::TraceCapture trace;
    TestLevel level;
    // Points into an object the engine of the level owns. Once that object is destroyed, as one
    // test does on purpose, this pointer must not be read.
    Brelk::Currency::Currency* money = nullptr;
    scenes::MenuParts parts;

    // The money and its manager are created before the menu, and the menu before the interface
    // manager that takes the menu screen from parts. The level then runs one frame before the menu
    // is brought into view, and six more (0.3 s) pass before the test body begins, which the
    // timing tests have to count in.
    explicit Menu(int _day, bool _tutorial = true, int _money = 100) : level(_day) {
        // An advert provider could show a rewarded advert (none is earned): the gift is offered.
        AdsManager::SetRewardedHookForTests([](std::function<void()>) {});
        engine::Engine& e = level.engine;
        level.tutorial->enableTutorial = _tutorial;
        auto* audio = e.FindFirstActive<Brelk::Audio::AudioManager>();
        // Silent clips under the names of the purchase and start sounds; the tests look for
        // BuyFurniture and Start in SoundsPlayed().
        for (const char* name : {"BuyFurniture", "BuyStiker", "Start"})
            audio->sounds.push_back({name, engine::AudioClip::CreateSilent(name, 0.2f)});
        money = e.CreateObject("money")->AddComponentWith<Brelk::Currency::Currency>(
            [&](Brelk::Currency::Currency& _c) { _c.startValue = _money; });
        e.CreateObject("currencies")->AddComponentWith<Brelk::Currency::CurrencyManager>(
            [&](Brelk::Currency::CurrencyManager& _m) { _m.money = money; });
        engine::GameObject* ui = engine::CreateUIObject(e, "ui_root", nullptr);
        ui->AddComponent<engine::CanvasGroup>();
        ui->AddComponent<Brelk::UI::UIDefaultAnimation>();
        engine::GameObject* blackout = engine::CreateUIObject(e, "ui_blackout", ui);
        blackout->AddComponent<engine::CanvasGroup>();
        blackout->SetActive(false);
        parts = scenes::BuildMenu(e, ui, level.gm->gameScreen.Get(), level.gm->cameraController.Get(), nullptr, blackout);
        ui->AddComponentWith<Brelk::UI::UIManager>([&](Brelk::UI::UIManager& _u) {
            // The manager must not open its main screen by itself: the menu is shown explicitly
            // below, after the frame in which the cup starts.
            _u.showMainScreenOnStart = false;
            _u.mainScreen = parts.menuScreen;
            _u.blackoutWindows = blackout;
        });
        level.engine.Step(kDt);  // the round controller starts its cup
        Brelk::UI::UIManager::ShowScreen(parts.menuScreen);
        Steps(6);
    }

    // The hook is static and outlives this object, so it is taken away here, or the next test
    // would inherit an advert provider it did not ask for.
    ~Menu() { AdsManager::SetRewardedHookForTests(nullptr); }
    // A copy would clear the shared advert hook a second time, and its pointers would still lead
    // into the first object's level.
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    void Steps(int _frames) { level.Steps(_frames, kDt); }
    // Rounds to the nearest frame, because the float quotient may land just below a whole number
    // and a plain cast would then lose a frame: 9.5 s gives 190 frames.
    void Seconds(float _s) { Steps(static_cast<int>(std::lround(_s / kDt))); }
    engine::GameObject* Find(const std::string& _name) const { return level.engine.Find(_name); }
    // An element of the screen by its path, from the screen or from its safe area.
    engine::GameObject* OnScreen(const std::string& _path) const {
        engine::GameObject* go = parts.menuScreen->FindChild(_path);
        // Elements inside the safe area can be named without that prefix; a path found in neither
        // place gives null.
        return go ? go : parts.menuScreen->FindChild("safe_area/" + _path);
    }
    // Windows and other screens are not children of the menu screen's path, so a name not found
    // there is searched in the whole engine. False means either hidden, perhaps through an
    // inactive parent, or not found at all.
    bool Shown(const std::string& _name) const {
        engine::GameObject* go = OnScreen(_name);
        if (!go) go = Find(_name);
        return go && go->activeInHierarchy();
    }
    void Press(const std::string& _name) {
        engine::GameObject* go = Find(_name);
        // These assertions leave Press but not the test that called it. The check for an active
        // object matters because Click is called on the component directly and not through a
        // touch.
        ASSERT_NE(go, nullptr) << _name;
        ASSERT_TRUE(go->activeInHierarchy()) << _name;
        go->GetComponent<engine::Button>()->Click();
        // Lets 0.3 s pass for fades and slides to finish. Tests that measure time must add it, and
        // those that need the state right after a click call the menu's handler instead.
        Steps(6);
    }
    // Searches the menu screen alone, unlike Shown, and gives null when the element or its Text is
    // absent.
    engine::Text* TextOf(const std::string& _path) const {
        engine::GameObject* go = OnScreen(_path);
        return go ? go->GetComponent<engine::Text>() : nullptr;
    }
    float GiftX() const { return Find(M::kButtonGift)->GetComponent<engine::RectTransform>()->anchoredPosition().x; }
    engine::GameObject* Hand() const { return parts.menu->tutorialHand.Get(); }
    // The device vibrations so far, by their first argument: 55 the pop, -1 a pattern (the refusal).
    std::vector<int> Vibrations() const {
        // Keeps the order of the trace from its beginning, so comparing the whole list checks the
        // number of vibrations as well as their kind.
        std::vector<int> out;
        for (const auto& r : trace.Of("vibrate")) {
            if (r.value("method", "") == "VibrateOneShot") out.push_back(r["args"][0].get<int>());
            if (r.value("method", "") == "VibratePattern") out.push_back(-1);
        }
        return out;
    }
    int Analytics(const std::string& _event, const std::string& _cost = "") const {
        // An empty cost counts the event whatever its Cost parameter says, which lets a test
        // assert that no purchase was reported at all.
        int n = 0;
        for (const auto& r : trace.Of("analytics"))
            if (r.value("event", "") == _event && (_cost.empty() || r["params"].value("Cost", "") == _cost)) ++n;
        return n;
    }
};

// ---------------------------------------------------------------- what each level offers

struct OfferCase {
    int day;
    bool tutorial;
    // What is expected in view for this level; gift tells whether the gift button has slid in once
    // its 10 s are over.
    bool furniture, stikers, shop, hand, gift;
};
// Lets a failing case print as its day instead of raw bytes. It has to stay in the namespace of
// OfferCase to be found by argument lookup.
std::ostream& operator<<(std::ostream& _os, const OfferCase& _c) {
    return _os << "day " << _c.day << (_c.tutorial ? "" : " without the tutorial");
}

// Holds no state: the day and the tutorial flag go to Menu's constructor, so each test builds its
// own.
struct MenuOffers : ::testing::TestWithParam<OfferCase> {};

TEST_P(MenuOffers, ButtonsFollowTheLevelAndTheTutorial) {
    const OfferCase& c = GetParam();
    Menu m(c.day, c.tutorial);
    EXPECT_EQ(m.Shown(M::kButtonImproveFurniture), c.furniture);
    EXPECT_EQ(m.Shown(M::kButtonImproveStikers), c.stikers);
    EXPECT_EQ(m.Shown(M::kButtonCupShop), c.shop);
    EXPECT_EQ(m.Hand()->activeSelf(), c.hand);
    EXPECT_TRUE(m.Shown(M::kButtonStart));
    EXPECT_EQ(m.TextOf(std::string(M::kButtonStart) + "/label")->text, "Day " + std::to_string(c.day));

    EXPECT_FLOAT_EQ(m.GiftX(), M::kHidingXGift);
    // The menu has already been in view for 0.3 s, so this reaches about 9.8 s, just short of the
    // 10 s. The further second below reaches about 10.8 s, which leaves the slide time to end
    // exactly at its resting place.
    m.Seconds(9.5f);
    EXPECT_FLOAT_EQ(m.GiftX(), M::kHidingXGift) << "not before 10 s";
    m.Seconds(1.0f);
    EXPECT_FLOAT_EQ(m.GiftX(), c.gift ? M::kShowingXGift : M::kHidingXGift);
}

// With the tutorial the offers grow by level: nothing extra on day 1, furniture on day 3, stickers
// and the gift on day 4, the shop on day 5. The last row repeats day 1 without the tutorial, where
// everything is offered at once and the hand stays away.
INSTANTIATE_TEST_SUITE_P(Levels, MenuOffers,
                         ::testing::Values(OfferCase{1, true, false, false, false, false, false},
                                           OfferCase{3, true, true, false, false, true, false},
                                           OfferCase{4, true, true, true, false, true, true},
                                           OfferCase{5, true, true, true, true, true, true},
                                           OfferCase{1, false, true, true, true, false, true}));

// ---------------------------------------------------------------- purchases

TEST(MenuBuy, FirstFurnitureIsFreeAndTakesTheHandAway) {
    Menu m(3);
    const std::string card = M::kButtonImproveFurniture;
    // Checks the content this test relies on, so that a changed price list fails here and not in
    // the middle of the purchase.
    ASSERT_EQ(scenes::MainImprovementContent().furniture[0].cost, 0);
    EXPECT_TRUE(m.Shown(card + "/free"));
    EXPECT_FALSE(m.Shown(card + "/cost"));
    EXPECT_FALSE(m.Shown(card + "/coin"));
    EXPECT_EQ(m.TextOf(card + "/bar/level")->text, "0/7");

    m.Press(card);
    EXPECT_EQ(m.parts.furniture->Level(), 1);
    EXPECT_EQ(m.money->Value(), 100) << "a free step takes nothing";
    EXPECT_FALSE(m.Hand()->activeSelf());
    EXPECT_EQ(m.Analytics("BuyFurniture", "0"), 1);
    // The whole list is compared, so a second sound, or one played before the press, would fail
    // too.
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>({"BuyFurniture"}));
    EXPECT_EQ(m.Vibrations(), std::vector<int>({55})) << "a purchase pops";
    EXPECT_TRUE(m.Find("furniture_plant")->activeSelf());
    // The next step has a price.
    EXPECT_FALSE(m.Shown(card + "/free"));
    EXPECT_TRUE(m.Shown(card + "/coin"));
    EXPECT_EQ(m.TextOf(card + "/cost")->text, std::to_string(scenes::MainImprovementContent().furniture[1].cost));
    EXPECT_EQ(m.TextOf(card + "/bar/level")->text, "1/7");
}

TEST(MenuBuy, NotEnoughMoneyChangesNothingAndSaysSo) {
    Menu m(4, true, 10);
    m.Press(M::kButtonImproveStikers);
    EXPECT_EQ(m.parts.stikers->Level(), 0);
    EXPECT_EQ(m.money->Value(), 10);
    // Asks whether the key exists, since reading it with a default of 0 could not tell an
    // unwritten key from a saved level 0.
    EXPECT_FALSE(Brelk::Save::SaveManager::HasKey("ImproveStikers"));
    EXPECT_TRUE(m.Shown(M::kNotEnoughMoneyWindow));
    EXPECT_EQ(CountWindowShows(M::kNotEnoughMoneyWindow), 1);
    EXPECT_EQ(m.Analytics("BuyStiker"), 0);
    EXPECT_EQ(m.Vibrations(), std::vector<int>({-1})) << "the refusal only, no purchase pop";
}

// A scene without the money currency sells the free steps and refuses the others.
TEST(MenuBuy, WithoutMoneyOnlyAFreeStepIsSold) {
    Menu m(3);
    // Destroyed at once and not at the end of the frame, so the manager already reports no money
    // on the next line. From here on m.money dangles and is not used.
    m.level.engine.DestroyImmediate(&m.money->gameObject());
    ASSERT_EQ(Brelk::Currency::CurrencyManager::Money(), nullptr);
    m.Press(M::kButtonImproveFurniture);
    EXPECT_EQ(m.parts.furniture->Level(), 1) << "the first step is free";
    EXPECT_FALSE(m.Shown(M::kNotEnoughMoneyWindow));
    ASSERT_GT(scenes::MainImprovementContent().furniture[1].cost, 0);
    m.Press(M::kButtonImproveFurniture);
    EXPECT_EQ(m.parts.furniture->Level(), 1);
    EXPECT_TRUE(m.Shown(M::kNotEnoughMoneyWindow));
    // Counts both presses: the free step was reported, the refused one was not.
    EXPECT_EQ(m.Analytics("BuyFurniture"), 1);
}

struct BalanceCase {
    const char* name;
    // Added to the price to get the starting balance, so -1 is one coin short and 0 is the exact
    // price.
    int overCost;  // the balance against the first sticker's price
    bool sold;
};
std::ostream& operator<<(std::ostream& _os, const BalanceCase& _c) { return _os << _c.name; }

struct MenuBalance : ::testing::TestWithParam<BalanceCase> {};

// A step is sold when the balance reaches its price, the whole balance too.
TEST_P(MenuBalance, SellsAStepWhenTheBalanceReachesItsPrice) {
    const BalanceCase& c = GetParam();
    const int cost = scenes::MainImprovementContent().stikers[0].cost;
    // With a free first step the case that is one short would be sold as well, and the boundary
    // would not be tested.
    ASSERT_GT(cost, 0);
    Menu m(4, true, cost + c.overCost);
    m.Press(M::kButtonImproveStikers);
    EXPECT_EQ(m.parts.stikers->Level(), c.sold ? 1 : 0);
    // A sale leaves exactly the surplus, for instance 1 for OneOver; a refusal leaves the whole
    // starting balance.
    EXPECT_EQ(m.money->Value(), c.sold ? c.overCost : cost + c.overCost);
    EXPECT_EQ(m.Shown(M::kNotEnoughMoneyWindow), !c.sold);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Balances, MenuBalance,
                         ::testing::Values(BalanceCase{"TheWholeBalance", 0, true}, BalanceCase{"OneShort", -1, false},
                                           BalanceCase{"OneOver", 1, true}),
                         [](const ::testing::TestParamInfo<BalanceCase>& _info) { return std::string(_info.param.name); });

TEST(MenuBuy, TwoOfSixFillTheBarInAFifthOfASecond) {
    Menu m(4, true, 1000);
    const auto& steps = scenes::MainImprovementContent().stikers;
    ASSERT_EQ(steps.size(), 6u);
    m.Press(M::kButtonImproveStikers);
    // The handler is called directly because Press would run six frames and the 0.2 s fill would
    // be over before it could be looked at. The first step's own fill has ended during the Press
    // above.
    m.parts.menu->ButtonImproveStikers();
    EXPECT_EQ(m.TextOf(std::string(M::kButtonImproveStikers) + "/bar/level")->text, "2/6");
    const engine::Image* bar = m.parts.menu->barStikers.Get();
    // After 0.15 s the bar is still short of 2/6 although the label already says so. The lower
    // bound of 0.2 lies above 1/6 (about 0.167), which shows that the bar has left the first
    // step's mark.
    m.Steps(3);
    EXPECT_LT(bar->fillAmount, 2.0f / 6.0f);
    EXPECT_GT(bar->fillAmount, 0.2f);
    m.Steps(1);
    EXPECT_FLOAT_EQ(bar->fillAmount, 2.0f / 6.0f);
    EXPECT_EQ(m.money->Value(), 1000 - steps[0].cost - steps[1].cost);
    // The first sticker's price is above 0, as MenuBalance asserts, so the Cost sent is not the
    // price: the two purchases are told apart as "0" and "1".
    EXPECT_EQ(m.Analytics("BuyStiker", "0"), 1);
    EXPECT_EQ(m.Analytics("BuyStiker", "1"), 1);
    EXPECT_EQ(Brelk::Save::SaveManager::GetKey("ImproveStikers", 0), 2);
}

TEST(MenuBuy, TheLastStepHidesTheButtonForGood) {
    Menu m(4, true, 100000);
    for (size_t i = 0; i < scenes::MainImprovementContent().stikers.size(); ++i) m.parts.menu->ButtonImproveStikers();
    EXPECT_TRUE(m.parts.stikers->IsComplete());
    EXPECT_FALSE(m.Shown(M::kButtonImproveStikers));
    const int left = m.money->Value();
    // The button is hidden now, so the handler is called past it: a completed line must take no
    // money by itself either.
    m.parts.menu->ButtonImproveStikers();
    EXPECT_EQ(m.money->Value(), left);
    // Leaves the menu and comes back, because showing the screen again must not bring the button
    // back.
    Brelk::UI::UIManager::ShowScreen(m.level.gm->gameScreen.Get());
    m.Steps(6);
    Brelk::UI::UIManager::ShowScreen(m.parts.menuScreen);
    m.Steps(6);
    EXPECT_FALSE(m.Shown(M::kButtonImproveStikers));
}

// ---------------------------------------------------------------- the gift

TEST(MenuGift, SlidesInUsedSlidesOutAndComesBackAfterNinetySeconds) {
    Menu m(4);
    m.Seconds(10.5f);
    ASSERT_FLOAT_EQ(m.GiftX(), M::kShowingXGift);
    m.Press(M::kButtonGift);
    EXPECT_TRUE(m.Shown(M::kGiftWindow));
    EXPECT_EQ(CountWindowShows(M::kGiftWindow), 1);
    EXPECT_EQ(m.Analytics("TapButtonGift"), 1);
    // The slide out is already finished here, as Press has run 0.3 s after the click.
    EXPECT_FLOAT_EQ(m.GiftX(), M::kHidingXGift);
    m.Press("button_close_gift");
    EXPECT_FALSE(m.Shown(M::kGiftWindow));
    // Counted from the click on the gift, the two presses add 0.6 s: this point is about 89.6 s,
    // still hidden, and one second later about 90.6 s, past the ninety with time for the slide.
    m.Seconds(89.0f);
    EXPECT_FLOAT_EQ(m.GiftX(), M::kHidingXGift);
    m.Seconds(1.0f);
    EXPECT_FLOAT_EQ(m.GiftX(), M::kShowingXGift);
}

// ---------------------------------------------------------------- the other buttons

TEST(MenuStart, StartsTheDayOnTheGameScreen) {
    Menu m(3);
    // The constructor's first frame has already started a cup, so the level is cleared and the
    // cups are counted before the press; the start button must add exactly one.
    m.level.gm->ClearLevel();
    const size_t cups = m.trace.Of("cup-start").size();
    m.Press(M::kButtonStart);
    EXPECT_EQ(Brelk::UI::UIManager::Instance()->CurrentScreen(), m.level.gm->gameScreen.Get());
    EXPECT_EQ(m.trace.Of("cup-start").size(), cups + 1);
    EXPECT_EQ(m.trace.Of("cup-start").back().value("level", 0), 3);
    EXPECT_TRUE(m.level.gm->isGame);
    EXPECT_EQ(SoundsPlayed().back(), "Start");
}

struct OpensCase {
    const char* button;
    const char* opens;
    const char* leave;  // its close or back button
};
std::ostream& operator<<(std::ostream& _os, const OpensCase& _c) { return _os << _c.button; }

struct MenuOpens : ::testing::TestWithParam<OpensCase> {};

TEST_P(MenuOpens, EachButtonOpensItsScreenAndLeadsBack) {
    const OpensCase& c = GetParam();
    Menu m(5);
    m.Press(c.button);
    EXPECT_TRUE(m.Shown(c.opens));
    m.Press(c.leave);
    EXPECT_FALSE(m.Shown(c.opens));
    EXPECT_TRUE(m.Shown(MainLayout::kMenuScreen));
    // Leaving must also empty the window stack, not just hide the object.
    EXPECT_EQ(Brelk::UI::UIManager::Instance()->GetCountWindowInStack(), 0);
}

// One button opens a window and the other a separate screen; after leaving either, the menu must
// be in view.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MenuOpens,
    ::testing::Values(OpensCase{M::kButtonSettings, M::kSettingsWindow, "button_close_settings"},
                      OpensCase{M::kButtonView, M::kViewScreen, "button_view_menu"}));

}  // namespace

}  // namespace menu_screen_test
