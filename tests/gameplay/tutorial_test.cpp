// The tutorial: the lessons of days 1 and 2, the hands over the elements to press next (their
// pictures, their bobbing, shown and hidden with the held buttons), and the round controller's pour
// rules on a tutorial cup.
#include "TestLevel.h"

#include "gameplay/HandMove.h"
#include "gameplay/TutorialHandAnimation.h"
#include "scene/MainTutorial.h"
#include "screens/GameScreen.h"

#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <optional>

namespace tutorial_test {

using namespace gameplay_test;
using engine::Vec2;

namespace {

// Both values are powers of two, so their product and its sums are exact in floating point. Twelve
// frames give 48 and not 47.99, which lets the tests compare whole percents exactly.
constexpr float kDt = 1.0f / 16.0f;       // with the speed below, exactly 4 percent a frame
constexpr float kBottlingSpeed = 64.0f;

// Layers are stacked from the bottom, so the end of the last one is the height of the drink. The
// empty cup is handled first because back() on an empty vector is undefined.
int Fill(const CoffeeController* _cup) {
    return _cup->CoffeeLayers().empty() ? 0 : _cup->CoffeeLayers().back().endPercent;
}

// A level with the tutorial of the scene: the game screen's drink and shelf button elements at
// distinct places, the hands and the manager from the scene's builder.
struct TutorialLevel {
    // The engine inside this level owns the objects that the raw pointers below refer to. They are
    // valid only as long as this struct lives, and nothing here deletes them.
    TestLevel level;
    GameScreen* screen = nullptr;
    engine::GameObject* milk = nullptr;
    engine::GameObject* coffee = nullptr;
    engine::GameObject* syrup = nullptr;
    // The index is the shelf slot, the same number that SelectMilk takes.
    std::vector<engine::GameObject*> shelfMilk, shelfSyrup;
    scenes::TutorialParts parts;

    // Builds the screen elements, then the game screen that refers to their buttons, then the
    // tutorial that needs both. The zero-length frame comes last, so the first cup starts with the
    // hands, the tutorial switch and the pouring speed in place.
    explicit TutorialLevel(int _day, bool _enable = true) : level(_day, 1, true) {
        engine::Engine& e = level.engine;
        engine::GameObject* screenObject = engine::CreateUIObject(e, "screen_game", nullptr);
        auto element = [&](const std::string& _name, Vec2 _at) {
            engine::GameObject* go = engine::CreateUIObject(e, _name, screenObject);
            // The tests tell which element a hand points at by comparing positions alone, so no
            // two elements may share one.
            go->GetComponent<engine::RectTransform>()->SetAnchoredPosition(_at);
            return go;
        };
        milk = element("ui_button_milk", {-300, -600});
        coffee = element("ui_button_coffee", {0, -600});
        syrup = element("ui_button_syrup", {300, -600});
        std::vector<engine::Ref<engine::Button>> milkButtons, syrupButtons;
        for (int k = 0; k < 3; ++k) {
            // The slots stand at x = -300, 0 and 300. The milks at height 500 and the syrups at
            // 250 keep the two rows apart.
            shelfMilk.push_back(element("shelf_milk_" + std::to_string(k), {-300.0f + 300.0f * k, 500}));
            shelfSyrup.push_back(element("shelf_syrup_" + std::to_string(k), {-300.0f + 300.0f * k, 250}));
            milkButtons.push_back(shelfMilk.back()->AddComponent<engine::Button>());
            syrupButtons.push_back(shelfSyrup.back()->AddComponent<engine::Button>());
        }
        screen = screenObject->AddComponentWith<GameScreen>([&](GameScreen& _g) {
            _g.bottleManager = level.rack;
            _g.buttonsSelectMilk = milkButtons;
            _g.buttonsSelectSyrup = syrupButtons;
        });
        parts = scenes::BuildTutorial(e, screenObject, screen, milk, coffee, syrup, level.rack);
        // The manager exists only once the builder has run, and the switch has to be set before
        // the frame below starts the cup.
        parts.tutorial->enableTutorial = _enable;
        level.gm->gameScreen = screenObject;
        level.gm->bottlingSpeed = kBottlingSpeed;
        level.engine.Step(0.0f);
    }

