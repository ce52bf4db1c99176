// A room improvement line: the loaded level and its notifications, the bought steps' objects, the
// purchase of the next step, its save and the end of the line.
#include "progression/improvements/SpawnerImprovementObjects.h"

#include "framework/save/SaveManager.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

// A line of three steps: step 1 has neither object nor effect. The notifications are recorded from
// before the load, the way the menu subscribes.
struct Line {
    engine::Engine engine;
    SpawnerImprovementObjects* line = nullptr;
    std::vector<engine::GameObject*> pieces;  // nullptr for the step without one
    engine::ParticleSystem* effect = nullptr;  // step 2's
    // Each report as (level, number of steps), in call order, so a test checks how often the line
    // reported as well as what.
    std::vector<std::pair<int, int>> levels;
    std::vector<int> costs;

    // Nullopt leaves the key unwritten, as on a first start. The store is installed and the shared
    // save state reset before the key is set, so nothing left by an earlier test reaches the load.
    explicit Line(std::optional<int> _saved) {
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        if (_saved) Brelk::Save::SaveManager::SetKey("ImproveStikers", *_saved);
        engine::GameObject* root = engine.CreateObject("stikers");
        pieces = {engine.CreateObject("sticker_0", root), nullptr, engine.CreateObject("sticker_2", root)};
        effect = engine.CreateObject("sparkles", root)->AddComponent<engine::ParticleSystem>();
        // The key is saved with "Improve" in front, hence "ImproveStikers" above. Each entry of
        // objects is a step's object, its effect and its cost.
        line = root->AddComponentWith<SpawnerImprovementObjects>([&](SpawnerImprovementObjects& _s) {
            _s.key = "Stikers";
            _s.objects = {{pieces[0], nullptr, 0}, {nullptr, nullptr, 40}, {pieces[2], effect, 90}};
        });
        line->OnUpdateLevel.Subscribe([this](int _level, int _max) { levels.emplace_back(_level, _max); });
        line->OnUpdateCost.Subscribe([this](int _cost) { costs.push_back(_cost); });
        // The load reports during this step, so both subscriptions have to be in place before it.
        engine.Step(0.05f);
    }
    // The body runs before the members are destroyed, so the engine is still alive during the
    // reset.
    ~Line() { Brelk::Save::SaveManager::ResetSharedStateForTests(); }

    // The step without an object is skipped, so the result has two entries, for pieces 0 and 2.
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (engine::GameObject* p : pieces)
            if (p) out.push_back(p->activeSelf());
        return out;
    }
    void Clear() {
        levels.clear();
        costs.clear();
    }
};

struct LoadCase {
    const char* name;
    std::optional<int> saved;
    int level;
    std::vector<bool> shown;  // pieces 0 and 2
    std::vector<int> costs;
};

struct LineLoad : ::testing::TestWithParam<LoadCase> {};

TEST_P(LineLoad, ShowsTheBoughtStepsAndReportsTheLevel) {
    const LoadCase& c = GetParam();
    Line l(c.saved);
    EXPECT_EQ(l.line->Level(), c.level);
    EXPECT_EQ(l.Shown(), c.shown);
    EXPECT_EQ(l.levels, (std::vector<std::pair<int, int>>{{c.level, 3}}));
    EXPECT_EQ(l.costs, c.costs);
    EXPECT_FALSE(l.effect->isPlaying()) << "effects play at a purchase only";
}

// The cost reported is that of the next step: saved 2 gives objects[2], 90, while 3 and 7 have no
// next step and report none. A level above the step count is kept as 7, not cut to 3, and a
// negative one becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Saved, LineLoad,
    ::testing::Values(LoadCase{"FreshInstall", std::nullopt, 0, {false, false}, {0}},
                      LoadCase{"TwoBought", 2, 2, {true, false}, {90}},
                      LoadCase{"Complete", 3, 3, {true, true}, {}},
                      LoadCase{"AboveTheSteps", 7, 7, {true, true}, {}},
                      LoadCase{"NegativeReadAsNone", -4, 0, {false, false}, {0}}),
    [](const auto& _info) { return std::string(_info.param.name); });

TEST(LineBuy, EachStepCountsAndTheLastEndsTheLine) {
    engine::TraceCapture trace;
    Line l(std::nullopt);
    // Drops the load's own reports, so the lists below hold only what the purchases send.
    l.Clear();
    l.line->AddLevel();
    EXPECT_EQ(l.Shown(), std::vector<bool>({true, false}));
    l.line->AddLevel();  // the step without object or effect
    EXPECT_EQ(l.line->Level(), 2);
    // The default of -1 tells a missing key apart from a saved level.
    EXPECT_EQ(Brelk::Save::SaveManager::GetKey("ImproveStikers", -1), 2);
    EXPECT_EQ(l.levels, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    EXPECT_EQ(l.costs, std::vector<int>({40, 90}));

    l.Clear();
    l.line->AddLevel();
    EXPECT_EQ(l.Shown(), std::vector<bool>({true, true}));
    EXPECT_TRUE(l.effect->isPlaying());
    EXPECT_EQ(l.levels, (std::vector<std::pair<int, int>>{{3, 3}}));
    EXPECT_TRUE(l.costs.empty()) << "no step after the last";
    EXPECT_TRUE(l.line->IsComplete());

    l.Clear();
    // Counted after the last real purchase, so an equal count later shows that the extra call
    // wrote no setting.
    const size_t writes = trace.Of("setting").size();
    l.line->AddLevel();
    EXPECT_EQ(l.line->Level(), 3);
    EXPECT_TRUE(l.levels.empty());
    EXPECT_EQ(trace.Of("setting").size(), writes) << "nothing saved";
}

}  // namespace
