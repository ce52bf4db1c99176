// The cup shop built as in the scene, over the headless test level: purchases and their roulette,
// the selection of one design or all of them, the stored state at a restart, the shop screen's
// buttons, and the design the player's next cup wears.
#include "gameplay/TestLevel.h"
#include "AdvertTrace.h"

#include "framework/currency/Currency.h"
#include "framework/currency/CurrencyManager.h"
#include "framework/ui/UIDefaultAnimation.h"
#include "framework/ui/UIManager.h"
#include "progression/shop/ShopManager.h"
#include "scene/MainLayout.h"
#include "scene/MainShop.h"
#include "screens/CapShopScreen.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace cup_shop_test {

using namespace gameplay_test;

namespace {

// One frame of these tests, in seconds. A roulette step of 0.6 s is 12 such frames, and the 3.5 s
// the tests wait for a whole roulette is 70.
constexpr float kDt = 0.05f;

// Counts over the whole trace of the test, so a test that has already caused the same event takes
// the number first and compares with it afterwards.
int CountEvents(const std::string& _name) {
    int n = 0;
    for (const auto& r : engine::EventTrace::RecordsOf("analytics"))
        if (r.value("event", "") == _name) ++n;
    return n;
}

int CountSounds(const std::string& _name) {
    const auto sounds = SoundsPlayed();
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), _name));
}

// A level with the money, the interface manager, a menu screen, the not-enough-money window and the
// shop of the scene; `_opened` designs stored open and `_selected` stored as the choice before the start.
struct Shop {
    // Declared before the level, so it is constructed first and destroyed last: what the level
    // records while it is built or torn down falls within its lifetime.
    engine::TraceCapture trace;
    TestLevel level;
    Brelk::Currency::Currency* money = nullptr;
    ShopManager* shop = nullptr;
    CapShopScreen* screen = nullptr;
    engine::GameObject* menuScreen = nullptr;
    engine::GameObject* notEnough = nullptr;
    // The mesh filters of the cup in the player's hand. The shop is built with these two and
    // dresses the cup through them, and Wears() reads them back.
    engine::MeshFilter* back = nullptr;
    engine::MeshFilter* front = nullptr;

