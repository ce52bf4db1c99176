// Rules of the round controller a level relies on: what a full cup resets, when the lose window opens,
// a skipped cup, leaving for the menu, the stream's colours and the machine's lights; and which drink
// texture a two-drink layer draws on which side.
#include "TestLevel.h"

#include <array>

namespace round_rules_test {

using namespace gameplay_test;
using Layer = CoffeeController::CoffeeLayer;

namespace {

constexpr int kMilk = 1;
constexpr int kSyrup = 6;
constexpr float kDt = 1.0f / 128.0f;  // exact in binary: 1 s is exactly 128 frames
constexpr int kLevel = 3;             // past the tutorial's levels: every cup is an ordinary one

enum class Light { Default, Current, Complete };

// The test level with a machine body (slot 0 body, 3..1 the lights, 4 glass) and a stream material,
// so the lights and the stream colours can be read back.
struct RoundRules : ::testing::Test {
    engine::TraceCapture trace;
    TestLevel level{kLevel};
    engine::MeshRenderer* body = nullptr;
    std::shared_ptr<engine::Material> lightDefault = NewMaterial("default");
    std::shared_ptr<engine::Material> lightCurrent = NewMaterial("current");
    std::shared_ptr<engine::Material> lightComplete = NewMaterial("complete");
    std::shared_ptr<engine::Material> stream = NewMaterial("stream");

    void SetUp() override {
        body = AddRenderer(&level.machine->gameObject(), 5);
        level.machine->machine = body;
        level.machine->indicatorDefault = lightDefault;
        level.machine->indicatorCurrent = lightCurrent;
        level.machine->indicatorComplete = lightComplete;
        level.machine->pouring = level.engine.CreateObject("Pouring");
        level.machine->pouringMaterial = stream;
        level.engine.Step(0.0f);
    }

    // The lights of cups 1, 2 and 3 (slots 3, 2, 1).
    std::array<Light, 3> Lights() const {
        const auto slots = body->sharedMaterials();
        std::array<Light, 3> out{};
        for (int cup = 0; cup < 3; ++cup) {
            const auto& m = slots[static_cast<size_t>(3 - cup)];
            out[static_cast<size_t>(cup)] = m == lightCurrent ? Light::Current
                                            : m == lightComplete ? Light::Complete
                                            : m == lightDefault ? Light::Default
                                                                : static_cast<Light>(-1);
        }
        return out;
    }

    // Scores the current cup as a copy of its target (passed) or as plain coffee against a milk target (lost).
    void ScoreCup(bool _pass) {
        if (!_pass) {
            level.target->Clear();
            level.target->CreateCoffee({Layer(Ids({kMilk}), 0, 100)});
        }
        level.current->Clear();
        level.current->CreateCoffee(_pass ? level.target->CoffeeLayers()
                                          : std::vector<Layer>{Layer(Ids({GameManager::kCoffeeId}), 0, 100)});
        level.gm->CompleteCup();
    }

    void StepUntilPouring() {
        for (int i = 0; i < 1000 && !level.gm->isGame; ++i) level.engine.Step(kDt);
        ASSERT_TRUE(level.gm->isGame);
    }
};

// ---------------------------------------------------------------- a full cup

TEST_F(RoundRules, FullCupReleasesEveryHeldButton) {
    level.gm->SetIsTapMilk(true);
    level.gm->SetIsTapCoffee(true);
    level.gm->SetIsTapSyrup(true);
    for (int i = 0; i < 500 && level.gm->isGame; ++i) level.engine.Step(kDt);
    ASSERT_FALSE(level.gm->isGame) << "the cup never filled";
    EXPECT_FALSE(level.gm->IsTapMilk());
    EXPECT_FALSE(level.gm->IsTapCoffee());
    EXPECT_FALSE(level.gm->IsTapSyrup());
}

TEST_F(RoundRules, LoseWindowOpensOneSecondAfterTheScore) {
    ScoreCup(false);
    ASSERT_EQ(level.gm->completedLevelsData[0].percent, 0);
    EXPECT_EQ(CountWindowShows("LoseWindow"), 0) << "not at once";
    level.Steps(127, kDt);
    EXPECT_EQ(CountWindowShows("LoseWindow"), 0) << "not before 1 s";
    level.Steps(1, kDt);
    EXPECT_EQ(CountWindowShows("LoseWindow"), 1) << "at 1 s";
    level.Steps(256, kDt);
    EXPECT_EQ(CountWindowShows("LoseWindow"), 1) << "once";
    EXPECT_EQ(CountWindowShows("CompleteWindow"), 0);
    EXPECT_EQ(CountWindowShows("WinWindow"), 0);
}

// ---------------------------------------------------------------- skipping a lost cup

struct SkipCase {
    const char* name;
    int lostCup;
    bool wins;
};

struct SkipRules : RoundRules, ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipRules, SkipOnTheLastCupWinsTheLevel) {
    const SkipCase& c = GetParam();
    for (int cup = 0; cup < c.lostCup; ++cup) {
        ScoreCup(true);
        StepUntilPouring();
    }
    ASSERT_EQ(level.gm->indexCurrentSublevel, c.lostCup);
    ScoreCup(false);
    level.Steps(200, kDt);
    ASSERT_EQ(CountWindowShows("LoseWindow"), 1);

