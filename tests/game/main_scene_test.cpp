// The assembled scenes: start-up into "Main", pouring through real touches and the keyboard, and
// the saved level carried into the next run.
#include "AdvertTrace.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"

#include "effects/DecorativeTweens.h"
#include "framework/save/SaveManager.h"
#include "gameplay/BottleManager.h"
#include "gameplay/CoffeeController.h"
#include "gameplay/GameManager.h"
#include "screens/GameScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/ui/Button.h"
#include "framework/ui/UIManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace main_scene_test {

namespace {

// Sixty frames a second. The tests give times as frame counts: 12 steps are 0.2 s, 30 are half a
// second, 3 * 60 are three seconds.
constexpr float kDt = 1.0f / 60.0f;

class MainScene : public ::testing::Test {
protected:
    // Leaves level 5 saved before any engine exists. The level is written straight into the store
    // under the project prefix, so a test that needs another one overwrites the same key before it
    // calls Boot.
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        store = std::make_shared<engine::MemorySettingsStore>();
        // The fixture keeps its own pointer to the installed store, which lets a test write values
        // after this point.
        engine::PlayerPrefs::Install(store);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        // Past the tutorial's days: ordinary cups with a full rack, and the in-game menu button.
        store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 5);
    }
    void TearDown() override { Brelk::Save::SaveManager::ResetSharedStateForTests(); }

    // Loads the start scene and steps until the round controller has started its first cup.
    void Boot(engine::Engine& _engine) {
        scenes::RegisterScenes(_engine);
        ASSERT_TRUE(_engine.LoadScene(scenes::kStartScene));
        for (int i = 0; i < 30 && !(_engine.activeScene().name() == scenes::kMainScene && Gm(_engine)); ++i)
            _engine.Step(kDt);
        ASSERT_EQ(_engine.activeScene().name(), scenes::kMainScene);
        ASSERT_NE(Gm(_engine), nullptr);
        Steps(_engine, 40);  // the rack and the cup view grow in
    }
    static GameManager* Gm(engine::Engine& _engine) { return _engine.FindFirstActive<GameManager>(); }
    static void Steps(engine::Engine& _engine, int _n) {
        for (int i = 0; i < _n; ++i) _engine.Step(kDt);
    }
    static engine::Vec2 ScreenPointOf(engine::Engine& _engine, const char* _name) {
        engine::GameObject* go = _engine.Find(_name);
        EXPECT_NE(go, nullptr) << _name;
        const engine::Vec3 p = engine::Camera::main()->WorldToScreenPoint(go ? go->transform().position() : engine::Vec3(0));
        return {p.x, p.y};
    }
    // The drinks of the player's cup's first layer.
    static IdList FirstLayer(engine::Engine& _engine) {
        const auto& layers = Gm(_engine)->currentCoffee->CoffeeLayers();
        if (layers.empty()) return {};
        IdList ids = layers.front().Ids();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::shared_ptr<engine::MemorySettingsStore> store;
};

// Checks that the pixel of each drink model's position lies inside the interface element laid over
// it. The pour tests touch exactly that pixel, and a press needs the model under the ray and the
// element under the pointer at the same time.
TEST_F(MainScene, DrinkElementsCoverTheirButtons) {
    engine::Engine engine;
    Boot(engine);
    const std::pair<const char*, const char*> pairs[] = {{MainLayout::kButtonMilk, MainLayout::kUiButtonMilk},
                                                         {MainLayout::kButtonCoffee, MainLayout::kUiButtonCoffee},
                                                         {MainLayout::kButtonSyrup, MainLayout::kUiButtonSyrup}};
    for (const auto& [button, element] : pairs) {
        engine::GameObject* ui = engine.Find(element);
        ASSERT_NE(ui, nullptr) << element;
        EXPECT_TRUE(ui->GetComponent<engine::RectTransform>()->ContainsPixel(ScreenPointOf(engine, button))) << element;
    }
    for (const char* name : {MainLayout::kButtonTargetDrink, MainLayout::kButtonMenu, "shelf_milk_0", "shelf_syrup_2"})
        EXPECT_NE(engine.Find(name), nullptr) << name;
}