    explicit Shop(int _money = 1000, std::vector<int> _opened = {}, std::optional<int> _selected = std::nullopt) : level(5) {
        engine::Engine& e = level.engine;
        // The flags have to be stored before the step at the end of this constructor, where the
        // shop loads; a flag written later counts only after another Load(). Design 0 is open
        // without being listed.
        for (int id : _opened) Brelk::Save::SaveManager::SetKey(ShopManager::ItemKey(id), true);
        // This asks whether a choice was given, not whether it is nonzero, so 0 and -1 are stored
        // too. Without one the key stays unwritten, as on a fresh install.
        if (_selected) Brelk::Save::SaveManager::SetKey(ShopManager::kSelectedKey, *_selected);
        auto* audio = e.FindFirstActive<Brelk::Audio::AudioManager>();
        for (const char* name : {"SelectCup", "ShopTick", "ShopFinishTick"})
            audio->sounds.push_back({name, engine::AudioClip::CreateSilent(name, 0.1f)});
        money = e.CreateObject("money")->AddComponentWith<Brelk::Currency::Currency>(
            [&](Brelk::Currency::Currency& _c) { _c.startValue = _money; });
        e.CreateObject("currencies")->AddComponentWith<Brelk::Currency::CurrencyManager>(
            [&](Brelk::Currency::CurrencyManager& _m) { _m.money = money; });

        // The player's cup gets the two holders the scene gives it; the level's bare shop gives way.
        engine::GameObject& cup = level.gm->currentCoffee->gameObject();
        for (const char* name : {scenes::kCupBack, scenes::kCupFront}) {
            engine::GameObject* holder = e.CreateObject(name, &cup);
            holder->AddComponent<engine::MeshFilter>();
            holder->AddComponent<engine::MeshRenderer>();
        }
        back = cup.FindChild(scenes::kCupBack)->GetComponent<engine::MeshFilter>();
        front = cup.FindChild(scenes::kCupFront)->GetComponent<engine::MeshFilter>();
        // The bare shop is destroyed first and the level's pointer is set to the new shop before
        // any frame runs, so no step sees the level without a shop. CreateDrink() then dresses the
        // cup from the shop under test.
        e.DestroyImmediate(&level.gm->shopManager->gameObject());
        shop = scenes::BuildShop(e, nullptr, back, front);
        level.gm->shopManager = shop;

        engine::GameObject* ui = engine::CreateUIObject(e, "ui_root", nullptr);
        ui->AddComponent<engine::CanvasGroup>();
        ui->AddComponent<Brelk::UI::UIDefaultAnimation>();
        menuScreen = engine::CreateUIObject(e, "screen_menu", ui);
        menuScreen->AddComponent<engine::CanvasGroup>();
        // The menu, the blackout and the money window start hidden, so when Shown() later finds
        // one of them active, something in the test has shown it.
        menuScreen->SetActive(false);
        engine::GameObject* blackout = engine::CreateUIObject(e, "ui_blackout", ui);
        blackout->AddComponent<engine::CanvasGroup>();
        blackout->SetActive(false);
        notEnough = engine::CreateUIObject(e, "window_not_enough_money", ui);
        notEnough->AddComponent<engine::CanvasGroup>();
        notEnough->SetActive(false);
        engine::GameObject* screenObject =
            scenes::BuildCapShopScreen(e, ui, level.gm->cameraController.Get(), menuScreen, notEnough, blackout);
        screen = screenObject->GetComponent<CapShopScreen>();
        // Added after the objects it refers to exist. With the main screen kept off at the start,
        // a visible menu proves that the shop's back button led there.
        ui->AddComponentWith<Brelk::UI::UIManager>([&](Brelk::UI::UIManager& _u) {
            _u.showMainScreenOnStart = false;
            _u.mainScreen = menuScreen;
            _u.blackoutWindows = blackout;
        });
        Steps(1);  // the start-up: the shop loads, the first cup is dressed
    }

