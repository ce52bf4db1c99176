// The café's two improvement lines as the scene builds them: enough steps at rising prices, each
// with a piece of the room and a one-shot burst at it; buying a step shows its piece and plays its
// burst (and only its); after a restart the bought pieces stand there without any burst.
#include "progression/improvements/SpawnerImprovementObjects.h"
#include "scene/MainImprovements.h"
#include "scene/MainSceneData.h"
#include "scene/MainShop.h"

#include "framework/save/SaveManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace room_improvements_test {

namespace {

// Length of one simulated frame in seconds, so twenty frames make a second.
constexpr float kDt = 0.05f;

enum class Which { Furniture, Stikers };
// GoogleTest finds this by argument-dependent lookup and prints the line's name in failure
// messages instead of a raw value.
void PrintTo(Which w, std::ostream* os) { *os << (w == Which::Furniture ? "Furniture" : "Stikers"); }

// Both lines built under no room, with the levels saved before the scene "loads".
struct Room {
    // Declared before the lines because members are destroyed in reverse order, so the engine
    // outlives what was built in it.
    engine::Engine engine;
    scenes::ImprovementLines lines;

    explicit Room(int _furniture = 0, int _stikers = 0) {
        // The order matters: a fresh store first, then the shared save state reset, then the saved
        // levels, and only then the build, so the lines find those levels when they load.
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        // Zero writes no key at all, which is the state of a player who has bought nothing.
        if (_furniture) Brelk::Save::SaveManager::SetKey("ImproveFurniture", _furniture);
        if (_stikers) Brelk::Save::SaveManager::SetKey("ImproveStikers", _stikers);
        lines = scenes::BuildImprovements(engine, nullptr, "Furniture", "Stikers");
        // One frame is run before any test looks at the lines.
        engine.Step(kDt);
    }
    ~Room() { Brelk::Save::SaveManager::ResetSharedStateForTests(); }
    SpawnerImprovementObjects& Line(Which _w) const { return _w == Which::Furniture ? *lines.furniture : *lines.stikers; }
    void Seconds(float _s) {
        // Rounds up to whole frames: 0.12 seconds steps three of them.
        for (float t = 0; t < _s; t += kDt) engine.Step(kDt);
    }
};

class RoomLine : public ::testing::TestWithParam<Which> {};

TEST_P(RoomLine, HasSixOrMoreStepsAtStrictlyRisingPricesEachWithAPieceAndABurstAtIt) {
    Room room;
    const SpawnerImprovementObjects& line = room.Line(GetParam());
    const auto& content = GetParam() == Which::Furniture ? scenes::MainImprovementContent().furniture
                                                         : scenes::MainImprovementContent().stikers;
    ASSERT_GE(line.StepCount(), 6);
    // Fatal, because content and objects are indexed side by side in the loop.
    ASSERT_EQ(content.size(), line.objects.size());
    std::set<std::string> names;
    for (size_t i = 0; i < line.objects.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& step = line.objects[i];
        EXPECT_EQ(step.cost, content[i].cost);
        if (i == 0) {
            // The first step has no predecessor to compare with, so it gets a minimum of its own:
            // 0 for furniture, 1 for the other line.
            EXPECT_GE(step.cost, GetParam() == Which::Furniture ? 0 : 1) << "only the first furniture is free";
        } else {
            EXPECT_GT(step.cost, line.objects[i - 1].cost);
        }
        engine::GameObject* piece = step.showingObj.Get();
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->Name(), content[i].name);
        // Inserting a name that is already in the set returns false, which is how a piece used by
        // two steps is caught.
        EXPECT_TRUE(names.insert(piece->Name()).second) << "two steps show " << piece->Name();
        EXPECT_FALSE(piece->activeSelf()) << "nothing is bought yet";
        engine::ParticleSystem* effect = step.effect.Get();
        ASSERT_NE(effect, nullptr);
        EXPECT_FALSE(effect->loop) << "a burst plays once";
        EXPECT_EQ(effect->gameObject().parent(), piece) << "the burst appears at its piece";

        // The argument takes in inactive objects; the pieces are still hidden here and would be
        // missed without it.
        const auto renderers = piece->GetComponentsInChildren<engine::MeshRenderer>(true);
        if (GetParam() == Which::Furniture) {
            EXPECT_GE(renderers.size(), 3u) << "a piece of furniture is made of several parts";
        } else {
            // A picture on a quad: its own texture with a see-through background and a printed shape.
            ASSERT_EQ(renderers.size(), 1u);
            const auto material = renderers[0]->sharedMaterials().at(0);
            ASSERT_TRUE(material && material->mainTexture());
            EXPECT_TRUE(material->transparent());
            const engine::Texture& t = *material->mainTexture();
            // Pixels with alpha from 0.05 to 0.95, such as soft edges, count as neither. A 100 by
            // 100 texture needs more than 1000 clear and more than 2500 solid pixels.
            int clear = 0, solid = 0;
            for (int y = 0; y < t.height(); ++y)
                for (int x = 0; x < t.width(); ++x) {
                    const float a = t.GetPixel(x, y).a;
                    if (a < 0.05f) ++clear;
                    if (a > 0.95f) ++solid;
                }
            EXPECT_GT(clear, t.width() * t.height() / 10);
            EXPECT_GT(solid, t.width() * t.height() / 4);
        }
    }
}