    // Starts cup `_cup` of the saved day, as the round controller does after the previous one.
    void StartCup(int _cup) {
        // The index is set first because CreateDrink chooses the lesson by it. Cups count from 0
        // and the day stays as constructed.
        level.gm->indexCurrentSublevel = _cup;
        level.gm->CreateDrink();
        Step();
    }
    void Step(int _frames = 1) { level.Steps(_frames, kDt); }

    // Sets all three buttons at once, so a button passed as false is released. The change takes
    // effect on pouring in the next frame.
    void Hold(bool _milk, bool _coffee, bool _syrup) {
        level.gm->SetIsTapMilk(_milk);
        level.gm->SetIsTapCoffee(_coffee);
        level.gm->SetIsTapSyrup(_syrup);
    }
    // Holds the buttons until only `_layersLeft` layers remain, then lets go for a frame.
    void PourDownTo(size_t _layersLeft, bool _milk, bool _coffee, bool _syrup) {
        Hold(_milk, _coffee, _syrup);
        // A full cup takes 25 frames at 4 percent each, so the limit of 100 is reached only when
        // the held buttons pour nothing. It keeps such a test from running forever.
        for (int i = 0; i < 100 && level.gm->RemainingLayers().size() > _layersLeft; ++i) Step();
        Hold(false, false, false);
        // The hands follow the held buttons when a frame runs, so this frame brings them back
        // before a test looks at them.
        Step();
        // A failed ASSERT leaves only this helper. The calling test goes on, so its later checks
        // may fail as well.
        ASSERT_EQ(level.gm->RemainingLayers().size(), _layersLeft);
    }