    void Steps(int _frames) { level.Steps(_frames, kDt); }
    // An element of the shop screen (found while the screen is hidden too), else any active object.
    engine::GameObject* Find(const std::string& _name) const {
        if (_name == "check_select_all") return screen->checkSelectAll.Get();
        if (engine::GameObject* go = screen->gameObject().FindChild(_name)) return go;
        // These two may be hidden, and the engine's own search finds active objects only, so they
        // are compared by name before falling back to it.
        for (engine::GameObject* go : {menuScreen, notEnough})
            if (go->Name() == _name) return go;
        return level.engine.Find(_name);
    }
    // Shows the screen and runs 6 frames, 0.3 s, before the test reads or presses anything. It is
    // also used to come back for a second visit.
    void Open() {
        Brelk::UI::UIManager::ShowScreen(&screen->gameObject());
        Steps(6);
    }
    // A missing element counts as not shown, so a false result means "hidden" only when the name
    // is right.
    bool Shown(const std::string& _name) const {
        engine::GameObject* go = Find(_name);
        return go && go->activeInHierarchy();
    }
    // Checks that the button is there and visible before clicking, as a player could not press a
    // hidden one. The asserts leave this helper but not the test that called it. No frame runs
    // here, so a check right after a press sees just what the click itself did.
    void Press(const std::string& _name) {
        engine::GameObject* go = Find(_name);
        ASSERT_NE(go, nullptr) << _name;
        ASSERT_TRUE(go->activeInHierarchy()) << _name;
        go->GetComponent<engine::Button>()->Click();
    }
    std::string Cost() const { return screen->costView->text; }
    // The marker hangs beside the meshes under the design's shelf object. Its own active flag is
    // read, so the answer does not depend on whether its parents are shown.
    bool Marked(int _id) const {
        engine::GameObject* marker = shop->items[static_cast<size_t>(_id)].meshBack->transform().parent()->gameObject().FindChild("Selected");
        return marker->activeSelf();
    }
    bool OnShelf(int _id) const {
        return shop->items[static_cast<size_t>(_id)].meshBack->transform().parent()->gameObject().activeSelf();
    }
    // The design whose materials are lit by the roulette (-1 for none).
    int Lit() const {
        // Reads the lit flag from the materials the renderers hold at this moment; a material
        // without the flag counts as unlit. Designs at rest share one material per look, so
        // lighting that shared material would light several designs together, which the check for
        // a second lit design catches.
        int lit = -1;
        for (size_t i = 0; i < shop->items.size(); ++i) {
            const auto& item = shop->items[i];
            const float b = item.meshBack->sharedMaterial()->GetFloat(ShopManager::kAnimationSelect, 0.0f);
            const float f = item.meshFront->sharedMaterial()->GetFloat(ShopManager::kAnimationSelect, 0.0f);
            EXPECT_EQ(b, f) << "design " << i;
            if (b == 1.0f) {
                EXPECT_EQ(lit, -1) << "two designs lit";
                lit = static_cast<int>(i);
            }
        }
        return lit;
    }
    // The renderer and the mesh filter sit on the same shelf object, so the mesh is reached
    // through the renderer the shop keeps.
    std::shared_ptr<engine::Mesh> ShelfMesh(int _id, bool _back) const {
        const auto& r = _back ? shop->items[static_cast<size_t>(_id)].meshBack : shop->items[static_cast<size_t>(_id)].meshFront;
        return r->gameObject().GetComponent<engine::MeshFilter>()->mesh();
    }
    // Compares pointers: the cup has to hold the very mesh objects of the shelf design, back and
    // front, and an equal copy would not count.
    bool Wears(int _id) const { return back->mesh() == ShelfMesh(_id, true) && front->mesh() == ShelfMesh(_id, false); }
    // Reads the saved flag and not the shop's memory; a key that was never written reads as
    // locked.
    bool Stored(int _id) const { return Brelk::Save::SaveManager::GetKey(ShopManager::ItemKey(_id), false); }
};

}  // namespace

TEST(CupShop, AFreshInstallOpensDesignZeroAndOffersTheFirstPrice) {
    Shop s;
    // Nothing is stored here, so the one open design is the one the shop opens by itself.
    EXPECT_EQ(s.shop->CountOpened(), 1);
    EXPECT_EQ(s.shop->CurrentSelectedItem(), 0);
    EXPECT_TRUE(s.Wears(0));
    EXPECT_TRUE(s.OnShelf(0));
    for (int i = 1; i < scenes::CupDesignCount(); ++i) EXPECT_FALSE(s.OnShelf(i)) << i;
    // In the shop every design stands on the shelf, the locked ones in the locked look.
    s.Open();
    // The price follows from the number of open designs: with one open it is the first entry, with
    // two open the second, and so on.
    EXPECT_EQ(s.Cost(), std::to_string(s.shop->costLevels.front()));
    for (int i = 0; i < scenes::CupDesignCount(); ++i) {
        EXPECT_TRUE(s.OnShelf(i)) << i;
        EXPECT_EQ(s.shop->items[static_cast<size_t>(i)].meshBack->sharedMaterial(), i == 0 ? s.shop->normalView : s.shop->lockedView)
            << i;
    }
    EXPECT_TRUE(s.Marked(0));
    EXPECT_FALSE(s.Shown("check_select_all"));
}