TEST_P(RoomLine, BuyingAStepShowsItsPieceAndPlaysOnlyItsBurstOnce) {
    Room room;
    SpawnerImprovementObjects& line = room.Line(GetParam());
    for (int i = 0; i < line.StepCount(); ++i) {
        SCOPED_TRACE(i);
        line.AddLevel();
        room.engine.Step(kDt);
        // Every step is checked after each purchase, not just the new one. After the third, steps
        // 0 to 2 are shown with one play each, but only step 2 is still playing.
        for (int j = 0; j < line.StepCount(); ++j) {
            const auto& step = line.objects[static_cast<size_t>(j)];
            EXPECT_EQ(step.showingObj->activeSelf(), j <= i) << "step " << j;
            EXPECT_EQ(step.effect->playCount(), j <= i ? 1u : 0u) << "step " << j;
            EXPECT_EQ(step.effect->isPlaying(), j == i) << "step " << j;
        }
        // Lets the burst run out, with a frame to spare, so that the next round finds no older
        // burst still playing.
        room.Seconds(line.objects[static_cast<size_t>(i)].effect->duration + kDt);
        EXPECT_FALSE(line.objects[static_cast<size_t>(i)].effect->isPlaying()) << "the burst ends";
    }
    EXPECT_TRUE(line.IsComplete());
    // The save key is "Improve" followed by the line's own key, and it holds the number of steps
    // bought.
    EXPECT_EQ(Brelk::Save::SaveManager::GetKey("Improve" + line.key, 0), line.StepCount());
}

// Levels saved before a restart: the bought pieces stand at once, without a burst, the others are hidden.
TEST_P(RoomLine, StepsBoughtBeforeARestartShowAtLoadWithoutBursts) {
    // The saved number is kept as it is: 100 reads back as 100, and each step with an index below
    // it is shown.
    for (int saved : {1, 4, 100}) {
        SCOPED_TRACE(saved);
        // Only the line under test gets a saved level; the other is passed 0 and so has no key.
        Room room(GetParam() == Which::Furniture ? saved : 0, GetParam() == Which::Stikers ? saved : 0);
        room.Seconds(0.5f);
        const SpawnerImprovementObjects& line = room.Line(GetParam());
        EXPECT_EQ(line.Level(), saved);
        for (int j = 0; j < line.StepCount(); ++j) {
            const auto& step = line.objects[static_cast<size_t>(j)];
            EXPECT_EQ(step.showingObj->activeSelf(), j < saved) << "step " << j;
            // The play count also catches a burst that started at load and ended within the half
            // second, which isPlaying would miss.
            EXPECT_EQ(step.effect->playCount(), 0u) << "step " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, RoomLine, ::testing::Values(Which::Furniture, Which::Stikers),
                         [](const auto& _info) { return _info.param == Which::Furniture ? "Furniture" : "Stikers"; });

TEST(RoomLines, OneSaveKeyForBothLinesIsReported) {
    // Capturing starts before the build, since that is when the shared key is reported.
    engine::LogCapture log;
    engine::Engine e;
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
    // This test does not use Room, so it resets the shared save state itself, both before the
    // build and at the end.
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    scenes::BuildImprovements(e, nullptr, "Same", "Same");
    EXPECT_TRUE(log.Contains("both lines save under one key \"ImproveSame\""));
    Brelk::Save::SaveManager::ResetSharedStateForTests();
}

// Every piece of both lines is built without a word from the mesh builder (the round ones' profiles
// keep to the axis, as the browser test wants a console without warnings).
TEST(RoomLines, EveryPieceIsBuiltWithoutAMeshWarning) {
    engine::LogCapture log;
    {
        Room room(100, 100);
        room.Seconds(0.1f);
    }
    EXPECT_FALSE(log.Contains("lathe:")) << "a turned piece's profile was refused in part";
}

// The scene data's price lists have one price per piece and per design after the first (a tuning
// file must give lists of these lengths), and a tuning's prices reach the lines built.
TEST(RoomImprovementPrices, OnePricePerStepAndTheTunedOnesReachTheLines) {
    const MainSceneData::Balance& builtIn = MainSceneData::BuiltInBalance();
    const scenes::ImprovementContent content = scenes::MainImprovementContent();
    EXPECT_EQ(content.furniture.size(), builtIn.economy.furnitureCosts.size());
    EXPECT_EQ(content.stikers.size(), builtIn.economy.stikersCosts.size());
    EXPECT_EQ(static_cast<std::size_t>(scenes::CupDesignCount() - 1), builtIn.economy.cupCostLevels.size());

    MainSceneData::Balance tuned = builtIn;
    ASSERT_EQ(MainSceneData::ReadBalance(R"({"improvements": {"stikers": [7, 7, 7, 7, 7, 9]}})", tuned), "");
    MainSceneData::SetBalance(tuned);
    engine::Engine e;
    const scenes::ImprovementLines lines = scenes::BuildImprovements(e, nullptr, "Furniture", "Stikers");
    MainSceneData::SetBalance(builtIn);
    ASSERT_TRUE(lines.stikers);
    ASSERT_EQ(lines.stikers->objects.size(), 6u);
    EXPECT_EQ(lines.stikers->objects[0].cost, 7);
    EXPECT_EQ(lines.stikers->objects[5].cost, 9);
    EXPECT_EQ(lines.furniture->objects[1].cost, builtIn.economy.furnitureCosts[1]);
}

}  // namespace

}  // namespace room_improvements_test