    // Gives the indices of the hands switched on, in ascending order: {0, 1} when both are shown
    // and an empty list when neither is.
    std::vector<int> ShownHands() const {
        std::vector<int> out;
        for (size_t i = 0; i < parts.hands.size(); ++i)
            if (parts.hands[i]->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    static Vec2 At(engine::GameObject* _go) { return _go->GetComponent<engine::RectTransform>()->anchoredPosition(); }
    Vec2 HandAt(int _i) const { return At(parts.hands[static_cast<size_t>(_i)]); }
    std::shared_ptr<engine::Sprite> Picture(int _i) const {
        return parts.hands[static_cast<size_t>(_i)]->GetComponentInChildren<engine::Image>(true)->sprite;
    }
    const TutorialHandAnimation* Animation(int _i) const {
        return parts.hands[static_cast<size_t>(_i)]->GetComponent<TutorialHandAnimation>();
    }
};

// ---------------------------------------------------------------- the lessons

struct LessonCase {
    int day;
    // Counted from 0 within the day, so the third cup is 2.
    int cup;
    bool tutorial;
    // The target, bottom first: ids over [start, end); empty for a generated one.
    std::vector<std::tuple<IdList, int, int>> layers;
    // Here -1 stands for no drink. Rows with a generated target carry 0 as a filler, since this
    // field and the two shelf lists are compared only when `layers` is given.
    int milkId;  // in pouring position
    int syrupId;
    IdList milkShelf;
    IdList syrupShelf;
    // For a generated target: how many drinks wait on each shelf.
    size_t milksOnShelf = 0;
    size_t syrupsOnShelf = 0;
};

std::ostream& operator<<(std::ostream& _os, const LessonCase& _c) { return _os << "day " << _c.day << " cup " << _c.cup; }

struct LessonTable : ::testing::TestWithParam<LessonCase> {};

TEST_P(LessonTable, CupGetsItsLessonAndRack) {
    const LessonCase& c = GetParam();
    TutorialLevel t(c.day);
    if (c.cup > 0) t.StartCup(c.cup);
    GameManager& gm = *t.level.gm;
    EXPECT_EQ(gm.IsTutorialCup(), c.tutorial);
    if (!c.layers.empty()) {
        const auto& target = t.level.target->CoffeeLayers();
        ASSERT_EQ(target.size(), c.layers.size());
        for (size_t i = 0; i < target.size(); ++i) {
            const auto& [ids, start, end] = c.layers[i];
            EXPECT_EQ(target[i].Ids(), ids) << "layer " << i;
            EXPECT_EQ(target[i].startPercent, start) << "layer " << i;
            EXPECT_EQ(target[i].endPercent, end) << "layer " << i;
        }
        EXPECT_EQ(t.level.rack->MilkId(), c.milkId);
        EXPECT_EQ(t.level.rack->CoffeeId(), TutorialManager::kLessonCoffee);
        EXPECT_EQ(t.level.rack->SyrupId(), c.syrupId);
        EXPECT_EQ(gm.MilkLevelIds(), c.milkShelf);
        EXPECT_EQ(gm.SyrupLevelIds(), c.syrupShelf);
        // A tutorial cup keeps the target's layers to pour.
        ASSERT_EQ(gm.RemainingLayers().size(), target.size());
    } else {
        EXPECT_FALSE(t.level.target->CoffeeLayers().empty());
        EXPECT_EQ(gm.MilkLevelIds().size(), c.milksOnShelf);
        EXPECT_EQ(gm.SyrupLevelIds().size(), c.syrupsOnShelf);
    }
    if (!c.tutorial) {
        t.Step();
        EXPECT_TRUE(t.ShownHands().empty()) << "no lesson, no hand (not even one left up by the cup before)";
    }
}

// Taken from the tutorial manager, so the table follows if a lesson drink gets another id.
constexpr int C0 = TutorialManager::kLessonCoffee;
constexpr int M1 = TutorialManager::kLessonMilk;
constexpr int M2 = TutorialManager::kLessonSecondMilk;
constexpr int S = TutorialManager::kLessonSyrup;

INSTANTIATE_TEST_SUITE_P(
    Days, LessonTable,
    ::testing::Values(LessonCase{1, 0, true, {{{C0}, 0, 100}}, -1, -1, {}, {}},
                      LessonCase{1, 1, true, {{{C0}, 0, 50}, {{M1}, 50, 100}}, M1, -1, {}, {}},
                      LessonCase{1, 2, true, {{{C0}, 0, 33}, {{M1}, 33, 66}, {{S}, 66, 100}}, M1, S, {}, {}},
                      LessonCase{2, 0, true, {{{C0}, 0, 33}, {{M1}, 33, 66}, {{M2}, 66, 100}}, M1, -1, {M2}, {}},
                      LessonCase{2, 1, true, {{{C0}, 0, 50}, {{M1, S}, 50, 100}}, M1, S, {}, {}},
                      // two milks and two syrups: one of each on the shelf
                      LessonCase{2, 2, true, {}, 0, 0, {}, {}, 1, 1},
                      // day 3's own stock: three milks, two syrups
                      LessonCase{3, 0, false, {}, 0, 0, {}, {}, 2, 1},
                      // past day 1's lessons, after the first one pointed its hand: two milks, two syrups
                      LessonCase{1, 3, false, {}, 0, 0, {}, {}, 1, 1}));

TEST(TutorialLessons, OtherDaysBuildNothing) {
    TutorialLevel t(3);
    // Copies, not references: a lesson built by mistake would change the originals, and the
    // comparison would then find nothing.
    const auto before = t.level.target->CoffeeLayers();
    const IdList shelf = t.level.gm->MilkLevelIds();
    EXPECT_FALSE(t.parts.tutorial->CheckTutorialCup(3, 0));
    EXPECT_FALSE(t.parts.tutorial->CheckTutorialCup(1, 3)) << "a day has no fourth lesson";
    // Equal sizes are required before the loop uses the same index in both lists.
    ASSERT_EQ(t.level.target->CoffeeLayers().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(t.level.target->CoffeeLayers()[i].Ids(), before[i].Ids());
    EXPECT_EQ(t.level.gm->MilkLevelIds(), shelf);
    EXPECT_TRUE(t.ShownHands().empty());
}

TEST(TutorialLessons, SwitchedOffDayOneGetsARandomDrink) {
    TutorialLevel t(1, false);
    t.StartCup(0);  // built again now that the switch is off
    EXPECT_FALSE(t.parts.tutorial->CheckTutorialCup(1, 0));
    EXPECT_FALSE(t.level.gm->IsTutorialCup());
    // The first lesson is a single layer of coffee, so two layers or more show that it was not
    // built.
    EXPECT_GE(t.level.target->CoffeeLayers().size(), 2u);
    EXPECT_EQ(t.level.gm->MilkLevelIds().size(), 1u) << "two milks: one pours, one on the shelf";
    EXPECT_EQ(t.level.gm->SyrupLevelIds().size(), 1u);
    t.Step(3);
    EXPECT_TRUE(t.ShownHands().empty());
}

// ---------------------------------------------------------------- the hands

TEST(TutorialHands, DayOneFirstCupPointsOneHandAtTheCoffee) {
    TutorialLevel t(1);
    // The zero-length frame of the constructor is enough to show the hand; no time has to pass.
    EXPECT_EQ(t.ShownHands(), std::vector<int>({0}));
    EXPECT_EQ(t.HandAt(0), TutorialLevel::At(t.coffee));
    // No milk or syrup on the rack: their machine buttons wear the locked material.
    EXPECT_EQ(t.level.rack->buttonMilk->GetComponent<engine::MeshRenderer>()->sharedMaterial(), t.level.rack->lockButtonsView);
    EXPECT_EQ(t.level.rack->buttonSyrup->GetComponent<engine::MeshRenderer>()->sharedMaterial(), t.level.rack->lockButtonsView);
}

TEST(TutorialHands, SecondMilkIsPointedOnTheShelfThenOnTheMilkButton) {
    TutorialLevel t(2);
    // Pours the coffee, the lowest of three layers. The milk on top of it is already in pouring
    // position, so the hand goes to the machine button.
    t.PourDownTo(2, false, true, false);
    EXPECT_EQ(t.HandAt(0), TutorialLevel::At(t.milk));
    // The next layer needs the second milk, which is not in pouring position yet, so the hand has
    // to point at its shelf slot.
    t.PourDownTo(1, true, false, false);
    EXPECT_EQ(t.ShownHands(), std::vector<int>({0}));
    EXPECT_EQ(t.HandAt(0), TutorialLevel::At(t.shelfMilk[0])) << "milk 2 waits on shelf slot 0";

    // No frame runs between the swap and the checks, so the hand must move during the call itself.
    t.level.rack->SelectMilk(0);
    EXPECT_EQ(t.level.rack->MilkId(), M2);
    EXPECT_EQ(t.HandAt(0), TutorialLevel::At(t.milk));
}

TEST(TutorialHands, BlendLayerNeedsBothButtons) {
    TutorialLevel t(2);
    t.StartCup(1);
    t.PourDownTo(1, false, true, false);
    // The remaining layer holds milk and syrup together, so each of the two buttons gets a hand.
    EXPECT_EQ(t.ShownHands(), std::vector<int>({0, 1}));
    EXPECT_EQ(t.HandAt(0), TutorialLevel::At(t.milk));
    EXPECT_EQ(t.HandAt(1), TutorialLevel::At(t.syrup));

    for (auto [milk, syrup] : {std::pair{true, false}, std::pair{false, true}}) {
        t.Hold(milk, false, syrup);
        // Five frames would add 20 percent if one drink alone were accepted, so the unchanged 50
        // is a clear result.
        t.Step(5);
        EXPECT_EQ(Fill(t.level.current), 50) << (milk ? "milk" : "syrup") << " alone pours nothing";
        // Both buttons are let go between the two attempts, so the milk of the first is not still
        // held when the syrup is tried.
        t.Hold(false, false, false);
        t.Step();
    }
    t.Hold(true, false, true);
    t.Step(2);
    // Two frames of 4 percent on top of 50. Holding two buttons does not double the speed, which
    // would give 66.
    EXPECT_EQ(Fill(t.level.current), 58);
    EXPECT_EQ(t.level.current->CoffeeLayers().back().Ids(), IdList({M1, S}));
}

TEST(TutorialHands, HoldingHidesThemAndReleasingRestartsThePictures) {
    TutorialLevel t(1);
    EXPECT_EQ(t.Picture(0), t.Animation(0)->icon0);
    t.Step(10);  // 0.5625 s after it was shown
    EXPECT_EQ(t.Picture(0), t.Animation(0)->icon1);

    t.Hold(false, true, false);
    // A single frame with a button held is enough to hide the hand.
    t.Step();
    EXPECT_TRUE(t.ShownHands().empty());
    t.Hold(false, false, false);
    t.Step();
    EXPECT_EQ(t.ShownHands(), std::vector<int>({0}));
    EXPECT_EQ(t.Picture(0), t.Animation(0)->icon0) << "restarted, where the old loop would show icon1";
    // Seven frames are 0.4375 seconds, just short of the half second at which the picture changes.
    t.Step(7);
    EXPECT_EQ(t.Picture(0), t.Animation(0)->icon0);
    t.Step();  // 0.5 s after the restart
    EXPECT_EQ(t.Picture(0), t.Animation(0)->icon1);
    // Eight frames are another half second, which completes the loop.
    t.Step(8);
    EXPECT_EQ(t.Picture(0), t.Animation(0)->icon0) << "and round again";
}

// A hand alone, as the menu's pointing hand is: it flips from its creation on, and a restart puts
// the flip on the new phase alone (a restart a quarter of a loop in would show the old loop's
// pictures between the new ones).
TEST(TutorialHands, AHandFlipsFromItsCreationAndARestartTakesOverThePhase) {
    engine::Engine e;
    // Both sprites may share one small texture because the test compares the sprite pointers and
    // never looks at pixels.
    auto texture = std::make_shared<engine::Texture>(2, 2, engine::Color::White());
    const auto up = engine::Sprite::Create(texture, "up");
    const auto pressed = engine::Sprite::Create(texture, "pressed");
    engine::GameObject* go = engine::CreateUIObject(e, "hand", nullptr);
    engine::Image* image = go->AddComponent<engine::Image>();
    auto* hand = go->AddComponentWith<TutorialHandAnimation>([&](TutorialHandAnimation& _a) {
        _a.icon0 = up;
        _a.icon1 = pressed;
        _a.interval = 0.5f;
    });
    constexpr float kStep = 0.05f;  // ten frames a picture
    // The picture `_frames` frames into a loop started at frame 0, read mid-picture.
    auto expected = [&](int _frames) { return (_frames / 10) % 2 == 0 ? up : pressed; };
    // Twenty-five frames are one and a quarter loops, so the restart falls in the middle of a
    // picture. At the end of a whole loop the old and the new phase would look the same.
    for (int f = 1; f <= 25; ++f) {
        e.Step(kStep);
        // Pictures change at multiples of ten, so the seventh frame is well away from a change and
        // small rounding errors in the summed time cannot matter.
        if (f % 10 == 7) {
            EXPECT_EQ(image->sprite, expected(f)) << "frame " << f << " after its creation";
        }
    }
    hand->RestartAnimation();
    EXPECT_EQ(image->sprite, up) << "the first picture at once";
    // Flips of the old loop would fall on frames 5, 15 and 25 of this count. At frame 7 a
    // surviving old loop would already show the second picture.
    for (int f = 1; f <= 40; ++f) {
        e.Step(kStep);
        if (f % 10 == 7) {
            EXPECT_EQ(image->sprite, expected(f)) << "frame " << f << " after the restart";
        }
    }
}

TEST(TutorialHands, HandMoveBobsBetweenItsHeights) {
    engine::Engine e;
    engine::GameObject* go = engine::CreateUIObject(e, "hand", nullptr);
    go->AddComponent<HandMove>();  // 0.3 s strokes between 0 and 10
    auto y = [go] { return go->GetComponent<engine::RectTransform>()->anchoredPosition().y; };
    e.Step(0.05f);  // the loop starts
    float last = y();
    // Six frames of 0.05 seconds make exactly one stroke of 0.3 seconds. Each frame must be
    // strictly higher than the last, so a hand that jumps to the top and waits there fails.
    for (int i = 0; i < 6; ++i) {
        e.Step(0.05f);
        EXPECT_GT(y(), last) << "rising, frame " << i;
        last = y();
    }
    // Summing steps of 0.05 is not exact in floating point, hence the small tolerance at both ends
    // of the stroke.
    EXPECT_NEAR(y(), 10.0f, 1e-3f);
    for (int i = 0; i < 6; ++i) {
        e.Step(0.05f);
        EXPECT_LT(y(), last) << "falling, frame " << i;
        last = y();
    }
    EXPECT_NEAR(y(), 0.0f, 1e-3f);
    e.Step(0.05f);
    EXPECT_GT(y(), 0.0f) << "the loop starts over";
}

// A hidden hand does not bob (its loop would move an element nobody sees, every frame); shown
// again, it bobs on from where it stopped.
TEST(TutorialHands, AHiddenHandsLoopWaitsUntilItIsShownAgain) {
    engine::Engine e;
    engine::GameObject* go = engine::CreateUIObject(e, "hand", nullptr);
    auto* move = go->AddComponent<HandMove>();
    auto y = [go] { return go->GetComponent<engine::RectTransform>()->anchoredPosition().y; };
    e.Step(0.05f);
    e.Step(0.05f);
    e.Step(0.05f);
    const float shown = y();
    ASSERT_GT(shown, 0.0f);
    go->SetActive(false);
    for (int i = 0; i < 20; ++i) e.Step(0.05f);
    EXPECT_FALSE(move->sequence.IsPlaying());
    EXPECT_EQ(y(), shown);
    go->SetActive(true);
    EXPECT_TRUE(move->sequence.IsPlaying());
    e.Step(0.05f);
    EXPECT_GT(y(), shown) << "still rising";
}

// ---------------------------------------------------------------- pouring a tutorial cup

TEST(TutorialPour, TheLayerToPourShrinksAsItIsPoured) {
    TutorialLevel t(1);
    t.Hold(false, true, false);
    // Three frames pour 12 percent. The layer's start moves up to 12 while its end stays at 100,
    // so what is left in the list is always the part still to pour.
    t.Step(3);
    ASSERT_EQ(t.level.gm->RemainingLayers().size(), 1u);
    EXPECT_EQ(t.level.gm->RemainingLayers().front().startPercent, 12);
    EXPECT_EQ(t.level.gm->RemainingLayers().front().endPercent, 100);
    EXPECT_EQ(Fill(t.level.current), 12);
}

TEST(TutorialPour, AWrongDrinkIsDiscarded) {
    TutorialLevel t(1);
    t.StartCup(1);  // coffee, then milk
    t.Hold(true, false, false);
    // Three frames of the right drink would have given 12 percent.
    t.Step(3);
    EXPECT_EQ(Fill(t.level.current), 0);
    // The discarded input must not be saved up either, or it would all flow in as soon as the
    // right button is pressed.
    EXPECT_FLOAT_EQ(t.level.gm->inputPercent, 0.0f);
    ASSERT_EQ(t.level.gm->RemainingLayers().size(), 2u);
    EXPECT_EQ(t.level.gm->RemainingLayers().front().startPercent, 0);
}

TEST(TutorialPour, AFrameBeyondTheLayerPoursOnlyWhatIsLeftAndRemovesIt) {
    TutorialLevel t(1);
    t.StartCup(1);
    t.Hold(false, true, false);
    // Twelve frames give 48, which leaves 2 percent of the coffee layer and makes the next frame
    // of 4 too large for it.
    t.Step(12);
    ASSERT_EQ(Fill(t.level.current), 48);
    t.Step();  // 4 more percents, 2 left in the layer
    EXPECT_EQ(Fill(t.level.current), 50);
    EXPECT_EQ(t.level.gm->lastInputPercent, 50);
    // The finished layer leaves the list, so the milk layer moves to the front with its own start
    // of 50.
    ASSERT_EQ(t.level.gm->RemainingLayers().size(), 1u);
    EXPECT_EQ(t.level.gm->RemainingLayers().front().Ids(), IdList({M1}));
    EXPECT_EQ(t.level.gm->RemainingLayers().front().startPercent, 50);

    // The coffee button is still held from before. These frames show that neither they nor the 2
    // percent cut off above reach the milk layer.
    t.Step(2);
    EXPECT_EQ(Fill(t.level.current), 50) << "coffee is the wrong drink now";
    t.Hold(true, false, false);
    t.Step();
    // Exactly one frame's worth on top of 50, so nothing was carried over from the coffee: neither
    // the cut-off rest nor the two discarded frames.
    EXPECT_EQ(Fill(t.level.current), 54);
    EXPECT_EQ(t.level.current->CoffeeLayers().back().Ids(), IdList({M1}));
}

}  // namespace

}  // namespace tutorial_test
