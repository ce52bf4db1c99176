// The interface by keys and a controller: where the arrows go between buttons, and a tour of the
// café's screens and windows by keys only, in which every button of each is reachable with the
// arrows from every other and presses go where a finger could press.
#include "framework/save/SaveManager.h"
#include "framework/ui/UIManager.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"
#include "screens/KeyFocus.h"
#include "services/ads/AdConsent.h"
#include "services/ads/AdsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace key_focus_test {
namespace {

using Move = KeyFocus::Move;
using engine::KeyCode;
using engine::Rect;
namespace M = MainLayout::menu;

// ---------------------------------------------------------------- where a move goes

TEST(KeyFocusStep, GoesToTheNearestButtonThatWay) {
    // A shelf of two rows whose hit areas overlap a little (grown to a finger's size), a wide button
    // far below it, and a small one at the top right corner.
    const std::vector<Rect> rects = {
        {258, 1453, 190, 230},  // 0 upper row, left
        {445, 1453, 190, 230},  // 1 upper row, middle
        {632, 1453, 190, 230},  // 2 upper row, right
        {259, 1281, 190, 230},  // 3 lower row, left
        {445, 1281, 190, 230},  // 4 lower row, middle
        {300, 218, 260, 120},   // 5 wide, far below
        {900, 1800, 150, 100},  // 6 small, top right
    };
    struct Case {
        int from;
        Move move;
        int to;
    } cases[] = {
        {0, Move::Right, 1},  // along the row, not down into the overlapping row below
        {1, Move::Right, 2},
        {2, Move::Left, 1},
        {2, Move::Right, 6},  // nothing in its row that way: up and to the right is still that way
        {0, Move::Down, 3},   // straight down, not to the nearer-centred neighbour
        {1, Move::Down, 4},
        {3, Move::Up, 0},
        {3, Move::Down, 5},   // nothing in line below: the nearest that way
        {5, Move::Up, 3},
        {4, Move::Right, 2},  // nothing in its row that way: the next button up and to the right
        {5, Move::Down, -1},
        {2, Move::Up, 6},
        {6, Move::Down, 2},
        {0, Move::Left, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyFocus::Step(rects, rects[static_cast<size_t>(c.from)], c.from, c.move), c.to)
            << "from " << c.from << " move " << static_cast<int>(c.move);
}

TEST(KeyFocusStep, TabGoesRoundInReadingOrder) {
    // Two rows (the second slightly out of line) and one button below.
    const std::vector<Rect> rects = {{500, 100, 100, 50}, {300, 500, 100, 100}, {100, 520, 100, 100}, {600, 490, 100, 100}};
    EXPECT_EQ(KeyFocus::ReadingOrder(rects), (std::vector<int>{2, 1, 3, 0}));
    EXPECT_EQ(KeyFocus::Step(rects, rects[0], 0, Move::Next), 1);
    EXPECT_EQ(KeyFocus::Step(rects, rects[3], 3, Move::Next), 0) << "round from the last to the first";
    EXPECT_EQ(KeyFocus::Step(rects, rects[0], 0, Move::Previous), 3);
    EXPECT_EQ(KeyFocus::Step(rects, {}, -1, Move::Next), 0) << "from no button: the first";
    EXPECT_EQ(KeyFocus::Step({}, {}, -1, Move::Next), -1);
}

// ---------------------------------------------------------------- the café by keys

constexpr float kDt = 1.0f / 30.0f;

class CafeByKeys : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", 5);  // past the tutorial's days
        store->SetInt(std::string(scenes::kSaveProject) + "", 2000);
        store->SetInt(std::string(scenes::kSaveProject) + AdConsent::kKey, 1);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        game = std::make_unique<engine::Engine>();
        scenes::RegisterScenes(*game);
        ASSERT_TRUE(game->LoadScene(scenes::kStartScene));
        for (int i = 0; i < 60 && game->activeScene().name() != scenes::kMainScene; ++i) game->Step(kDt);
        ASSERT_EQ(game->activeScene().name(), scenes::kMainScene);
        Settle();
    }
    void TearDown() override {
        game.reset();
        AdsManager::ResetForTests();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::PlayerPrefs::Install(nullptr);
    }
    // A second of frames: transitions end.
    void Settle() {
        for (int i = 0; i < 30; ++i) game->Step(kDt);
    }
    void Key(KeyCode _key) {
        engine::Input::PressKey(_key);
        game->Step(kDt);
        engine::Input::ReleaseKey(_key);
        game->Step(kDt);
    }
    KeyFocus& Focus() const { return *game->FindFirstActive<KeyFocus>(); }
    std::string Focused() const {
        const engine::Button* b = Focus().Focused();
        return b ? b->gameObject().Name() : "";
    }
    static std::vector<std::string> Names(const std::vector<engine::Button*>& _buttons) {
        std::vector<std::string> names;
        for (const engine::Button* b : _buttons) names.push_back(b->gameObject().Name());
        return names;
    }
    // Tabs to the button and presses it with Return.
    void PressByKeys(const std::string& _name) {
        for (int i = 0; i < 40 && Focused() != _name; ++i) Key(KeyCode::Tab);
        ASSERT_EQ(Focused(), _name) << "Tab never reached it among " << ::testing::PrintToString(Names(Focus().Candidates()));
        Key(KeyCode::Return);
        Settle();
    }
    // Every button the focus may be on now can be reached with the arrows from every other one; with a
    // window open, they are that window's. Returns their names.
    std::set<std::string> CheckArrowsReachAll(const std::string& _where) {
        SCOPED_TRACE(_where);
        const std::vector<engine::Button*> buttons = Focus().Candidates();
        EXPECT_FALSE(buttons.empty());
        std::vector<Rect> rects;
        for (const engine::Button* b : buttons) rects.push_back(b->gameObject().GetComponent<engine::RectTransform>()->PixelRect());
        const auto& stack = Brelk::UI::UIManager::Instance()->WindowStack();
        for (const engine::Button* b : buttons)
            if (!stack.empty()) {
                bool inside = false;
                for (const engine::GameObject* o = &b->gameObject(); o; o = o->parent()) inside = inside || o == stack.back().Get();
                EXPECT_TRUE(inside) << b->gameObject().Name() << " is not in the open window";
            }
        for (size_t start = 0; start < buttons.size(); ++start) {
            std::vector<bool> seen(buttons.size());
            std::vector<size_t> todo{start};
            seen[start] = true;
            while (!todo.empty()) {
                const size_t at = todo.back();
                todo.pop_back();
                for (Move m : {Move::Up, Move::Down, Move::Left, Move::Right}) {
                    const int to = KeyFocus::Step(rects, rects[at], static_cast<int>(at), m);
                    if (to >= 0 && !seen[static_cast<size_t>(to)]) {
                        seen[static_cast<size_t>(to)] = true;
                        todo.push_back(static_cast<size_t>(to));
                    }
                }
            }
            for (size_t i = 0; i < buttons.size(); ++i)
                EXPECT_TRUE(seen[i]) << buttons[i]->gameObject().Name() << " cannot be reached from "
                                     << buttons[start]->gameObject().Name();
        }
        const std::vector<std::string> names = Names(buttons);
        return {names.begin(), names.end()};
    }
    engine::GameObject* Window(const char* _name) const {
        const engine::Scene& scene = game->activeScene();
        for (int i = 0; i < scene.rootCount(); ++i)
            if (engine::GameObject* w = scene.GetRoot(i)->FindChild(_name)) return w;
        return nullptr;
    }
    bool IsOpen(const char* _name) const {
        const engine::GameObject* w = Window(_name);
        return w && w->activeInHierarchy();
    }
    std::string Screen() const {
        const engine::GameObject* s = Brelk::UI::UIManager::Instance()->CurrentScreen();
        return s ? s->Name() : "";
    }

