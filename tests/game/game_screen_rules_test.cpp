// The game screen in the assembled scene: what a press and a release of a drink button give the
// player besides the pour, and which bottle each shelf button brings into pouring position.
#include "scene/MainLayout.h"
#include "scene/Scenes.h"

#include "framework/save/SaveManager.h"
#include "gameplay/BottleManager.h"
#include "gameplay/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace game_screen_rules_test {

namespace {

// Sixty steps make one simulated second, so the waits below read as 6 steps for 0.1 s and 40 steps
// for about 0.67 s.
constexpr float kDt = 1.0f / 60.0f;
// Past the tutorial, and far enough for four milks and four syrups: every shelf slot holds a bottle.
constexpr int kLevel = 6;

// Tap sounds of the drink buttons so far, whether the audio manager reports them as sounds or as calls.
int DrinkTapSounds() {
    int n = 0;
    for (const auto& r : engine::EventTrace::Records()) {
        const std::string type = r.value("type", "");
        if (type == "sound" && r.value("name", "") == "TapButtonDrink") ++n;
        // The argument is indexed after the type and call name have matched, so a record that
        // carries no "args" is not asked for one.
        if (type == "seam" && r.value("call", "") == "AudioManager.Play" && r["args"][0] == "TapButtonDrink") ++n;
    }
    return n;
}

// Pop vibrations so far: the manager's call, or the one-shot it sends to the vibration bridge.
int PopVibrations() {
    int n = 0;
    for (const auto& r : engine::EventTrace::Records()) {
        const std::string type = r.value("type", "");
        if (type == "seam" && r.value("call", "") == "VibrateManager.VibratePop") ++n;
        if (type == "vibrate" && r.value("method", "") == "VibrateOneShot") ++n;
    }
    return n;
}

class GameScreenRules : public ::testing::Test {
protected:
    // The screen size, the stored level and the emptied save state have to be in place before
    // Boot, because the scene is built from them. Boot's assertions return from Boot alone, but a
    // fatal failure there still makes the test framework skip the test body.
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        auto store = std::make_shared<engine::MemorySettingsStore>();
        store->SetInt(std::string(scenes::kSaveProject) + "CurrentLevel", kLevel);
        engine::PlayerPrefs::Install(store);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        Boot();
    }
    void TearDown() override { Brelk::Save::SaveManager::ResetSharedStateForTests(); }

    // Loads the start scene and steps until the first cup is ready to pour and the rack has grown in.
    void Boot() {
        scenes::RegisterScenes(engine);
        ASSERT_TRUE(engine.LoadScene(scenes::kStartScene));
        // Waits at most 30 steps, half a second, for the start scene to hand over to the main one.
        // The scene's name is tested first, so the manager is looked up once the main scene is
        // active.
        for (int i = 0; i < 30 && !(engine.activeScene().name() == scenes::kMainScene && Gm()); ++i) engine.Step(kDt);
        ASSERT_NE(Gm(), nullptr);
        Steps(40);
        // Confirms that the level written to the store in SetUp is the one being played; otherwise
        // the shelves might hold fewer bottles than the tests count on.
        ASSERT_EQ(Gm()->IndexCurrentLevel(), kLevel);
        ASSERT_TRUE(Gm()->isGame);
    }
    GameManager* Gm() { return engine.FindFirstActive<GameManager>(); }
    // Dereferences the game manager without a check, so it may be called after Boot has succeeded
    // and not before.
    BottleManager* Rack() { return Gm()->bottleManager.Get(); }
    void Steps(int _n) {
        for (int i = 0; i < _n; ++i) engine.Step(kDt);
    }
    engine::Vec2 ScreenPointOf(const char* _name) {
        engine::GameObject* go = engine.Find(_name);
        // This function returns a value, so it cannot use a fatal assertion. A missing object is
        // reported here and the world origin is projected instead of following a null pointer.
        EXPECT_NE(go, nullptr) << _name;
        const engine::Vec3 p = engine::Camera::main()->WorldToScreenPoint(go ? go->transform().position() : engine::Vec3(0));
        return {p.x, p.y};
    }

    // Declared before the engine, so recording starts before the engine is built and ends after it
    // is destroyed.
    engine::TraceCapture trace;
    engine::Engine engine;
};