// The expected course: steps light at 0, 0.6, 1.2, 1.8 and 2.4 s, and the roulette ends at 3.0 s,
// one step length after the last light. The design lit by the fifth step is the one that opens.
TEST(CupShop, APurchaseRollsFiveStepsInRealTimeAndOpensTheDesignLitLast) {
    Shop s;
    s.Open();
    // At a quarter of the pace, a roulette on game time would need 12 s for its 3 s and run past
    // the 10 s limit of the loop below.
    s.level.engine.SetTimeScale(0.25f);  // the roulette keeps real time whatever the game's pace
    const int price = s.shop->costLevels.front();
    s.Press("button_buy_cup");
    // The price is gone and the event logged at the press, before the roulette has chosen a
    // design.
    EXPECT_EQ(s.money->Value(), 1000 - price);
    EXPECT_EQ(CountEvents("BuyCup"), 1);
    EXPECT_FALSE(s.Shown("button_buy_cup"));
    EXPECT_FALSE(s.Shown("button_back_cup_shop"));
    EXPECT_FALSE(s.Shown("button_select_all_cups"));

    // Pairs of the time since the press and the design lit then. The sounds mark the steps:
    // whenever their count has risen after a frame, a new step has begun.
    std::vector<std::pair<float, int>> ticks{{0.0f, s.Lit()}};  // the first step lights at once
    float t = 0.0f;
    int heard = CountSounds("ShopTick") + CountSounds("ShopFinishTick");
    ASSERT_EQ(heard, 1);
    // The time limit ends the loop if the roulette never stops; the checks on the step count and
    // the end time then fail instead of the test hanging.
    while (s.shop->IsAnimating() && t < 10.0f) {
        s.Steps(1);
        t += kDt;
        const int now = CountSounds("ShopTick") + CountSounds("ShopFinishTick");
        if (now != heard) ticks.push_back({t, s.Lit()});
        heard = now;
    }
    ASSERT_EQ(ticks.size(), 5u);
    for (size_t k = 0; k < ticks.size(); ++k) {
        // Half a frame of tolerance means that each step must fall on the very frame of its time,
        // so a delay that adds up from step to step would show.
        EXPECT_NEAR(ticks[k].first, 0.6f * static_cast<float>(k), kDt * 0.5f) << "step " << k;
        // Design 0 is open already and must not be drawn; the check also rules out -1, a step with
        // nothing lit.
        EXPECT_GT(ticks[k].second, 0);
        if (k > 0) {
            EXPECT_NE(ticks[k].second, ticks[k - 1].second) << "step " << k;
        }
    }
    EXPECT_NEAR(t, 3.0f, kDt * 0.5f);
    EXPECT_EQ(CountSounds("ShopTick"), 4);
    EXPECT_EQ(CountSounds("ShopFinishTick"), 1);

    const int opened = ticks.back().second;
    // The light goes out at the end. It marks the draw, while the choice is shown by the separate
    // marker checked below.
    EXPECT_EQ(s.Lit(), -1);
    EXPECT_TRUE(s.shop->items[static_cast<size_t>(opened)].IsOpen);
    EXPECT_TRUE(s.Stored(opened));
    EXPECT_EQ(s.shop->CountOpened(), 2);
    EXPECT_EQ(s.shop->CurrentSelectedItem(), opened);  // a single choice moves to the new design
    EXPECT_TRUE(s.Marked(opened));
    EXPECT_FALSE(s.Marked(0));
    EXPECT_EQ(s.Cost(), std::to_string(s.shop->costLevels[1]));
    EXPECT_TRUE(s.Shown("button_buy_cup"));
    EXPECT_TRUE(s.Shown("button_back_cup_shop"));
    EXPECT_TRUE(s.Shown("button_select_all_cups"));
}