    level.gm->SkipCup();
    EXPECT_EQ(level.gm->completedLevelsData[static_cast<size_t>(c.lostCup)].percent, 100);
    EXPECT_EQ(level.gm->IndexCurrentLevel(), c.wins ? kLevel + 1 : kLevel);
    EXPECT_EQ(Brelk::Save::SaveManager::GetKey("CurrentLevel", 1), c.wins ? kLevel + 1 : kLevel);
    EXPECT_EQ(level.gm->indexCurrentSublevel, c.wins ? 0 : c.lostCup + 1);
    level.Steps(65, kDt);
    EXPECT_EQ(level.tray->cake->activeSelf(), !c.wins) << "the cake comes with a skipped cup that is not the last";
    level.Steps(128, kDt);
    EXPECT_EQ(CountWindowShows("WinWindow"), c.wins ? 1 : 0);
    level.Steps(300, kDt);
    EXPECT_EQ(level.gm->isGame, !c.wins) << "after a win no cup starts by itself";
}

INSTANTIATE_TEST_SUITE_P(Cups, SkipRules,
                         ::testing::Values(SkipCase{"first", 0, false}, SkipCase{"second", 1, false},
                                           SkipCase{"third", 2, true}),
                         [](const ::testing::TestParamInfo<SkipCase>& _info) { return std::string(_info.param.name); });

// ---------------------------------------------------------------- leaving for the menu

TEST_F(RoundRules, ClearLevelEmptiesBothCupsAndPutsOutTheLights) {
    ScoreCup(true);
    StepUntilPouring();
    ASSERT_EQ(level.gm->indexCurrentSublevel, 1);
    level.gm->SetIsTapCoffee(true);
    level.Steps(20, kDt);
    level.gm->SetIsTapCoffee(false);
    ASSERT_FALSE(level.current->CoffeeLayers().empty());
    ASSERT_FALSE(level.target->CoffeeLayers().empty());
    ASSERT_EQ(Lights(), (std::array{Light::Complete, Light::Current, Light::Default}));
    level.gm->SetIsTapCoffee(true);
    level.Steps(2, kDt);
    ASSERT_TRUE(level.machine->lastState);
    level.gm->isGame = false;  // as after the menu button: the pour step no longer drives the arrow

    level.gm->ClearLevel();
    EXPECT_EQ(level.gm->indexCurrentSublevel, 0);
    EXPECT_TRUE(level.current->CoffeeLayers().empty());
    EXPECT_TRUE(level.target->CoffeeLayers().empty());
    EXPECT_EQ(level.current->parentView->childCount(), 0);
    EXPECT_EQ(level.target->parentView->childCount(), 0);
    EXPECT_EQ(Lights(), (std::array{Light::Default, Light::Default, Light::Default}));
    EXPECT_FALSE(level.machine->lastState);
    level.Steps(64, kDt);
    EXPECT_EQ(level.holder->transform().localScale(), engine::Vec3(0)) << "the rack takes the cup view away";
}

// A drink button still held as the player leaves for the menu (a finger that stays down as the game
// screen goes): the cup left behind is not filled and scored in the menu, and no lose window follows
// into the next day, which starts from its first cup.
TEST_F(RoundRules, LeavingForTheMenuEndsThePourOfAHeldButton) {
    level.gm->SetIsTapCoffee(true);
    level.Steps(20, kDt);
    ASSERT_TRUE(level.gm->isGame);
    level.gm->ClearLevel();
    EXPECT_FALSE(level.gm->isGame);
    EXPECT_FALSE(level.gm->IsTapCoffee());
    level.Steps(4 * 128, kDt);
    EXPECT_TRUE(trace.Of("cup-scored").empty()) << "a cup scored in the menu";
    EXPECT_EQ(CountWindowShows("LoseWindow"), 0);
    EXPECT_FALSE(level.gm->isPlayingSound);

    level.gm->ClearCompletedLevelsData();
    level.gm->CreateDrink();
    EXPECT_EQ(level.gm->indexCurrentSublevel, 0);
    EXPECT_TRUE(level.current->CoffeeLayers().empty());
}

// ---------------------------------------------------------------- the machine's lights

TEST_F(RoundRules, LightsFollowTheCupsOfTheLevel) {
    const std::array<std::array<Light, 3>, 3> expected = {{
        {Light::Current, Light::Default, Light::Default},
        {Light::Complete, Light::Current, Light::Default},
        {Light::Complete, Light::Complete, Light::Current},
    }};
    for (int cup = 0; cup < 3; ++cup) {
        SCOPED_TRACE(testing::Message() << "cup " << cup);
        ASSERT_EQ(level.gm->indexCurrentSublevel, cup);
        EXPECT_EQ(Lights(), expected[static_cast<size_t>(cup)]);
        if (cup < 2) {
            ScoreCup(true);
            EXPECT_EQ(Lights(), expected[static_cast<size_t>(cup)]) << "unchanged until the next cup starts";
            StepUntilPouring();
        }
    }
}

// ---------------------------------------------------------------- the stream's colours

// The buttons held in one phase of a pour, and the drinks the stream then shows: `second` -1 is the
// main colour lightened.
struct HeldPhase {
    bool milk, coffee, syrup;
    int main;  // kMilk, kSyrup or 0 (coffee)
    int second;
};

struct StreamCase {
    const char* name;
    std::vector<HeldPhase> phases;
};

struct StreamColours : RoundRules, ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamColours, FollowTheHeldDrinks) {
    level.rack->SetMilkId(kMilk);
    level.rack->SetSyrupId(kSyrup);
    int index = 0;
    for (const HeldPhase& p : GetParam().phases) {
        SCOPED_TRACE(testing::Message() << "phase " << index++);
        level.gm->SetIsTapMilk(p.milk);
        level.gm->SetIsTapCoffee(p.coffee);
        level.gm->SetIsTapSyrup(p.syrup);
        level.Steps(3, kDt);
        ASSERT_TRUE(level.gm->isGame);
        const engine::Color main = level.gm->DrinkColor(p.main);
        const engine::Color second =
            p.second >= 0 ? level.gm->DrinkColor(p.second)
                          : engine::Color(main.r + 0.2f, main.g + 0.2f, main.b, main.a + 1.0f);
        const engine::Color c1 = stream->GetColor("_Color_1", engine::Color::Clear());
        const engine::Color c2 = stream->GetColor("_Color_2", engine::Color::Clear());
        EXPECT_EQ(c1, main);
        EXPECT_FLOAT_EQ(c2.r, second.r);
        EXPECT_FLOAT_EQ(c2.g, second.g);
        EXPECT_FLOAT_EQ(c2.b, second.b);
        EXPECT_FLOAT_EQ(c2.a, second.a);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pours, StreamColours,
    ::testing::Values(
        // Coffee is dark: its lightened colour is plainly inside the range.
        StreamCase{"CoffeeAloneIsLightened", {{false, true, false, 0, -1}}},
        StreamCase{"SyrupAloneIsLightened", {{false, false, true, kSyrup, -1}}},
        // Milk is nearly white: the lightened colour goes past 1, unclamped.
        StreamCase{"MilkAloneIsLightenedPastWhite", {{true, false, false, kMilk, -1}}},
        StreamCase{"TwoDrinksShowTheSecond", {{true, true, false, kMilk, 0}}},
        StreamCase{"AddingADrinkRecolours", {{false, true, false, 0, -1}, {false, true, true, 0, kSyrup}}},
        StreamCase{"ReleasingADrinkRecolours", {{true, false, true, kMilk, kSyrup}, {false, false, true, kSyrup, -1}}},
        StreamCase{"ThreeDrinksLeadWithTheMilk",
                   {{false, true, true, 0, kSyrup}, {true, true, true, kMilk, 0}}}),
    [](const ::testing::TestParamInfo<StreamCase>& _info) { return std::string(_info.param.name); });

// ---------------------------------------------------------------- two-drink layers

struct TextureCase {
    const char* name;
    int first, second;
};

struct TwoDrinkTextures : RoundRules, ::testing::WithParamInterface<TextureCase> {};

TEST_P(TwoDrinkTextures, FirstIdGoesToTheFirstTexture) {
    const TextureCase& c = GetParam();
    const auto firstTex = level.gm->layers[static_cast<size_t>(c.first)].drinkIcon;
    const auto secondTex = level.gm->layers[static_cast<size_t>(c.second)].drinkIcon;
    ASSERT_TRUE(firstTex && secondTex);
    ASSERT_NE(firstTex, secondTex);

    level.current->Clear();
    level.current->AddPercents(Ids({c.first, c.second}), 5);
    ASSERT_EQ(level.current->parentView->childCount(), 1);
    auto layer = level.current->parentView->GetChild(0)->GetComponent<engine::MeshRenderer>()->material();
    auto top = level.current->topPlane->GetComponent<engine::MeshRenderer>()->material();
    for (const auto& m : {layer, top}) {
        ASSERT_TRUE(m);
        EXPECT_EQ(m->GetTexture("_FirstTex"), firstTex) << m->name;
        EXPECT_EQ(m->GetTexture("_SecondTex"), secondTex) << m->name;
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoDrinkTextures,
                         ::testing::Values(TextureCase{"MilkSyrup", kMilk, kSyrup}, TextureCase{"SyrupMilk", kSyrup, kMilk},
                                           TextureCase{"CoffeeMilk", 0, kMilk}),
                         [](const ::testing::TestParamInfo<TextureCase>& _info) { return std::string(_info.param.name); });

}  // namespace

// ---------------------------------------------------------------- a new cup while the last one leaves

// The win window is up (1 s) before the won cup has left for the tray (1.5 s). A day started from it
// at once must not lose its cup to the old cup's removal: the new cup is made when the old has gone.
TEST_F(RoundRules, ANewCupAskedForWhileTheLastOneLeavesWaitsForIt) {
    for (int cup = 0; cup < 2; ++cup) {
        ScoreCup(true);
        StepUntilPouring();
    }
    ScoreCup(true);  // the third: the level is won and the cup leaves
    level.Steps(160, kDt);  // 1.25 s: the window is in view, the cup still on its way
    ASSERT_FALSE(level.gm->isGame);
    const size_t startsBefore = trace.Of("cup-start").size();
    level.gm->ClearCompletedLevelsData();
    level.gm->CreateDrink();
    EXPECT_FALSE(level.gm->isGame) << "not while the old cup is still leaving";
    EXPECT_EQ(trace.Of("cup-start").size(), startsBefore);

    level.Steps(100, kDt);  // past 1.5 s
    ASSERT_TRUE(level.gm->isGame) << "made once the old cup has gone";
    EXPECT_EQ(trace.Of("cup-start").size(), startsBefore + 1);
    EXPECT_GT(level.holder->transform().localScale().x, 0.0f) << "the new cup is not shrunk away";
    level.Steps(200, kDt);
    EXPECT_GT(level.holder->transform().localScale().x, 0.0f);
    EXPECT_TRUE(level.gm->isGame);
}

}  // namespace round_rules_test
