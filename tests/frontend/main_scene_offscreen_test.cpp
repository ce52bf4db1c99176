// The real "Main" scene drawn offscreen: an input script pours coffee into the player's cup, and the
// cup's part of the picture turns coffee-coloured; the interface's labels draw; no GL error.
#include "frontend/Window.h"

#include "PixelProbe.h"

#include "app/runner/InputDriver.h"
#include "app/runner/InputScript.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/save/SaveManager.h"
#include "gameplay/GameManager.h"
#include "scene/Scenes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Rgb = probe::Mean;
using probe::MeanAround;

// Runs the start scene in a 270x480 offscreen window, with the engine, the window and the script's
// driver shared through the fixture. SetUp puts fresh settings in place before it loads the scene;
// a test then advances time with RunUntil, which feeds input, steps the engine and returns one
// picture. The tests judge these pictures by sampling pixels: at a point projected from the cup,
// or inside the labels' rectangles. TearDown checks the captured log and the window's error count
// before it closes the window.
class MainSceneOffscreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings live in memory and the shared save state is reset before the scene loads, so
        // progress from an earlier test cannot change what it shows.
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = 270;
        o.height = 480;
        o.keepPrograms = false;
        ASSERT_TRUE(window.Open(o));
        scenes::RegisterScenes(engine);
        engine.LoadScene(scenes::kStartScene);
    }
    void TearDown() override {
        EXPECT_FALSE(log.Contains("GL error")) << "GL errors were logged";
        EXPECT_EQ(window.glErrorCount(), 0);
        window.Close();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
    }
    // Steps until `seconds` of run time, feeding the script, and returns the picture then.
    frontend::RgbaImage RunUntil(double seconds) {
        // The limit is a point in run time, not a duration: RunUntil(1.9) after RunUntil(0.9) adds
        // one second. The small margin keeps rounding in the summed time from causing an extra
        // step.
        while (engine.time().unscaledTime + 1e-9 < seconds) {
            // Fed before the step, so that an action already due is seen by that step.
            input.FeedDue(engine.time().unscaledTime);
            engine.Step(1.0f / 60.0f);
        }
        window.Render(engine);
        return window.ReadPicture();
    }
    // The lower part of the player's cup, in the picture's pixels.
    engine::Vec2 PlayerCupLow() const {
        GameManager* gm = engine.FindFirstActive<GameManager>();
        const engine::Camera* cam = engine::Camera::main();
        // The point (-1, -1) means there is no cup or camera to measure by; callers check for it
        // before sampling.
        if (!gm || !gm->currentCoffee || !cam) return {-1, -1};
        const engine::Transform& cup = gm->currentCoffee->transform();
        const engine::Vec3 p = cam->WorldToScreenPoint(cup.TransformPoint({0, 0.25f * gm->currentCoffee->height, 0}));
        return {p.x, p.y};
    }

    engine::LogCapture log;
    engine::Engine engine;
    frontend::Window window;
    // Built from the engine, so it must stay declared after it.
    cafe::InputDriver input{engine};
};

}  // namespace

TEST_F(MainSceneOffscreen, ScriptedCoffeePourColoursThePlayersCup) {
    // The button is held for 0.8 s. The pictures at 0.9 s and 1.9 s fall 0.1 s before the press
    // and 0.1 s after the release.
    auto script = cafe::ParseInputScript("1.0 down button_coffee\n1.8 up button_coffee\n");
    ASSERT_TRUE(script.ok()) << script.error;
    input.Load(script.actions);

    const frontend::RgbaImage empty = RunUntil(0.9);
    // Measured once and used for both pictures, so the two means come from the same pixels.
    const engine::Vec2 at = PlayerCupLow();
    ASSERT_GT(at.x, 0);
    const Rgb before = MeanAround(empty, at, 2);

    const frontend::RgbaImage poured = RunUntil(1.9);
    GameManager* gm = engine.FindFirstActive<GameManager>();
    ASSERT_NE(gm, nullptr);
    ASSERT_GE(gm->lastInputPercent, 50) << "the script did not pour";
    const Rgb after = MeanAround(poured, at, 2);

    const engine::Color c = gm->DrinkColor(GameManager::kCoffeeId);
    const Rgb coffee{c.r, c.g, c.b};
    EXPECT_GT(after.DistanceTo(before), 0.15f) << "the cup looks the same before and after pouring";
    // A relative test: lighting may keep the drawn colour away from the plain drink colour, but it
    // must have moved towards it.
    EXPECT_LT(after.DistanceTo(coffee), after.DistanceTo(before)) << "closer to the empty cup than to coffee";
    EXPECT_GT(after.r, after.b) << "coffee is brown: " << after.r << " " << after.g << " " << after.b;
}

TEST_F(MainSceneOffscreen, InterfaceLabelsDrawPixels) {
    const frontend::RgbaImage shown = RunUntil(0.5);
    int labels = 0, drawn = 0;
    engine.VisitAll([&](engine::GameObject& go) {
        auto* text = go.GetComponent<engine::Text>();
        auto* rect = go.GetComponent<engine::RectTransform>();
        if (!text || !rect || text->text.empty() || !go.activeInHierarchy()) return;
        ++labels;
        // A label draws: its rectangle holds both light and dark pixels (glyphs over a background).
        const engine::Rect r = rect->PixelRect();
        // Brightness is the sum of three channels, 0 to 765. Starting from the opposite ends, a
        // rectangle without pixels gives -765 and does not count as drawn.
        int lo = 255 * 3, hi = 0;
        for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x) {
                auto p = shown.At(x, y);
                lo = std::min(lo, p.r + p.g + p.b);
                hi = std::max(hi, p.r + p.g + p.b);
            }
        if (hi - lo > 120) ++drawn;
    });
    ASSERT_GT(labels, 0);
    EXPECT_GT(drawn, 0);
}