TEST(CupShop, TooLittleMoneyShowsTheWindowAndTakesAndLogsNothing) {
    Shop s(10);
    s.Open();
    // The balance of 10 is below the first price. The refused press still counts as an attempt,
    // which the interstitial check further down relies on.
    s.Press("button_buy_cup");
    s.Steps(6);
    EXPECT_EQ(s.money->Value(), 10);
    EXPECT_EQ(CountEvents("BuyCup"), 0);
    EXPECT_FALSE(s.shop->IsAnimating());
    EXPECT_TRUE(s.Shown("window_not_enough_money"));
    EXPECT_EQ(s.shop->CountOpened(), 1);
    for (int i = 1; i < scenes::CupDesignCount(); ++i) EXPECT_FALSE(s.Stored(i));
    // Leaving after the attempt still asks for an interstitial, once.
    Brelk::UI::UIManager::HideWindow();
    s.Steps(6);
    s.Press("button_back_cup_shop");
    s.Steps(6);
    // The failed purchase asked for one. The second visit below makes no attempt, so the total
    // staying at 1 shows that attempts are counted per visit.
    EXPECT_EQ(game_test::InterstitialRequests().size(), 1u);
    EXPECT_TRUE(s.Shown("screen_menu"));
    EXPECT_FALSE(s.OnShelf(1));  // locked designs leave the shelf with the shop
    s.Open();
    s.Press("button_back_cup_shop");
    s.Steps(6);
    EXPECT_EQ(game_test::InterstitialRequests().size(), 1u);  // no attempt this visit
}

TEST(CupShop, TheLastLockedDesignOpensAtOnceAndTheBuyButtonGoes) {
    const int last = scenes::CupDesignCount() - 1;
    std::vector<int> opened;
    // Together with design 0 this opens everything but the last design. With a single candidate
    // left there is nothing to draw.
    for (int i = 1; i < last; ++i) opened.push_back(i);
    Shop s(100000, opened);
    s.Open();
    ASSERT_TRUE(s.Shown("button_buy_cup"));
    s.Press("button_buy_cup");
    // No frame has run since the press, so the design must open within the click itself.
    EXPECT_TRUE(s.shop->items[static_cast<size_t>(last)].IsOpen);
    EXPECT_FALSE(s.shop->IsAnimating());
    EXPECT_EQ(CountSounds("ShopTick") + CountSounds("ShopFinishTick"), 0);
    EXPECT_TRUE(s.Shown("button_back_cup_shop"));  // never hidden: no roulette ran
    EXPECT_FALSE(s.Shown("button_buy_cup"));
    EXPECT_EQ(s.shop->CurrentSelectedItem(), last);
    // A restart with every design open keeps the buy button away.
    EXPECT_EQ(s.shop->NextCost(), -1);
}

TEST(CupShop, APriceListShorterThanTheDesignsHidesTheBuyButtonWhenItRunsOut) {
    Shop s(100000, {1, 2});
    // Three designs are open, so the next price is entry 2, the last one left. After the purchase
    // four are open and entry 3 does not exist. The list is cut before the screen opens, as the
    // screen reads the price at its first showing.
    s.shop->costLevels.resize(3);  // the third purchase is the last priced one
    s.Open();
    s.Press("button_buy_cup");
    s.Steps(static_cast<int>(3.5f / kDt));
    EXPECT_EQ(s.shop->CountOpened(), 4);
    EXPECT_FALSE(s.Shown("button_buy_cup"));  // also after the roulette gave the buttons back
    EXPECT_TRUE(s.Shown("button_back_cup_shop"));
    const int before = s.money->Value();
    // Called directly because the button is hidden and Press() would fail on it. Without a price
    // the call must take no money.
    s.shop->Buy();
    EXPECT_EQ(s.money->Value(), before);
}