// ---------------------------------------------------------------- drink buttons

class DrinkButtonFeedback : public GameScreenRules, public ::testing::WithParamInterface<const char*> {};

TEST_P(DrinkButtonFeedback, PressAndReleaseEachTapAndVibrateOnce) {
    // The trace already holds whatever the boot recorded, so both counts are taken first and the
    // checks compare differences.
    const int sounds = DrinkTapSounds();
    const int pops = PopVibrations();
    engine::Input::BeginTouch(1, ScreenPointOf(GetParam()));
    Steps(6);
    EXPECT_EQ(DrinkTapSounds() - sounds, 1) << "press";
    EXPECT_EQ(PopVibrations() - pops, 1) << "press";
    Steps(6);
    EXPECT_EQ(DrinkTapSounds() - sounds, 1) << "holding adds nothing";
    EXPECT_EQ(PopVibrations() - pops, 1) << "holding adds nothing";

    engine::Input::EndTouch(1);
    Steps(4);
    // Still measured from before the press: one from the press plus one from the release makes 2.
    EXPECT_EQ(DrinkTapSounds() - sounds, 2) << "release";
    EXPECT_EQ(PopVibrations() - pops, 2) << "release";
}

// The button's name doubles as the test's name, which the framework limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, DrinkButtonFeedback,
                         ::testing::Values(MainLayout::kButtonMilk, MainLayout::kButtonCoffee, MainLayout::kButtonSyrup),
                         [](const ::testing::TestParamInfo<const char*>& _info) { return std::string(_info.param); });

// ---------------------------------------------------------------- shelf buttons

struct ShelfCase {
    bool milk;
    // Index into the shelf's list of ids, 0 to 2.
    int slot;
};

class ShelfButtons : public GameScreenRules, public ::testing::WithParamInterface<ShelfCase> {};

// A click exchanges two ids. With bottle 9 pouring and a shelf of 4, 5, 6, slot 1 must leave 5
// pouring and the shelf at 4, 9, 6. The lists are copied before the click so the old state can be
// compared.
TEST_P(ShelfButtons, EachSwapsItsOwnSlotIntoPouringPosition) {
    const ShelfCase& c = GetParam();
    GameManager* gm = Gm();
    BottleManager* rack = Rack();
    const IdList shelfBefore = c.milk ? gm->MilkLevelIds() : gm->SyrupLevelIds();
    // Three entries are what make indexing by slot valid further down.
    ASSERT_EQ(shelfBefore.size(), 3u);
    const int pouringBefore = c.milk ? rack->MilkId() : rack->SyrupId();
    const int otherPouring = c.milk ? rack->SyrupId() : rack->MilkId();
    const IdList otherShelf = c.milk ? gm->SyrupLevelIds() : gm->MilkLevelIds();

    engine::GameObject* button = engine.Find(MainLayout::ShelfButtonName(c.milk, c.slot));
    ASSERT_NE(button, nullptr);
    // No step follows the click, so the swap has to be finished by the time the call returns.
    ASSERT_TRUE(button->GetComponent<engine::Button>()->Click());

    IdList expected = shelfBefore;
    expected[static_cast<size_t>(c.slot)] = pouringBefore;
    EXPECT_EQ(c.milk ? rack->MilkId() : rack->SyrupId(), shelfBefore[static_cast<size_t>(c.slot)]);
    EXPECT_EQ(c.milk ? gm->MilkLevelIds() : gm->SyrupLevelIds(), expected);
    EXPECT_EQ(c.milk ? rack->SyrupId() : rack->MilkId(), otherPouring) << "the other kind is left alone";
    EXPECT_EQ(c.milk ? gm->SyrupLevelIds() : gm->MilkLevelIds(), otherShelf);
}

INSTANTIATE_TEST_SUITE_P(Slots, ShelfButtons,
                         ::testing::Values(ShelfCase{true, 0}, ShelfCase{true, 1}, ShelfCase{true, 2}, ShelfCase{false, 0},
                                           ShelfCase{false, 1}, ShelfCase{false, 2}),
                         [](const ::testing::TestParamInfo<ShelfCase>& _info) {
                             return std::string(_info.param.milk ? "Milk" : "Syrup") + std::to_string(_info.param.slot);
                         });

}  // namespace

}  // namespace game_screen_rules_test