// The interface's plates and the buttons with words on them are opaque, on every screen and window
// (built ones too, shown or not): a shelf, a cup or a sticker behind never shows through their words.
// The invisible hit areas over the room (no colour at all) are not plates.
TEST_F(MainScene, PlatesAndWordedButtonsHideWhatIsBehindThem) {
    engine::Engine engine;
    Boot(engine);
    std::vector<std::string> seeThrough;
    int plates = 0;
    engine.VisitAll([&](engine::GameObject& _go) {
        const engine::Image* image = _go.GetComponent<engine::Image>();
        if (!image || image->sprite || image->color.a <= 0.0f) return;
        const engine::Button* button = _go.GetComponent<engine::Button>();
        const bool worded = button && !_go.GetComponentsInChildren<engine::Text>(true).empty();
        if (image->shape != engine::ImageShape::Panel && !worded) return;
        ++plates;
        if (image->color.a < 1.0f) seeThrough.push_back(_go.Path());
    });
    EXPECT_GT(plates, 20);
    EXPECT_TRUE(seeThrough.empty()) << ::testing::PrintToString(seeThrough);
}

// The gleam sweeping over the shop's buy button stays on the button's face from one end of its sweep
// to the other: never past its sides, nor into its rounded corners (about a fifth of its height).
TEST_F(MainScene, TheBuyButtonsGleamStaysOnItsFace) {
    engine::Engine engine;
    Boot(engine);
    engine::GameObject* buy = nullptr;  // on the shop's screen, not shown
    engine.VisitAll([&](engine::GameObject& _go) {
        if (_go.Name() == "button_buy_cup") buy = &_go;
    });
    ASSERT_NE(buy, nullptr);
    FlareMove* sweep = buy->GetComponent<FlareMove>();
    ASSERT_NE(sweep, nullptr);
    engine::RectTransform* gleam = sweep->flare.Get();
    ASSERT_NE(gleam, nullptr);
    const auto button = buy->GetComponent<engine::RectTransform>()->GetWorldCorners();
    const float left = button[0].x, right = button[2].x, bottom = button[0].y, top = button[2].y;
    const float corner = 0.2f * (top - bottom);
    for (const float x : {sweep->minX, sweep->maxX}) {
        gleam->SetAnchoredPosition({x, 0});
        for (const engine::Vec3& c : gleam->GetWorldCorners()) {
            EXPECT_GE(c.x, left + corner) << "at " << x;
            EXPECT_LE(c.x, right - corner) << "at " << x;
            EXPECT_GE(c.y, bottom) << "at " << x;
            EXPECT_LE(c.y, top) << "at " << x;
        }
    }
}

// The lost day's card, settled on the narrowest phone: its stamp, turned over the card's corner,
// keeps a margin from the screen's sides.
TEST_F(MainScene, TheResultStampKeepsOffTheScreensEdge) {
    engine::Screen::SetSize(1080, 2340);
    engine::Engine engine;
    Boot(engine);
    Gm(engine)->CompleteCup();  // an empty cup fails
    Steps(engine, 240);
    engine::GameObject* window = engine.Find(MainLayout::kWindowLose);
    ASSERT_TRUE(window && window->activeInHierarchy());
    engine::GameObject* seal = nullptr;
    engine.VisitAll([&](engine::GameObject& _go) {
        if (_go.Name() == "seal" && _go.activeInHierarchy()) seal = &_go;
    });
    ASSERT_NE(seal, nullptr);
    const float margin = 0.03f * 1080.0f;
    for (const engine::Vec3& c : seal->GetComponent<engine::RectTransform>()->GetWorldCorners()) {
        EXPECT_GE(c.x, margin);
        EXPECT_LE(c.x, 1080.0f - margin);
    }
}

// Under the day's result card the game screen's corner buttons are not drawn (the card's buttons
// stand where they are on some screens); once the card has gone they are back.
TEST_F(MainScene, TheCornerButtonsStepAsideUnderTheResultCard) {
    engine::Engine engine;
    Boot(engine);
    auto drawnAlpha = [&](const char* _name) {
        float a = -1.0f;
        for (const engine::UIDrawItem& item : engine::BuildDrawList(engine))
            if (item.object && item.object->Name() == _name && item.image) a = item.color.a;
        return a;
    };
    for (const char* name : {MainLayout::kButtonTargetDrink, MainLayout::kButtonMenu})
        EXPECT_GT(drawnAlpha(name), 0.5f) << name << " while pouring";
    Gm(engine)->CompleteCup();  // an empty cup fails
    Steps(engine, 150);
    ASSERT_NE(engine.Find(MainLayout::kWindowLose), nullptr);
    for (const char* name : {MainLayout::kButtonTargetDrink, MainLayout::kButtonMenu})
        EXPECT_LE(drawnAlpha(name), 0.001f) << name << " under the lose window";
    // Back through the menu to the next try: the buttons are drawn again.
    for (const char* button : {MainLayout::kButtonLoseMenu, MainLayout::menu::kButtonStart}) {
        engine::GameObject* go = engine.Find(button);
        ASSERT_NE(go, nullptr) << button;
        ASSERT_TRUE(go->GetComponent<engine::Button>()->Click()) << button;
        Steps(engine, 120);
    }
    for (const char* name : {MainLayout::kButtonTargetDrink, MainLayout::kButtonMenu})
        EXPECT_GT(drawnAlpha(name), 0.5f) << name << " on the next try";
}

