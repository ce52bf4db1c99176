// The focus ring drawn offscreen: once a key moves the focus, a light band framed by a dark one runs
// round the focused button (over the screen's buttons and a window's alike), and nothing inside the
// button changes. The picture is also written to the tests' scratch folder ("screens/").
#include "frontend/Capture.h"
#include "frontend/Window.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "framework/save/SaveManager.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"
#include "screens/KeyFocus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace focus_ring_test {
namespace {

class FocusRing : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = 540;
        o.height = 960;
        o.keepPrograms = false;
        ASSERT_TRUE(window.Open(o));
        scenes::RegisterScenes(engine);
        ASSERT_TRUE(engine.LoadScene(scenes::kStartScene));
    }
    void TearDown() override {
        EXPECT_FALSE(log.Contains("GL error")) << "GL errors were logged";
        window.Close();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::PlayerPrefs::Install(nullptr);
    }
    void Run(double _seconds) {
        for (double t = 0; t < _seconds; t += 1.0 / 60.0) engine.Step(1.0f / 60.0f);
    }
    frontend::RgbaImage Picture() {
        window.Render(engine);
        return window.ReadPicture();
    }
    static bool Light(const frontend::RgbaImage::Rgba& _p) { return _p.r > 225 && _p.g > 215 && _p.b > 190; }
    static bool Dark(const frontend::RgbaImage::Rgba& _p) { return _p.r < 70 && _p.g < 50 && _p.b < 40; }

    engine::LogCapture log;
    engine::Engine engine;
    frontend::Window window;
};

TEST_F(FocusRing, IsDrawnRoundTheFocusedButton) {
    Run(1.0);
    engine::Input::PressKey(engine::KeyCode::DownArrow);
    Run(0.1);
    engine::Input::ReleaseKey(engine::KeyCode::DownArrow);
    Run(0.2);
    KeyFocus* focus = engine.FindFirstActive<KeyFocus>();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(focus->RingShown());
    const frontend::RgbaImage shown = Picture();
    if (const char* tmp = std::getenv("CAFE_TEST_TMP")) {
        std::filesystem::create_directories(std::filesystem::path(tmp) / "screens");
        EXPECT_TRUE(frontend::WritePng((std::filesystem::path(tmp) / "screens" / "focus_ring.png").string(), shown));
    }

    const engine::Rect button = focus->Focused()->gameObject().GetComponent<engine::RectTransform>()->PixelRect();
    // Each side of the ring, at its middle: going outwards from inside the button, a light band, then
    // a dark one. The same frame drawn without the ring has neither on any side.
    const auto sidesFramed = [&](const frontend::RgbaImage& _picture) {
        const struct {
            engine::Vec2 from, step;
        } sides[] = {{{button.center().x, button.yMax() - 4}, {0, 1}},
                     {{button.center().x, button.yMin() + 4}, {0, -1}},
                     {{button.xMin() + 4, button.center().y}, {-1, 0}},
                     {{button.xMax() - 4, button.center().y}, {1, 0}}};
        int framed = 0;
        for (const auto& side : sides) {
            int firstLight = -1, firstDarkAfter = -1;
            for (int i = 0; i < 24; ++i) {
                const engine::Vec2 p = side.from + side.step * static_cast<float>(i);
                const auto px = _picture.At(static_cast<int>(p.x), static_cast<int>(p.y));
                if (firstLight < 0 && Light(px)) firstLight = i;
                if (firstLight >= 0 && firstDarkAfter < 0 && Dark(px)) firstDarkAfter = i;
            }
            if (firstLight >= 0 && firstDarkAfter > firstLight) ++framed;
        }
        return framed;
    };
    EXPECT_EQ(sidesFramed(shown), 4);
    engine::GameObject* ring = engine.Find(MainLayout::kFocusRing);
    ASSERT_NE(ring, nullptr);
    ring->SetActive(false);
    EXPECT_EQ(sidesFramed(Picture()), 0);
    ring->SetActive(true);

    // A touch hides it again.
    engine::Input::BeginTouch(5, {10, 10});
    Run(0.05);
    engine::Input::EndTouch(5);
    Run(0.05);
    EXPECT_FALSE(focus->RingShown());
}

}  // namespace
}  // namespace focus_ring_test
