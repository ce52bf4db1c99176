// Target generation over many seeds: layer counts, the one coffee layer, the jittered bounds, the kinds
// of two-drink layers, the drawn shelf ids; and the rack's stock for a level.
#include "TestLevel.h"

#include <algorithm>

using namespace gameplay_test;
using Type = GameManager::EnTypeDrink;

namespace {

// Each test gets its own level, and the zero-length frame in SetUp starts the round before a test
// calls CreateDrink itself. The tests then set the manager's public fields, seed the shared random
// generator and generate again. The target, the rack and the shelf lists they read always belong
// to the latest CreateDrink call.
struct TargetTest : ::testing::Test {
    TestLevel level;
    void SetUp() override { level.engine.Step(0.0f); }
    // A drink's id is its index in the manager's catalogue. There is no range check, so the id
    // must come from that same catalogue.
    Type KindOf(int _id) const { return level.gm->layers[static_cast<size_t>(_id)].typeDrink; }
    // The ids a target may draw from a shelf list: all but the last of two or more.
    static IdList Drawable(const IdList& _shelf) {
        // A shelf of none or one is returned whole, since dropping its last element would leave
        // nothing to draw. A shelf of {2, 3, 4} gives {2, 3}.
        if (_shelf.size() < 2) return _shelf;
        return IdList(_shelf.begin(), _shelf.end() - 1);
    }
};

TEST_F(TargetTest, GeneratedTargetsKeepTheirShapeOverManySeeds) {
    struct Case {
        int level;
        int minLayers, maxLayers;
        // This can differ from the configured range. With 4 to 4 layers asked for, levels 5 and 10
        // still give 2 or 3, and only level 11 gives 4.
        std::vector<int> counts;  // allowed layer counts
        size_t milks, syrups;    // rack stock
    } cases[] = {
        {1, 2, 3, {2, 3}, 2, 2}, {3, 2, 3, {2, 3}, 3, 2},  {4, 2, 3, {2, 3}, 3, 3},
        {5, 4, 4, {2, 3}, 4, 3}, {10, 4, 4, {2, 3}, 4, 4}, {11, 2, 3, {2, 3}, 4, 4},
        {11, 4, 4, {4}, 4, 4},
    };
    for (const Case& c : cases) {
        level.gm->minCountLayers = c.minLayers;
        level.gm->maxCountLayers = c.maxLayers;
        level.gm->SetIndexCurrentLevel(c.level);
        for (std::uint64_t seed = 1; seed <= 200; ++seed) {
            // Seeding right before each generation makes every target repeatable on its own, so
            // the level and seed in a failure message are enough to produce it again.
            engine::Random::Seed(seed);
            level.gm->CreateDrink();
            const auto& layers = level.target->CoffeeLayers();
            const std::string where = "level " + std::to_string(c.level) + " seed " + std::to_string(seed);
            // This stops the test instead of going on, because the count is used as a divisor
            // further down.
            ASSERT_NE(std::find(c.counts.begin(), c.counts.end(), static_cast<int>(layers.size())), c.counts.end())
                << where;
            const IdList& milkShelf = level.gm->MilkLevelIds();
            const IdList& syrupShelf = level.gm->SyrupLevelIds();
            // One drink of the stock stands in pouring position and is not in the shelf list,
            // hence the plus one. At level 1, two milks leave one on the shelf.
            EXPECT_EQ(milkShelf.size() + 1, c.milks) << where;
            EXPECT_EQ(syrupShelf.size() + 1, c.syrups) << where;
            for (int id : milkShelf) EXPECT_LT(level.rack->MilkId(), id) << "lowest kept milk pours first, " << where;
            EXPECT_EQ(level.rack->CoffeeId(), 0);

            const int count = static_cast<int>(layers.size());
            // `w` is the even width and `j` the jitter, both cut to whole percents. Three layers
            // give w = 33 and j = 6, so the first edge lies in 27 to 38 and the second in 60 to
            // 71. Two layers give 50 and 10, so the edge lies in 40 to 59. The upper end of the
            // jitter is exclusive.
            const int w = 100 / count;
            const int j = static_cast<int>(100.0f / static_cast<float>(count) * 0.2f);
            int coffeeLayers = 0;
            for (int i = 0; i < count; ++i) {
                const auto& l = layers[static_cast<size_t>(i)];
                const IdList& ids = l.Ids();
                // Each layer starts exactly where the one below ends, so the cup has no gap and no
                // overlap whatever the jitter was.
                EXPECT_EQ(l.startPercent, i == 0 ? 0 : layers[static_cast<size_t>(i - 1)].endPercent) << where;
                if (i + 1 < count) {
                    EXPECT_GE(l.endPercent, w * (i + 1) - j) << where;
                    EXPECT_LE(l.endPercent, w * (i + 1) + j - 1) << where;
                } else {
                    // The top layer has no jitter and takes up the rounding remainder: three
                    // widths of 33 make only 99.
                    EXPECT_EQ(l.endPercent, 100) << where;
                }
                ASSERT_TRUE(ids.size() == 1 || ids.size() == 2) << where;
                // A layer counts once whether the coffee is alone in it or mixed with a second
                // drink.
                if (std::find(ids.begin(), ids.end(), 0) != ids.end()) ++coffeeLayers;
                if (ids.size() == 2) {
                    EXPECT_NE(KindOf(ids[0]), KindOf(ids[1])) << "two drinks of different kinds, " << where;
                    // Two-drink layers are never neighbours: the layer below one must hold a
                    // single drink.
                    if (i > 0) {
                        EXPECT_EQ(layers[static_cast<size_t>(i - 1)].Ids().size(), 1u) << where;
                    }
                }
                for (int id : ids) {
                    // Coffee has no shelf list, so it is left out of the check. A milk in pouring
                    // position is not on its shelf either, so a target that used it would fail
                    // here.
                    if (id == 0) continue;
                    const IdList drawable = Drawable(KindOf(id) == Type::MILK ? milkShelf : syrupShelf);
                    EXPECT_NE(std::find(drawable.begin(), drawable.end(), id), drawable.end())
                        << "id " << id << " is not a drawable shelf drink, " << where;
                }
            }
            EXPECT_EQ(coffeeLayers, 1) << where;
        }
    }
}

TEST_F(TargetTest, TwoDrinkChanceDecidesTheLayerPattern) {
    for (int chance : {0, 100}) {
        level.gm->percentTwoColorsInLayer = chance;
        for (std::uint64_t seed = 1; seed <= 50; ++seed) {
            engine::Random::Seed(seed);
            level.gm->CreateDrink();
            const auto& layers = level.target->CoffeeLayers();
            for (size_t i = 0; i < layers.size(); ++i) {
                // Even at 100 percent the rule against neighbouring two-drink layers holds, so the
                // pattern from the bottom is 2, 1, 2 and so on. At 0 percent each layer has one
                // drink.
                const size_t expected = chance == 0 ? 1u : (i % 2 == 0 ? 2u : 1u);
                EXPECT_EQ(layers[i].Ids().size(), expected) << "chance " << chance << " layer " << i;
            }
        }
    }
}

TEST_F(TargetTest, SpecificDrinkWithEmptyListsLeavesBothButtonsWithoutDrink) {
    auto milks = Ids({});
    auto syrups = Ids({});
    // An empty list means that there is nothing to put in pouring position. The rack then reports
    // -1 for that kind, while the coffee keeps id 0.
    level.gm->CreateSpecificDrink({CoffeeController::CoffeeLayer(Ids({0}), 0, 100)}, milks, syrups);
    EXPECT_EQ(level.rack->MilkId(), -1);
    EXPECT_EQ(level.rack->SyrupId(), -1);
    EXPECT_EQ(level.rack->CoffeeId(), 0);
    EXPECT_TRUE(level.gm->MilkLevelIds().empty());
    // Comparing addresses shows that the manager shares the caller's list. Later changes to the
    // shelf are therefore visible to the caller, which the check on `someMilks` below relies on.
    EXPECT_EQ(&level.gm->MilkLevelIds(), milks.get()) << "the given lists themselves";
    ASSERT_EQ(level.target->CoffeeLayers().size(), 1u);
    EXPECT_EQ(level.rack->buttonMilk->GetComponent<engine::MeshRenderer>()->sharedMaterial(), level.rack->lockButtonsView);

    // An empty target is accepted here too. From {1, 2} the 1 moves to the rack and is taken out
    // of the caller's own list, leaving {2}.
    auto someMilks = Ids({1, 2});
    level.gm->CreateSpecificDrink({}, someMilks, Ids({10}));
    EXPECT_EQ(level.rack->MilkId(), 1);
    EXPECT_EQ(level.rack->SyrupId(), 10);
    EXPECT_EQ(*someMilks, IdList({2})) << "the first element goes to pouring position";
}

TEST_F(TargetTest, SmallCatalogueIsLoggedAndStillGivesPourableTargets) {
    struct Case {
        const char* name;
        std::vector<Type> kinds;  // after the coffee at 0
    } cases[] = {
        {"one milk, no syrup", {Type::MILK}},
        {"no milk or syrup", {}},
        {"one of each", {Type::MILK, Type::SYRUP}},
    };
    // This must be a copy, because the catalogue is rebuilt from it in each pass and a vector
    // cannot be assigned from a range of itself.
    const auto full = level.gm->layers;
    for (const Case& c : cases) {
        level.gm->layers.assign(full.begin(), full.begin() + 1);
        for (Type t : c.kinds) {
            // The new entry copies an existing drink and changes only the kind, so its other
            // fields stay filled in.
            GameManager::LayerView v = full[1];
            v.typeDrink = t;
            level.gm->layers.push_back(v);
        }
        // One capture spans all thirty seeds, so the check after the loop asks for at least one
        // line per catalogue and not one per target.
        engine::LogCapture log;
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            engine::Random::Seed(seed);
            level.gm->CreateDrink();
            for (const auto& l : level.target->CoffeeLayers()) {
                ASSERT_FALSE(l.Ids().empty()) << c.name;
                // The limit follows the shortened catalogue. With coffee alone its size is 1, so a
                // drink id left over from the full catalogue fails.
                for (int id : l.Ids()) EXPECT_LT(id, static_cast<int>(level.gm->layers.size())) << c.name;
            }
        }
        EXPECT_FALSE(log.Lines().empty()) << c.name;
    }
}

}  // namespace