// One finger on the model's pixel, from touch to poured layer. The layer must hold the coffee id
// and no other, and the flag must drop within three frames of the finger lifting.
TEST_F(MainScene, TouchOnTheCoffeeButtonPoursCoffee) {
    engine::Engine engine;
    Boot(engine);
    engine::Input::BeginTouch(1, ScreenPointOf(engine, MainLayout::kButtonCoffee));
    Steps(engine, 12);
    EXPECT_TRUE(Gm(engine)->IsTapCoffee());
    EXPECT_EQ(FirstLayer(engine), IdList{GameManager::kCoffeeId});

    engine::Input::EndTouch(1);
    Steps(engine, 3);
    EXPECT_FALSE(Gm(engine)->IsTapCoffee());
}

// Two fingers held together must give one layer with both drinks rather than two layers.
TEST_F(MainScene, TwoFingersPourATwoDrinkLayer) {
    engine::Engine engine;
    Boot(engine);
    engine::Input::BeginTouch(1, ScreenPointOf(engine, MainLayout::kButtonMilk));
    engine::Input::BeginTouch(2, ScreenPointOf(engine, MainLayout::kButtonSyrup));
    Steps(engine, 12);
    GameManager* gm = Gm(engine);
    EXPECT_TRUE(gm->IsTapMilk());
    EXPECT_TRUE(gm->IsTapSyrup());
    // Which milk and which syrup are on offer is asked of the bottle manager, while coffee has a
    // fixed id. The list is sorted because FirstLayer returns its ids sorted.
    IdList expected{gm->bottleManager->MilkId(), gm->bottleManager->SyrupId()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FirstLayer(engine), expected);

    engine::Input::EndTouch(2);  // releasing one clears only its own flag
    Steps(engine, 3);
    EXPECT_TRUE(gm->IsTapMilk());
    EXPECT_FALSE(gm->IsTapSyrup());
}

// The same outcome as a touch on the coffee button, reached without any pointer.
TEST_F(MainScene, HoldingKeyTwoPoursCoffee) {
    engine::Engine engine;
    Boot(engine);
    engine::Input::PressKey(engine::KeyCode::Alpha2);
    Steps(engine, 12);
    EXPECT_TRUE(Gm(engine)->IsTapCoffee());
    EXPECT_EQ(FirstLayer(engine), IdList{GameManager::kCoffeeId});
    engine::Input::ReleaseKey(engine::KeyCode::Alpha2);
    Steps(engine, 3);
    EXPECT_FALSE(Gm(engine)->IsTapCoffee());
}

TEST_F(MainScene, ContinuesFromTheSavedLevelUnderThePrefix) {
    // Replaces the 5 from SetUp before the engine exists. As 4 differs from it, the level read
    // back can only have come from this write.
    store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 4);
    engine::Engine engine;
    Boot(engine);
    EXPECT_EQ(Gm(engine)->IndexCurrentLevel(), 4);
}

// Half a second after the click the order screen is current; three seconds later, with no further
// input, the game screen is back.
TEST_F(MainScene, TargetDrinkVisitComesBackToTheGameScreen) {
    engine::Engine engine;
    Boot(engine);
    engine::GameObject* gameScreen = engine.Find(MainLayout::kGameScreen);
    ASSERT_TRUE(engine.Find(MainLayout::kButtonTargetDrink)->GetComponent<engine::Button>()->Click());
    Steps(engine, 30);
    EXPECT_EQ(Brelk::UI::UIManager::Instance()->CurrentScreen(), engine.Find(MainLayout::kTargetDrinkScreen));
    Steps(engine, 3 * 60);
    EXPECT_EQ(Brelk::UI::UIManager::Instance()->CurrentScreen(), gameScreen);
}

