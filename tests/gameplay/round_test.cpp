// The round controller: accrual of held buttons into whole percents, scoring, the result icon, the
// send-off on the tray and a whole level played with the tap flags.
#include "TestLevel.h"

namespace round_test {

using namespace gameplay_test;
using Layer = CoffeeController::CoffeeLayer;

namespace {

// Drink ids index the controller's layers list, as PourTarget uses them. In the lists below, 0 is
// the coffee and -1 stands for an empty bottle position.
constexpr int kMilk = 1;
constexpr int kSyrup = 6;
constexpr float kDt = 1.0f / 128.0f;  // exact in binary: waits of 0.5 s take exactly 64 frames

// Layers are stacked from the bottom up, so the end of the last one is the fill level of the whole
// cup. An empty cup has no last layer and counts as 0.
int Fill(const CoffeeController* _cup) {
    return _cup->CoffeeLayers().empty() ? 0 : _cup->CoffeeLayers().back().endPercent;
}

// The trace is declared before the level, so it already records while the level is being built and
// outlives it. The zero-length first frame runs the start-up work without letting any pour time or
// delay elapse.
struct RoundTest : ::testing::Test {
    engine::TraceCapture trace;
    TestLevel level;
    void SetUp() override { level.engine.Step(0.0f); }
};

// Input grows by 100 percent a second, and a frame pours only when the total exceeds the last
// handed-over percent plus one. It then hands over everything up to the whole part: with 1 poured,
// 3.2 > 2 brings the cup to 3, while a total of exactly 2.0 waits for the next frame.
TEST_F(RoundTest, AccrualHandsOverWholePercentsOnlyBeyondTheLastOne) {
    struct Case {
        float dt;
        std::vector<int> fills;  // the cup after each frame
    } cases[] = {
        {0.016f, {1, 3, 4, 6}},  // 1.6 > 1, 3.2 > 2, 4.8 > 4, 6.4 > 5
        {0.005f, {0, 0, 1, 1, 2}},  // 0.5, 1.0 (not > 1), 1.5, 2.0, 2.5
    };
    for (const Case& c : cases) {
        // Both counters are reset along with the cup, because a release keeps them. Otherwise the
        // second case would start from 6.4 with 6 already handed over, and its first percent would
        // come a frame too early.
        level.current->Clear();
        level.gm->inputPercent = 0;
        level.gm->lastInputPercent = 0;
        level.gm->SetIsTapCoffee(true);
        for (size_t i = 0; i < c.fills.size(); ++i) {
            level.engine.Step(c.dt);
            EXPECT_EQ(Fill(level.current), c.fills[i]) << "dt " << c.dt << " frame " << i + 1;
        }
        level.gm->SetIsTapCoffee(false);
    }
}

TEST_F(RoundTest, ReleasingKeepsTheFractionForTheNextPress) {
    level.gm->SetIsTapCoffee(true);
    level.Steps(2, 0.016f);
    level.gm->SetIsTapCoffee(false);
    level.Steps(10, 0.016f);
    EXPECT_EQ(Fill(level.current), 3);
    // This check is what pins the kept fraction. The fill after the next press can't show it,
    // since 3.2 + 1.6 = 4.8 and 3.0 + 1.6 = 4.6 both give 4.
    EXPECT_NEAR(level.gm->inputPercent, 3.2f, 1e-4f);
    EXPECT_FALSE(level.gm->isPlayingSound);
    level.gm->SetIsTapMilk(true);
    level.engine.Step(0.016f);
    EXPECT_EQ(Fill(level.current), 4) << "4.8 > 4: one percent, of the milk now held";
    // The milk opens a second layer because its ids differ from those of the coffee below it.
    ASSERT_EQ(level.current->CoffeeLayers().size(), 2u);
    EXPECT_EQ(level.current->CoffeeLayers()[1].Ids(), IdList({level.rack->MilkId()}));
}

TEST_F(RoundTest, HeldButtonsStartTheStreamAndSoundOnce) {
    level.gm->SetIsTapMilk(true);
    level.gm->SetIsTapSyrup(true);
    level.Steps(5, 0.016f);
    // Two buttons held over five frames must leave a single record, so the sound belongs to the
    // start of pouring and not to a button or a frame.
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>({"Pouring"}));
    EXPECT_TRUE(level.machine->lastState);
    ASSERT_FALSE(level.current->CoffeeLayers().empty());
    EXPECT_EQ(level.current->CoffeeLayers()[0].Ids(), IdList({level.rack->MilkId(), level.rack->SyrupId()}));
    level.gm->SetIsTapMilk(false);
    level.gm->SetIsTapSyrup(false);
    // The flags only record what is held; the sound and the stream are checked after a frame has
    // acted on the release.
    level.engine.Step(0.016f);
    EXPECT_FALSE(level.gm->isPlayingSound);
    EXPECT_FALSE(level.machine->lastState);
}

TEST_F(RoundTest, ButtonWithoutBottlePoursNothing) {
    level.rack->SetMilkId(-1);
    level.gm->SetIsTapMilk(true);
    level.Steps(10, 0.016f);
    EXPECT_EQ(Fill(level.current), 0);
    // Time held without a bottle must not accumulate, or the stored percents would all pour at
    // once when a bottle arrives.
    EXPECT_FLOAT_EQ(level.gm->inputPercent, 0.0f);
    EXPECT_TRUE(SoundsPlayed().empty());
    EXPECT_FALSE(level.machine->lastState);
}

// The score depends on how the layers are split, not only on the drink at each height: "same milk
// twice" has the same milk up to 66 in both cups, yet gets 98. The last two cases fix the pass
// mark as inclusive, with 90 passing and 89 failing.
TEST_F(RoundTest, ScoreComparesEntriesIndexByIndex) {
    struct Case {
        const char* name;
        std::vector<Layer> target;
        std::vector<Layer> poured;
        int percent;
        const char* sound;
    };
    const std::vector<Case> cases = {
        {"equal", {Layer(Ids({kMilk}), 0, 50), Layer(Ids({0}), 50, 100)},
         {Layer(Ids({kMilk}), 0, 50), Layer(Ids({0}), 50, 100)}, 100, "Luck"},
        {"shifted by one", {Layer(Ids({kMilk}), 0, 50), Layer(Ids({0}), 50, 100)},
         {Layer(Ids({kMilk}), 0, 51), Layer(Ids({0}), 51, 100)}, 99, "Luck"},
        {"same milk twice", {Layer(Ids({kMilk}), 0, 33), Layer(Ids({kMilk}), 33, 66), Layer(Ids({0}), 66, 100)},
         {Layer(Ids({kMilk}), 0, 66), Layer(Ids({0}), 66, 100)}, 98, "Luck"},
        {"pass mark", {Layer(Ids({kMilk}), 0, 100)}, {Layer(Ids({kMilk}), 0, 90), Layer(Ids({kSyrup}), 90, 100)}, 90,
         "Luck"},
        {"below the mark", {Layer(Ids({kMilk}), 0, 100)}, {Layer(Ids({kMilk}), 0, 89), Layer(Ids({kSyrup}), 89, 100)},
         89, "Fail"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the sound and score checks below from seeing records
        // of earlier cases.
        engine::EventTrace::StartCapture();
        // CompleteCup stores the score at this index and then moves it on, for a failed cup too.
        // Without the reset, the second case would write to entry 1 while the checks read entry 0.
        level.gm->indexCurrentSublevel = 0;
        level.target->Clear();
        level.target->CreateCoffee(c.target);
        level.current->Clear();
        level.current->CreateCoffee(c.poured);
        level.gm->CompleteCup();
        EXPECT_EQ(level.gm->completedLevelsData[0].percent, c.percent) << c.name;
        EXPECT_EQ(SoundsPlayed(), std::vector<std::string>({c.sound})) << c.name;
        EXPECT_EQ(level.gm->indexCurrentSublevel, 1) << c.name;
        const auto scored = engine::EventTrace::RecordsOf("cup-scored");
        ASSERT_EQ(scored.size(), 1u) << c.name;
        EXPECT_EQ(scored[0]["percent"], c.percent);
    }
}

// Each list entry paints the pixel row of the same index. A row with two drinks alternates them in
// stripes about 25 pixels wide, starting with the first drink at the right edge.
TEST_F(RoundTest, ResultIconPaintsRowsInListOrderWithDiagonalStripes) {
    const std::vector<IdListPtr> values = {Ids({kMilk}), Ids({kMilk, kSyrup}), Ids({kMilk, kSyrup})};
    auto sprite = level.gm->CreateFinalIconDrink(values);
    ASSERT_TRUE(sprite && sprite->texture);
    const engine::Texture& tex = *sprite->texture;
    ASSERT_EQ(tex.width(), 100);
    ASSERT_EQ(tex.height(), 100);
    EXPECT_EQ(sprite->pivot, engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->width, 100.0f);

    // The expected colours pass through a texture as well, so they undergo the same conversion to
    // stored pixels as the icon and can be compared exactly.
    engine::Texture probe(2, 1);
    probe.SetPixel(0, 0, level.gm->DrinkColor(kMilk));
    probe.SetPixel(1, 0, level.gm->DrinkColor(kSyrup));
    const engine::Color milk = probe.GetPixel(0, 0);
    const engine::Color syrup = probe.GetPixel(1, 0);

    for (int x = 0; x < 100; ++x) EXPECT_EQ(tex.GetPixel(x, 0), milk) << x;
    // First two-drink row: x 74..99 first drink, 49..73 second, 24..48 first, 0..23 second.
    for (int x = 0; x < 100; ++x) {
        const bool first = (x >= 74) || (x >= 24 && x <= 48);
        EXPECT_EQ(tex.GetPixel(x, 1), first ? milk : syrup) << "row 1, x " << x;
    }
    // The next two-drink row moves the stripes by one pixel.
    EXPECT_EQ(tex.GetPixel(75, 2), milk);
    // The stripe borders at 74 and 49 in row 1 lie at 75 and 50 here, so x 74 changes to syrup and
    // x 49 to milk.
    EXPECT_EQ(tex.GetPixel(74, 2), syrup);
    EXPECT_EQ(tex.GetPixel(50, 2), syrup);
    EXPECT_EQ(tex.GetPixel(49, 2), milk);
    EXPECT_EQ(tex.GetPixel(10, 3).a, 0.0f) << "rows past the list stay unpainted";
}

// Icons are painted again into textures nobody holds any more: one still held (a result card shows
// it) is never painted over, and a repainted one keeps no row of the drink it showed before.
TEST_F(RoundTest, ResultIconsAreRepaintedOnlyWhenNobodyHoldsThem) {
    // The first icon has more rows than the later ones, so a repaint that failed to clear the
    // texture would leave rows 1 and 2 visible.
    const std::vector<IdListPtr> three = {Ids({kMilk}), Ids({kMilk, kSyrup}), Ids({kSyrup})};
    const std::vector<IdListPtr> one = {Ids({kSyrup})};
    auto held = level.gm->CreateFinalIconDrink(three);
    // This has to be a copy; a reference would follow any repaint and the comparison would always
    // succeed.
    const std::vector<std::uint8_t> heldPixels = held->texture->pixels();
    // A weak pointer can identify the texture later without counting as a holder, which would
    // itself prevent the reuse tested below.
    const std::weak_ptr<engine::Texture> heldTexture = held->texture;
    const std::uint64_t versionBefore = held->texture->version();

    auto second = level.gm->CreateFinalIconDrink(one);
    EXPECT_NE(second->texture, heldTexture.lock()) << "a held icon's texture is not reused";
    EXPECT_EQ(held->texture->pixels(), heldPixels) << "a held icon is not painted over";

    // The second icon stays alive, which leaves the first texture as the one to reuse. That lock()
    // still finds it shows that something besides the sprite keeps dropped textures.
    held.reset();
    auto third = level.gm->CreateFinalIconDrink(one);
    ASSERT_EQ(third->texture, heldTexture.lock()) << "a dropped icon's texture is painted again";
    EXPECT_GT(third->texture->version(), versionBefore) << "a repainted icon is uploaded again";
    EXPECT_EQ(third->texture->pixels(), second->texture->pixels()) << "the same drink, the same picture";
    EXPECT_EQ(third->texture->GetPixel(10, 1).a, 0.0f) << "rows of the earlier drink are cleared";
}

TEST_F(RoundTest, ClearCompletedLevelsDataLeavesThreeUnplayedEntries) {
    // Starting from one played entry shows that the call both restores the count of three and
    // wipes old scores. The -1 must stay distinct from 0, which is a real score for a lost cup.
    level.gm->completedLevelsData.assign(1, GameManager::TotalLevelData{nullptr, 95});
    level.gm->ClearCompletedLevelsData();
    ASSERT_EQ(level.gm->completedLevelsData.size(), 3u);
    for (const auto& d : level.gm->completedLevelsData) {
        EXPECT_EQ(d.percent, -1);
        EXPECT_EQ(d.icon, nullptr);
    }
}

// Holds the buttons that pour the target layer at the cup's fill level until the cup is full.
void PourTarget(TestLevel& _level) {
    GameManager& gm = *_level.gm;
    // The target draws its milks and syrups from the shelves: bring them into pouring position.
    const IdList& targetMilks = gm.MilkLevelIds();
    // The needs are gathered first and the bottles changed afterwards, so the whole scan sees one
    // unchanged rack.
    bool needMilk = false, needSyrup = false;
    for (const auto& l : _level.target->CoffeeLayers())
        for (int id : l.Ids()) {
            if (id != 0 && id != _level.rack->MilkId() && std::find(targetMilks.begin(), targetMilks.end(), id) != targetMilks.end())
                needMilk = true;
            // Syrups are recognised by their type in the layers list, milks above by being on the
            // milk shelf. A bottle already in position needs no change.
            if (id != 0 && id != _level.rack->SyrupId() && gm.layers[static_cast<size_t>(id)].typeDrink == GameManager::EnTypeDrink::SYRUP)
                needSyrup = true;
        }
    // Only slot 0 is taken, and only once before pouring, so this helper relies on the target's
    // missing bottle waiting there.
    if (needMilk) _level.rack->SelectMilk(0);
    if (needSyrup) _level.rack->SelectSyrup(0);
    // The limit of 1000 frames, about 7.8 s, turns a pour that gets stuck into a failure instead
    // of an endless loop.
    for (int frame = 0; frame < 1000 && gm.isGame; ++frame) {
        const int fill = Fill(_level.current);
        const IdList* ids = nullptr;
        // The range is half open: at a fill of 50, layers 0 to 50 and 50 to 100 give the second
        // one, so the drink changes exactly at the border.
        for (const auto& l : _level.target->CoffeeLayers())
            if (l.startPercent <= fill && fill < l.endPercent) ids = &l.Ids();
        ASSERT_NE(ids, nullptr);
        auto has = [&](int id) { return id != -1 && std::find(ids->begin(), ids->end(), id) != ids->end(); };
        gm.SetIsTapMilk(has(_level.rack->MilkId()));
        gm.SetIsTapCoffee(has(0));
        gm.SetIsTapSyrup(has(_level.rack->SyrupId()));
        // At 100 percent a second this frame adds about 0.78, so at most one whole percent is
        // poured before the buttons are chosen again and no layer border is jumped over.
        _level.engine.Step(kDt);
    }
    // A fatal assertion leaves only this helper, not the calling test, so callers still check the
    // score themselves.
    ASSERT_FALSE(gm.isGame) << "the cup never filled";
}

TEST_F(RoundTest, SendOffCarriesTheCupAwayAndStartsTheNextCup) {
    PourTarget(level);
    // Only a passed cup leaves by itself; a failed one would wait on the machine and make the
    // timing below meaningless.
    ASSERT_GE(level.gm->completedLevelsData[0].percent, level.gm->percentForComplete);
    EXPECT_EQ(CountWindowShows("CompleteWindow"), 1);
    EXPECT_TRUE(level.tray->trayObject->activeSelf()) << "the tray slides in at once";
    const size_t starts = engine::EventTrace::RecordsOf("cup-start").size();

    // One frame short of 1 s, so the pair of checks pins the exact frame: 127 + 1 = 128 frames of
    // 1/128 s.
    level.Steps(127, kDt);
    EXPECT_NE(level.holder->parent(), level.tray->trayObject.Get());
    level.Steps(1, kDt);
    EXPECT_EQ(level.holder->parent(), level.tray->trayObject.Get()) << "the cup rides on the tray after 1 s";
    EXPECT_FALSE(level.tray->cake->activeSelf()) << "no cake after a passed cup";

    // The total is now 191 frames; the next one makes 192, which is 1.5 s after the cup was
    // filled.
    level.Steps(63, kDt);
    EXPECT_EQ(engine::EventTrace::RecordsOf("cup-start").size(), starts);
    EXPECT_FALSE(level.gm->isGame);
    level.Steps(1, kDt);
    EXPECT_EQ(engine::EventTrace::RecordsOf("cup-start").size(), starts + 1) << "the next cup starts after 1.5 s";
    EXPECT_TRUE(level.gm->isGame);
    EXPECT_EQ(level.holder->parent(), nullptr);
    EXPECT_EQ(level.holder->transform().localScale(), engine::Vec3(0)) << "the rack grows it back from 0";
    EXPECT_TRUE(level.current->CoffeeLayers().empty());
    EXPECT_FALSE(level.tray->trayObject->activeSelf());
    EXPECT_EQ(level.gm->indexCurrentSublevel, 1);
}

// The second case asks for five cups, but the level must still end after three and log a message
// naming the setting.
struct LevelCase {
    const char* name;
    int countSublevels;
};

struct LevelPlay : ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelPlay, ThreeCupsWinTheLevelAndSaveTheNext) {
    engine::TraceCapture trace;
    engine::LogCapture log;
    TestLevel level(4, 77);
    level.gm->countSublevelsInLevel = GetParam().countSublevels;
    level.engine.Step(0.0f);
    // Between cups the frames run until the send-off has started the next one; then the index must
    // match the cup about to be poured.
    for (int cup = 0; cup < 3; ++cup) {
        while (!level.gm->isGame) level.engine.Step(kDt);
        EXPECT_EQ(level.gm->indexCurrentSublevel, cup);
        PourTarget(level);
        EXPECT_GE(level.gm->completedLevelsData[static_cast<size_t>(cup)].percent, 90);
    }
    EXPECT_EQ(CountWindowShows("CompleteWindow"), 2) << "the third cup goes to the win, not the complete window";
    EXPECT_EQ(Brelk::Save::SaveManager::GetKey("CurrentLevel", 1), 5);
    EXPECT_EQ(level.gm->IndexCurrentLevel(), 5);
    EXPECT_EQ(level.gm->indexCurrentSublevel, 0);
    const auto analytics = engine::EventTrace::RecordsOf("analytics");
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0]["event"], "ComleteLevel");
    // The event reports the level just finished, although the current level has already moved on
    // to 5.
    EXPECT_EQ(analytics[0]["params"]["Number"], "4");
    EXPECT_EQ(SoundsPlayed().back(), "Win");

    EXPECT_EQ(CountWindowShows("CompleteWindow"), 2);
    EXPECT_EQ(CountWindowShows("WinWindow"), 0);
    level.Steps(128, kDt);
    EXPECT_EQ(CountWindowShows("WinWindow"), 1) << "the win window one second later";
    // These 300 frames last about 2.3 s, longer than the 1.5 s after which a passed cup would
    // normally be followed by the next.
    level.Steps(300, kDt);
    EXPECT_FALSE(level.gm->isGame) << "no cup starts until the win window or the menu asks";
    const auto scored = engine::EventTrace::RecordsOf("cup-scored");
    ASSERT_EQ(scored.size(), 3u);
    // Cups are numbered from 0 in the trace, so the third is 2, and it is still recorded under
    // level 4.
    EXPECT_EQ(scored[2]["cup"], 2);
    EXPECT_EQ(scored[2]["level"], 4);
    if (GetParam().countSublevels > 3) {
        EXPECT_TRUE(log.Contains("countSublevelsInLevel"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cups, LevelPlay,
                         ::testing::Values(LevelCase{"three", 3}, LevelCase{"too_many_asked", 5}),
                         [](const ::testing::TestParamInfo<LevelCase>& _info) { return std::string(_info.param.name); });

// Pouring coffee into an all-milk target matches nowhere, which gives a certain score of 0.
TEST_F(RoundTest, LostCupWaitsForSkipOrMenu) {
    level.target->Clear();
    level.target->CreateCoffee({Layer(Ids({kMilk}), 0, 100)});
    level.gm->SetIsTapCoffee(true);
    for (int i = 0; i < 500 && level.gm->isGame; ++i) level.engine.Step(kDt);
    ASSERT_FALSE(level.gm->isGame);
    EXPECT_EQ(level.gm->completedLevelsData[0].percent, 0);
    EXPECT_EQ(SoundsPlayed().back(), "Fail");
    level.Steps(300, kDt);
    EXPECT_EQ(Fill(level.current), 100) << "the lost cup stays on the machine";
    EXPECT_FALSE(level.gm->isGame);

    // The skip overwrites the lost cup's entry with 100. The index had already moved on when the
    // cup was scored, so it must still be 1 at the end and not count the cup twice.
    level.gm->SkipCup();
    EXPECT_EQ(level.gm->completedLevelsData[0].percent, 100);
    level.Steps(65, kDt);
    EXPECT_TRUE(level.tray->cake->activeSelf()) << "a skipped cup leaves with the cake";
    level.Steps(200, kDt);
    EXPECT_TRUE(level.gm->isGame);
    EXPECT_EQ(level.gm->indexCurrentSublevel, 1);
}

}  // namespace

}  // namespace round_test
