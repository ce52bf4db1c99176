// How many milks and syrups the rack offers at a level, and the rack a level starts with.
#include "TestLevel.h"

using namespace gameplay_test;

namespace {

struct CountCase {
    int level;
    int milks;
    int syrups;
};

struct RackCounts : ::testing::TestWithParam<CountCase> {};

TEST_P(RackCounts, GrowWithTheLevelUpToFourEach) {
    const CountCase& c = GetParam();
    EXPECT_EQ(GameManager::CountMilksForLevel(c.level), c.milks);
    EXPECT_EQ(GameManager::CountSyrupsForLevel(c.level), c.syrups);
}

INSTANTIATE_TEST_SUITE_P(Levels, RackCounts,
                         ::testing::Values(CountCase{0, 2, 2}, CountCase{1, 2, 2}, CountCase{2, 2, 2}, CountCase{3, 3, 2},
                                           CountCase{4, 3, 3}, CountCase{5, 4, 3}, CountCase{6, 4, 4},
                                           CountCase{7, 4, 4}, CountCase{40, 4, 4}),
                         [](const ::testing::TestParamInfo<CountCase>& _info) {
                             return "Level" + std::to_string(_info.param.level);
                         });

// The first cup of a saved level stocks the rack after the table: one bottle of each kind in
// pouring position, the others on the shelf.
struct RackAtLevel : ::testing::TestWithParam<CountCase> {};

TEST_P(RackAtLevel, FirstCupStocksTheShelvesAfterTheTable) {
    const CountCase& c = GetParam();
    TestLevel level(c.level, 5);
    level.engine.Step(0.0f);
    ASSERT_EQ(level.gm->IndexCurrentLevel(), c.level);
    EXPECT_NE(level.rack->MilkId(), -1);
    EXPECT_NE(level.rack->SyrupId(), -1);
    EXPECT_EQ(level.gm->MilkLevelIds().size(), static_cast<size_t>(c.milks - 1));
    EXPECT_EQ(level.gm->SyrupLevelIds().size(), static_cast<size_t>(c.syrups - 1));
    for (size_t i = 0; i < level.rack->milks.size(); ++i) {
        EXPECT_EQ(level.rack->milks[i]->gameObject().activeSelf(), static_cast<int>(i) < c.milks) << "milk " << i;
        EXPECT_EQ(level.rack->syrups[i]->gameObject().activeSelf(), static_cast<int>(i) < c.syrups) << "syrup " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RackAtLevel,
                         ::testing::Values(CountCase{5, 4, 3}, CountCase{6, 4, 4}),
                         [](const ::testing::TestParamInfo<CountCase>& _info) {
                             return "Level" + std::to_string(_info.param.level);
                         });

}  // namespace