TEST_F(MainScene, MenuButtonClearsTheCupAndAsksForAnInterstitial) {
    // Declared before the engine, so it is destroyed after it and its lifetime covers start-up
    // too.
    engine::TraceCapture trace;
    engine::Engine engine;
    Boot(engine);
    // Held for 12 frames to leave something in the cup. The ASSERT that follows proves there is a
    // layer, without which the later check for an empty cup would show nothing.
    engine::Input::PressKey(engine::KeyCode::K);
    Steps(engine, 12);
    engine::Input::ReleaseKey(engine::KeyCode::K);
    Steps(engine, 2);
    ASSERT_FALSE(Gm(engine)->currentCoffee->CoffeeLayers().empty());

    ASSERT_TRUE(engine.Find(MainLayout::kButtonMenu)->GetComponent<engine::Button>()->Click());
    Steps(engine, 30);
    EXPECT_TRUE(Gm(engine)->currentCoffee->CoffeeLayers().empty());
    EXPECT_EQ(Gm(engine)->IndexCurrentLevel(), 5) << "the level is kept";
    EXPECT_EQ(Brelk::UI::UIManager::Instance()->CurrentScreen(), engine.Find(MainLayout::kMenuScreen));
    const auto interstitials = game_test::InterstitialRequests();
    // The size is asserted before element 0 is read. Exactly one request is expected, so a second
    // one for the same click fails as well.
    ASSERT_EQ(interstitials.size(), 1u);
    EXPECT_EQ(interstitials[0]["instant"], false);
}

// Opens the menu while a key still reports coffee as held. The press must end with the screen, or
// the cup behind the menu would go on filling until it was scored and lost.
TEST_F(MainScene, LeavingTheGameScreenLetsGoOfAHeldDrink) {
    engine::TraceCapture trace;
    engine::Engine engine;
    Boot(engine);
    engine::Input::PressKey(engine::KeyCode::Alpha2);  // coffee held ...
    Steps(engine, 12);
    ASSERT_TRUE(Gm(engine)->IsTapCoffee());
    // ... while the menu is opened with the mouse, and still held long after.
    ASSERT_TRUE(engine.Find(MainLayout::kButtonMenu)->GetComponent<engine::Button>()->Click());
    // Three seconds with the key still down give an unwanted pour time to show up in the trace.
    Steps(engine, 3 * 60);
    EXPECT_FALSE(Gm(engine)->IsTapCoffee());
    EXPECT_TRUE(trace.Of("cup-scored").empty()) << "nothing is poured into the hidden cup";
    // A window event without a name reads as an empty string here and does not count as a loss.
    for (const auto& w : trace.Of("window")) EXPECT_NE(w.value("name", ""), "window_lose");
    EXPECT_EQ(Brelk::UI::UIManager::Instance()->CurrentScreen(), engine.Find(MainLayout::kMenuScreen));
    // Keys are driven through static calls and not through this engine, so the test ends with the
    // key released.
    engine::Input::ReleaseKey(engine::KeyCode::Alpha2);
    Steps(engine, 3);
}

TEST_F(MainScene, TheMenuButtonFollowsTheSavedLevel) {
    // Levels 1 and 2 lie below the threshold, 3 is the first with the button, and 7 stands for the
    // later ones.
    for (const int level : {1, 2, 3, 7}) {
        store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", level);
        // Each round plays a new run of the game. The shared save state is dropped after the
        // write, so the engine created next starts from this level and not from what the round
        // before had loaded.
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Engine engine;
        Boot(engine);
        GameScreen* screen = engine.FindFirstActive<GameScreen>();
        // Both pointers are tested in one ASSERT, so the line below dereferences neither when one
        // is missing.
        ASSERT_TRUE(screen && screen->buttonMenu);
        EXPECT_EQ(screen->buttonMenu->gameObject().activeSelf(), level >= 3) << "level " << level;
    }
}

TEST_F(MainScene, ThePlayersCupHidesItsGlassSidesFromTheFirstCup) {
    engine::Engine engine;
    Boot(engine);
    CoffeeController* cup = Gm(engine)->currentCoffee.Get();
    // An empty list would let the loop below pass without checking a single side.
    ASSERT_FALSE(cup->hidenSidesCup.empty());
    for (const auto& side : cup->hidenSidesCup) {
        ASSERT_TRUE(side);
        // A missing value draws as opaque, so the value itself must be there.
        EXPECT_EQ(side->material()->GetFloat("_Alpha", 1.0f), 0.0f);
    }
}