    std::shared_ptr<engine::MemorySettingsStore> store;
    std::unique_ptr<engine::Engine> game;
};

TEST_F(CafeByKeys, EveryScreenAndWindowIsPlayedByKeysOnly) {
    namespace L = MainLayout;
    EXPECT_FALSE(Focus().RingShown()) << "no ring before a key is used";
    Key(KeyCode::DownArrow);
    EXPECT_TRUE(Focus().RingShown()) << "the first key shows the focus";
    ASSERT_EQ(Screen(), L::kGameScreen);
    EXPECT_TRUE(CheckArrowsReachAll("game screen").contains(L::kButtonMenu));

    PressByKeys(L::kButtonTargetDrink);
    ASSERT_EQ(Screen(), L::kTargetDrinkScreen);
    CheckArrowsReachAll("target drink");
    Key(KeyCode::Escape);
    Settle();
    ASSERT_EQ(Screen(), L::kGameScreen);

    PressByKeys(L::kButtonMenu);
    ASSERT_EQ(Screen(), L::kMenuScreen);
    const std::set<std::string> menu = CheckArrowsReachAll("menu");
    for (const char* b : {M::kButtonStart, M::kButtonSettings, M::kButtonCupShop, M::kButtonView})
        EXPECT_TRUE(menu.contains(b)) << b;

    // A window takes the focus, and gives it back to the button that opened it when it closes.
    PressByKeys(M::kButtonSettings);
    ASSERT_TRUE(IsOpen(M::kSettingsWindow));
    EXPECT_EQ(Focused(), "button_sound") << "the focus opens on the first switch";
    const std::set<std::string> settings = CheckArrowsReachAll("settings");
    EXPECT_TRUE(settings.contains("button_close_settings"));
    EXPECT_TRUE(settings.contains("button_sound"));
    Key(KeyCode::Escape);
    Settle();
    EXPECT_FALSE(IsOpen(M::kSettingsWindow));
    EXPECT_EQ(Focused(), M::kButtonSettings);

    // Offers over the menu: their buttons only.
    for (const char* offer : {M::kGiftWindow, M::kNotEnoughMoneyWindow}) {
        Brelk::UI::UIManager::ShowWindow(Window(offer));
        Settle();
        CheckArrowsReachAll(offer);
        Key(KeyCode::Escape);
        Settle();
        EXPECT_FALSE(IsOpen(offer)) << offer;
    }

    PressByKeys(M::kButtonCupShop);
    ASSERT_EQ(Screen(), M::kCupShopScreen);
    CheckArrowsReachAll("cup shop");
    Key(KeyCode::Escape);
    Settle();
    ASSERT_EQ(Screen(), L::kMenuScreen);

    PressByKeys(M::kButtonView);
    ASSERT_EQ(Screen(), M::kViewScreen);
    CheckArrowsReachAll("view");
    Key(KeyCode::Escape);
    Settle();
    ASSERT_EQ(Screen(), L::kMenuScreen);

    PressByKeys(M::kButtonStart);
    EXPECT_EQ(Screen(), L::kGameScreen);
}

TEST_F(CafeByKeys, AFocusedButtonUnderAWindowIsNotPressed) {
    namespace L = MainLayout;
    PressByKeys(L::kButtonMenu);
    ASSERT_EQ(Screen(), L::kMenuScreen);
    for (int i = 0; i < 40 && Focused() != M::kButtonCupShop; ++i) Key(KeyCode::Tab);
    ASSERT_EQ(Focused(), M::kButtonCupShop);
    // A window comes up over the focused button: the focus moves into it, and Return presses the
    // window's button, never the shop's behind it.
    Brelk::UI::UIManager::ShowWindow(Window(M::kGiftWindow));
    Settle();
    EXPECT_NE(Focused(), M::kButtonCupShop);
    const std::vector<engine::Button*> inWindow = Focus().Candidates();
    EXPECT_TRUE(std::none_of(inWindow.begin(), inWindow.end(),
                             [](const engine::Button* b) { return b->gameObject().Name() == M::kButtonCupShop; }));
    Key(KeyCode::Return);
    Settle();
    EXPECT_EQ(Screen(), L::kMenuScreen) << "the shop behind the window was not opened";
}

}  // namespace
}  // namespace key_focus_test