TEST(CupShop, AllDesignsModeDressesEachCupInAnOpenDesignAndTakesInANewOne) {
    Shop s(100000, {1, 2});
    s.Open();
    s.Press("button_select_all_cups");
    EXPECT_EQ(s.shop->CurrentSelectedItem(), -1);
    // The fallback given here is 0, so reading -1 proves that the mode itself was stored.
    EXPECT_EQ(Brelk::Save::SaveManager::GetKey(ShopManager::kSelectedKey, 0), -1);
    EXPECT_TRUE(s.Shown("check_select_all"));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.Marked(i));
    std::set<int> worn;
    // SetCup() draws anew at each call. If the draw is even, one given design of the three stays
    // away for 60 calls with a chance of (2/3)^60, about 3 in 10^11.
    for (int k = 0; k < 60; ++k) {
        s.shop->SetCup();
        int id = -1;
        for (int i = 0; i < scenes::CupDesignCount(); ++i)
            if (s.Wears(i)) id = i;
        ASSERT_GE(id, 0);
        worn.insert(id);
    }
    // Equality checks both directions: each open design turned up, and no locked one did, as the
    // loop above looks through locked designs too.
    EXPECT_EQ(worn, (std::set<int>{0, 1, 2}));

    // Taken after the mode was switched on, so the one further event expected below belongs to the
    // purchase.
    const int selectRandom = CountEvents("SelectRandomCup");
    s.Press("button_buy_cup");
    s.Steps(static_cast<int>(3.5f / kDt));
    EXPECT_EQ(s.shop->CountOpened(), 4);
    // In single-choice mode a purchase moves the choice to the new design; here the mode stays and
    // the new design joins it, marker included.
    EXPECT_EQ(s.shop->CurrentSelectedItem(), -1);
    EXPECT_EQ(CountEvents("SelectRandomCup"), selectRandom + 1);
    for (int i = 0; i < scenes::CupDesignCount(); ++i) EXPECT_EQ(s.Marked(i), s.shop->items[static_cast<size_t>(i)].IsOpen) << i;
}

TEST(CupShop, SwitchingAllDesignsOffReturnsToTheLastChoiceWhichARestartResets) {
    {
        Shop s(0, {1, 2});
        s.Open();
        s.Press("button_cup_2");
        EXPECT_EQ(CountSounds("SelectCup"), 1);
        s.Press("button_select_all_cups");
        s.Press("button_select_all_cups");
        // The first press turned the mode on and the second turned it off, which brings back
        // design 2, the last single choice.
        EXPECT_EQ(s.shop->CurrentSelectedItem(), 2);
        EXPECT_FALSE(s.Shown("check_select_all"));
        // A locked design's button changes nothing but still clears the tick.
        s.Press("button_select_all_cups");
        s.Press("button_cup_5");
        EXPECT_EQ(s.shop->CurrentSelectedItem(), -1);
        EXPECT_FALSE(s.Shown("check_select_all"));
    }
    // After a restart in all-designs mode the last single choice is design 0 again.
    Shop s(0, {1, 2}, -1);
    // The stored choice is one number. With -1 in it, no earlier design is known after a restart,
    // so switching the mode off below leads to design 0.
    EXPECT_EQ(s.shop->LastSelectCup(), 0);
    s.Open();
    EXPECT_TRUE(s.Shown("check_select_all"));
    s.Press("button_select_all_cups");
    EXPECT_EQ(s.shop->CurrentSelectedItem(), 0);
}

TEST(CupShop, TheChosenDesignDressesTheNextCup) {
    Shop s(0, {3});
    s.Open();
    s.Press("button_cup_3");
    EXPECT_FALSE(s.Wears(3));  // the cup in hand keeps its look
    s.level.gm->CreateDrink();
    // The filters are those taken at the start, so this also shows that the next cup is dressed
    // through the same two holders.
    EXPECT_TRUE(s.Wears(3));
    EXPECT_EQ(Brelk::Save::SaveManager::GetKey(ShopManager::kSelectedKey, 0), 3);
}