// Whatever a person does beside the pour — the menu with a key still held, the order with a second
// finger — the next cup can be poured.
TEST_F(MainScene, AfterLeavingMidPourTheNextDayPours) {
    engine::Engine engine;
    Boot(engine);
    // First half: the key stays down from here through the menu and the start of the next day, and
    // is let go only after 60 frames on the game screen.
    engine::Input::PressKey(engine::KeyCode::Alpha2);
    Steps(engine, 12);
    ASSERT_TRUE(engine.Find(MainLayout::kButtonMenu)->GetComponent<engine::Button>()->Click());
    Steps(engine, 60);
    engine::GameObject* start = engine.Find("button_start");
    ASSERT_NE(start, nullptr);
    // The start button is clicked with the key still held, the moment at which a press left over
    // from before could reach the new cup.
    ASSERT_TRUE(start->GetComponent<engine::Button>()->Click());
    Steps(engine, 60);
    engine::Input::ReleaseKey(engine::KeyCode::Alpha2);  // the key let go on the game screen
    Steps(engine, 40);
    GameManager* gm = Gm(engine);
    ASSERT_EQ(Brelk::UI::UIManager::Instance()->CurrentScreen(), engine.Find(MainLayout::kGameScreen));
    // The round must be running here, otherwise the empty cup below could simply mean that no day
    // had begun.
    ASSERT_TRUE(gm->isGame);
    EXPECT_TRUE(gm->currentCoffee->CoffeeLayers().empty()) << "the new day starts with an empty cup";

    // The order looked at with a second finger while the first pours: the pour stops, and the game
    // screen pours again when it is back.
    engine::Input::BeginTouch(1, ScreenPointOf(engine, MainLayout::kButtonCoffee));
    Steps(engine, 12);
    ASSERT_TRUE(gm->IsTapCoffee());
    engine::GameObject* order = engine.Find(MainLayout::kButtonTargetDrink);
    // The order button is an interface element, so its pixel comes from its rectangle;
    // ScreenPointOf projects world positions and serves the drink models.
    const engine::Vec2 orderAt = order->GetComponent<engine::RectTransform>()->PixelRect().center();
    // A short tap of two frames. Finger 1 stays down meanwhile and is lifted only after the order
    // view has been checked.
    engine::Input::BeginTouch(2, orderAt);
    Steps(engine, 2);
    engine::Input::EndTouch(2);
    Steps(engine, 30);
    EXPECT_FALSE(gm->IsTapCoffee());
    // Taken 32 frames after the second finger went down, once the pour has stopped. Another 60
    // frames with finger 1 still held must leave it unchanged.
    const int poured = gm->lastInputPercent;
    Steps(engine, 60);
    EXPECT_EQ(gm->lastInputPercent, poured) << "nothing pours while the order is in view";
    engine::Input::EndTouch(1);
    Steps(engine, 4 * 60);  // the order view returns to the game by itself
    ASSERT_EQ(Brelk::UI::UIManager::Instance()->CurrentScreen(), engine.Find(MainLayout::kGameScreen));
    engine::Input::PressKey(engine::KeyCode::Alpha2);
    Steps(engine, 20);
    EXPECT_TRUE(gm->IsTapCoffee());
    // Greater than the value noted during the visit: the new press adds to the same cup and does
    // not start over.
    EXPECT_GT(gm->lastInputPercent, poured);
    engine::Input::ReleaseKey(engine::KeyCode::Alpha2);
    Steps(engine, 3);
}

}  // namespace

// The day-1 win taken at any moment of the old cup's send-off: day 2's first cup grows in and
// stays at full size, the cup the player pours into in view.
TEST_F(MainScene, TheNextDaysFirstCupIsInViewWheneverTheRewardIsTaken) {
    for (const float takeAfter : {1.3f, 1.6f, 2.4f, 4.0f}) {
        SCOPED_TRACE(takeAfter);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 1);
        engine::Engine engine;
        Boot(engine);
        GameManager* gm = Gm(engine);
        std::vector<engine::Vec3> fullSize;  // the cup and the objects holding it, as day 1 showed them
        for (engine::Transform* t = &gm->currentCoffee->transform(); t; t = t->parent()) fullSize.push_back(t->localScale());
        gm->isGame = false;
        for (auto& cup : gm->completedLevelsData) cup.percent = 100;
        gm->indexCurrentSublevel = 3;
        gm->Win();
        Steps(engine, static_cast<int>(takeAfter * 60));
        engine::Button* take = engine.Find(MainLayout::kButtonGetMoney)->GetComponent<engine::Button>();
        ASSERT_TRUE(take->Click());
        Steps(engine, 4 * 60);
        ASSERT_EQ(gm->IndexCurrentLevel(), 2);
        ASSERT_TRUE(gm->isGame);
        engine::GameObject& cup = gm->currentCoffee->gameObject();
        EXPECT_TRUE(cup.activeInHierarchy());
        size_t k = 0;
        for (engine::Transform* t = &cup.transform(); t && k < fullSize.size(); t = t->parent(), ++k)
            EXPECT_EQ(t->localScale(), fullSize[k]) << t->gameObject().Name();
    }
}

}  // namespace main_scene_test
