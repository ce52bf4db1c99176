// The real scene drawn offscreen under a simulated display cut-out: the top bar sits below it.
// The picture is also written to the tests' scratch folder ("screens/notch.png"), to be looked at.
#include "frontend/Capture.h"
#include "frontend/Window.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "framework/notch/SafeAreaSimulation.h"
#include "framework/save/SaveManager.h"
#include "scene/MainLayout.h"
#include "scene/Scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;
constexpr int kNotch = 40;  // pixels cut off at the top

class NotchOffscreen : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        previousOs = engine::Device::operatingSystem();
        engine::Device::SetOperatingSystem("Android OS 11 / API-30 (RP1A.200720.012)");
        store = std::make_shared<engine::MemorySettingsStore>();
        engine::PlayerPrefs::Install(store);
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = kWidth;
        o.height = kHeight;
        o.keepPrograms = false;
        ASSERT_TRUE(window.Open(o));
    }
    void TearDown() override {
        EXPECT_FALSE(log.Contains("GL error")) << "GL errors were logged";
        window.Close();
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Device::SetOperatingSystem(previousOs);
        engine::Screen::SetSize(1080, 1920);
    }
    frontend::RgbaImage RunFor(double _seconds) {
        const double until = engine.time().unscaledTime + _seconds;
        while (engine.time().unscaledTime + 1e-9 < until) engine.Step(1.0f / 60.0f);
        window.Render(engine);
        return window.ReadPicture();
    }
    engine::RectTransform* DayPanel() {
        engine::GameObject* go = engine.Find("day_panel");
        return go ? go->GetComponent<engine::RectTransform>() : nullptr;
    }

    std::string previousOs;
    std::shared_ptr<engine::MemorySettingsStore> store;
    engine::LogCapture log;
    engine::Engine engine;
    frontend::Window window;
};

TEST_P(NotchOffscreen, TheTopBarMovesBelowTheCutOut) {
    const bool notched = GetParam();
    if (notched) Brelk::Notch::SimulateSafeArea(engine, {0, 0, kWidth, kHeight - kNotch}, kWidth, kHeight);
    scenes::RegisterScenes(engine);
    ASSERT_TRUE(engine.LoadScene(scenes::kStartScene));
    const frontend::RgbaImage picture = RunFor(0.8);
    if (notched) {
        const char* tmp = std::getenv("CAFE_TEST_TMP");
        const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "screens";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(frontend::WritePng((dir / "notch.png").string(), picture));
    }

    engine::RectTransform* day = DayPanel();
    ASSERT_NE(day, nullptr);
    const float scale = static_cast<float>(kHeight) / MainLayout::kReferenceResolution.y;
    const float top = static_cast<float>(notched ? kHeight - kNotch : kHeight) - MainLayout::kCornerMargin * scale;
    const engine::Rect r = day->PixelRect();
    EXPECT_NEAR(r.yMax(), top, 0.51f) << "the day panel hangs from the safe area's top";

    // The panel is drawn where it now is: its middle row is the panel's dark brown, and the strip
    // just under the cut-out's edge (where the panel's top was) holds the panel only with no notch.
    auto darkness = [&](int _y) {  // how many pixels of the panel's width are dark along a row
        int dark = 0;
        for (int x = static_cast<int>(r.xMin()) + 2; x < static_cast<int>(r.xMax()) - 2; ++x) {
            const auto p = picture.At(x, _y);
            if (p.r + p.g + p.b < 3 * 110) ++dark;
        }
        return dark;
    };
    const int width = static_cast<int>(r.width) - 4;
    EXPECT_GT(darkness(static_cast<int>(r.center().y) + 8), width / 2) << "the panel is drawn at its place";
    const int aboveNotchLine = kHeight - kNotch + 2;  // two pixels into the cut-out
    if (notched) EXPECT_LT(darkness(aboveNotchLine), width / 4) << "nothing of the panel is under the cut-out";
    else EXPECT_GT(darkness(aboveNotchLine), width / 2) << "without a cut-out the panel reaches up there";
}

INSTANTIATE_TEST_SUITE_P(Screens, NotchOffscreen, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? std::string("notched") : std::string("plain"); });

}  // namespace