TEST(CupShop, ARestartRestoresTheOpenDesignsTheChoiceAndThePrice) {
    Shop s(0, {3, 6}, 6);
    // Design 0 and the stored 3 and 6. Adding to this count at the second Load() below, instead of
    // starting over, would give more than 3.
    EXPECT_EQ(s.shop->CountOpened(), 3);
    EXPECT_EQ(s.shop->CurrentSelectedItem(), 6);
    EXPECT_TRUE(s.Wears(6));
    for (int i = 0; i < scenes::CupDesignCount(); ++i) {
        const bool open = i == 0 || i == 3 || i == 6;
        EXPECT_EQ(s.OnShelf(i), open) << i;
        EXPECT_EQ(s.shop->items[static_cast<size_t>(i)].meshFront->sharedMaterial(), open ? s.shop->normalView : s.shop->lockedView) << i;
    }
    s.Open();  // the screen, set up at its first showing, reads the loaded count
    EXPECT_EQ(s.Cost(), std::to_string(s.shop->costLevels[2]));
    // Loading again counts afresh.
    s.shop->Load();
    EXPECT_EQ(s.shop->CountOpened(), 3);
}

// A value found in the save, the choice the shop should make of it, and whether it should log a
// complaint. Valid values are among the cases too.
struct BadChoice {
    int stored;
    int read;
    bool logged;
};
std::ostream& operator<<(std::ostream& _os, const BadChoice& _c) { return _os << "stored " << _c.stored; }

class CupShopStoredChoice : public ::testing::TestWithParam<BadChoice> {};

TEST_P(CupShopStoredChoice, OnlyAnOpenDesignOrAllDesignsIsTaken) {
    // The capture has to exist before the shop, which loads and judges the stored value inside the
    // constructor.
    engine::LogCapture log;
    const BadChoice c = GetParam();
    Shop s(0, {2}, c.stored);
    EXPECT_EQ(s.shop->CurrentSelectedItem(), c.read);
    EXPECT_EQ(log.Count("stored cup design"), c.logged ? 1u : 0u);
    s.shop->SetCup();
    // With -1 the worn design is drawn from the open ones, so no particular one can be expected.
    if (c.read >= 0) {
        EXPECT_TRUE(s.Wears(c.read));
    }
}

// Designs 0 and 2 are open. So 2 and -1 are taken as they are, while 5 and 99, which are not open,
// and -7, a negative other than -1, fall back to design 0 with one log line.
INSTANTIATE_TEST_SUITE_P(Values, CupShopStoredChoice,
                         ::testing::Values(BadChoice{2, 2, false}, BadChoice{-1, -1, false}, BadChoice{5, 0, true},
                                           BadChoice{99, 0, true}, BadChoice{-7, 0, true}));

namespace {

// ---------------------------------------------------------------- what a purchase takes

struct PurchaseCase {
    const char* name;
    int moneyOverPrice;      // the balance at the press, against the first price
    bool pressAgainWhileItRolls;
    bool opens;
};
std::ostream& operator<<(std::ostream& _os, const PurchaseCase& _c) { return _os << _c.name; }

class CupShopPurchase : public ::testing::TestWithParam<PurchaseCase> {};

// The price is taken once when the balance reaches it (the whole balance too); a press while the
// roulette rolls takes nothing more.
TEST_P(CupShopPurchase, TakesThePriceOnceWhenTheBalanceReachesIt) {
    const PurchaseCase& c = GetParam();
    // The price is known only once the shop is built, so the shop starts with no money and the
    // balance is set afterwards.
    Shop s(0);
    const int price = s.shop->costLevels.front();
    s.money->SetCurrentValue(price + c.moneyOverPrice);
    s.Open();
    s.Press("button_buy_cup");
    if (c.pressAgainWhileItRolls) {
        s.Steps(2);
        ASSERT_TRUE(s.shop->IsAnimating());
        // Called directly, as the button is hidden during the roulette. Two frames are 0.1 s, well
        // inside its 3 s, and the assert before this makes sure of it.
        s.shop->Buy();
    }
    s.Steps(static_cast<int>(3.5f / kDt));
    // A purchase leaves what lay over the price: 0 for the whole balance, 1000 for the second
    // press. One short, the balance stays at the price minus 1.
    EXPECT_EQ(s.money->Value(), c.opens ? c.moneyOverPrice : price + c.moneyOverPrice);
    EXPECT_EQ(s.shop->CountOpened(), c.opens ? 2 : 1);
    EXPECT_EQ(CountEvents("BuyCup"), c.opens ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Balances, CupShopPurchase,
                         ::testing::Values(PurchaseCase{"TheWholeBalance", 0, false, true},
                                           PurchaseCase{"OneShort", -1, false, false},
                                           PurchaseCase{"ASecondPressWhileItRolls", 1000, true, true}),
                         [](const ::testing::TestParamInfo<PurchaseCase>& _info) { return std::string(_info.param.name); });

// ---------------------------------------------------------------- stored design flags

struct StoredFlagCase {
    const char* name;
    int stored;
    bool open;
};
std::ostream& operator<<(std::ostream& _os, const StoredFlagCase& _c) { return _os << _c.name; }

class CupShopStoredFlag : public ::testing::TestWithParam<StoredFlagCase> {};

// Only the value the shop writes, 1, opens a paid design.
TEST_P(CupShopStoredFlag, OnlyOneOpensAPaidDesign) {
    const StoredFlagCase& c = GetParam();
    Shop s;
    // The shop has already loaded without this key, so the value takes effect through the Load()
    // that follows. It is written as a whole number to reach values a flag cannot hold.
    Brelk::Save::SaveManager::SetKey(ShopManager::ItemKey(3), c.stored);
    s.shop->Load();
    EXPECT_EQ(s.shop->items[3].IsOpen, c.open);
    EXPECT_EQ(s.shop->CountOpened(), c.open ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Values, CupShopStoredFlag,
                         ::testing::Values(StoredFlagCase{"One", 1, true}, StoredFlagCase{"Zero", 0, false},
                                           StoredFlagCase{"Two", 2, false}, StoredFlagCase{"MinusOne", -1, false}),
                         [](const ::testing::TestParamInfo<StoredFlagCase>& _info) { return std::string(_info.param.name); });

// ---------------------------------------------------------------- the roulette

class CupShopRoulette : public ::testing::TestWithParam<int> {};

// However few designs are left to light, no step lights the one the step before lit (two left: a
// draw that repeats comes every other step or so).
TEST_P(CupShopRoulette, NeverLightsTheSameDesignTwiceInARow) {
    const int locked = GetParam();
    std::vector<int> opened;
    // Leaves the highest-numbered designs locked, as many as the parameter says; design 0 is open
    // by itself.
    for (int i = 1; i < scenes::CupDesignCount() - locked; ++i) opened.push_back(i);
    Shop s(100000, opened);
    s.Open();
    s.Press("button_buy_cup");
    std::vector<int> lit{s.Lit()};
    for (int i = 0; i < 100 && s.shop->IsAnimating(); ++i) {
        s.Steps(1);
        // Notes a design when the light has moved since the frame before. The roulette is asked
        // first, so the dark state after its end is not taken for a step.
        if (s.shop->IsAnimating() && s.Lit() != lit.back()) lit.push_back(s.Lit());
    }
    ASSERT_FALSE(s.shop->IsAnimating());
    const int ticks = CountSounds("ShopTick") + CountSounds("ShopFinishTick");
    // A step that lit the same design again would make a sound but add no entry: five sounds with
    // one repeat would leave four entries.
    EXPECT_EQ(static_cast<int>(lit.size()), ticks) << "each step lit another design";
}

// Two is the smallest number that rolls, as a single locked design opens at once. With two left
// the light has to alternate between them.
INSTANTIATE_TEST_SUITE_P(Locked, CupShopRoulette, ::testing::Values(2, 3));

}  // namespace

}  // namespace cup_shop_test
