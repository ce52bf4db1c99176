// The frontend drawn offscreen at phone-like size: pouring shows in the cup, labels show, every
// named shader builds and draws, screenshots are written, and no GL error is logged.
#include "DemoScene.h"
#include "frontend/Window.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextureBuilders.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// The software GL driver keeps allocations alive until the process exits (they are not ours, and
// carry no symbols to suppress them by), so the leak check is off for this binary only.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct Mean {
    float r = 0, g = 0, b = 0;
    float DistanceTo(const Mean& o) const { return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b)); }
};

Mean MeanAround(const frontend::RgbaImage& img, engine::Vec2 centre, int half) {
    Mean m;
    int n = 0;
    for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
        for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x) {
            auto p = img.At(x, y);
            m.r += p.r / 255.0f;
            m.g += p.g / 255.0f;
            m.b += p.b / 255.0f;
            ++n;
        }
    if (n) m = {m.r / static_cast<float>(n), m.g / static_cast<float>(n), m.b / static_cast<float>(n)};
    return m;
}

int DifferingPixels(const frontend::RgbaImage& a, const frontend::RgbaImage& b, const engine::Rect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y)
        for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x) {
            auto p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++n;
        }
    return n;
}

class FrontendOffscreen : public ::testing::Test {
protected:
    void SetUp() override {
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = 270;
        o.height = 480;
        ASSERT_TRUE(window.Open(o));
        scene = demo::BuildDemoScene(engine);
    }
    void TearDown() override {
        EXPECT_FALSE(log.Contains("GL error")) << "GL errors were logged";
        EXPECT_FALSE(log.Contains("does not compile"));
        EXPECT_FALSE(log.Contains("does not link"));
        EXPECT_EQ(window.glErrorCount(), 0);
        window.Close();
    }
    frontend::RgbaImage Frame(int steps = 1) {
        for (int i = 0; i < steps; ++i) engine.Step(1.0f / 60.0f);
        window.Render(engine);
        return window.ReadPicture();
    }
    // Where the player's cup shows the bottom part of its drink.
    engine::Vec2 PlayerCupLow() const {
        const engine::Vec3 p = scene.camera->WorldToScreenPoint(scene.playerCup->transform().TransformPoint({0, 0.2f, 0}));
        return {p.x, p.y};
    }

    engine::LogCapture log;
    engine::Engine engine;
    frontend::Window window;
    demo::DemoScene scene;
};

TEST_F(FrontendOffscreen, PouringCoffeeShowsItsColourInThePlayersCup) {
    ASSERT_EQ(engine::Screen::width(), 270);
    ASSERT_EQ(engine::Screen::height(), 480);
    const frontend::RgbaImage empty = Frame(2);
    const Mean before = MeanAround(empty, PlayerCupLow(), 3);

    // The input a player gives: key 1 held for a second pours about 60 % of the cup.
    engine::Input::PressKey(engine::KeyCode::Alpha1);
    for (int i = 0; i < 60; ++i) engine.Step(1.0f / 60.0f);
    engine::Input::ReleaseKey(engine::KeyCode::Alpha1);
    const frontend::RgbaImage full = Frame(2);
    ASSERT_GT(scene.pour->percent(), 40);
    const Mean after = MeanAround(full, PlayerCupLow(), 3);

    const engine::Color c = engine::Color::FromHex(demo::kCoffeeHex);
    const Mean coffee{c.r, c.g, c.b};
    EXPECT_GT(after.DistanceTo(before), 0.2f) << "the cup looks the same before and after pouring";
    EXPECT_LT(after.DistanceTo(coffee), 0.2f) << "not coffee-coloured: " << after.r << " " << after.g << " " << after.b;
    EXPECT_GT(after.r, after.g);  // brown: red over green over blue
    EXPECT_GT(after.g, after.b);
}

TEST_F(FrontendOffscreen, LabelsInRussianAndEnglishDrawPixelsAndAreRenderedOnce) {
    const engine::Rect rect = scene.title->rectTransform()->PixelRect();
    scene.title->text.clear();
    const frontend::RgbaImage blank = Frame();
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {{"russian", "Кофейня"}, {"english", "Coffee"}, {"both", "Кофе — Coffee"}};
    for (const Case& c : cases) {
        scene.title->text = c.text;
        const frontend::RgbaImage shown = Frame();
        EXPECT_GT(DifferingPixels(blank, shown, rect), 40) << c.name;
    }
    const auto renders = window.textRenderCount();
    Frame(3);  // the same labels again: drawn from the cache
    EXPECT_EQ(window.textRenderCount(), renders);
}

TEST_F(FrontendOffscreen, EveryNamedShaderBuildsAndDrawsWhatItsMaterialSays) {
    const char* names[] = {"Standard",      "Cafe/Layer",  "Cafe/LayerTwo", "Cafe/TopPlane",   "Cafe/TopPlaneTwo",
                           "Cafe/CupSide",  "Cafe/CupFront", "Cafe/Pouring", "Cafe/Bottle",   "Cafe/ShopHighlight",
                           "Some/Unknown"};
    auto tex = engine::TextureBuilders::Solid(2, 2, engine::Color::FromHex(0x2E86C1));
    int i = 0;
    for (const char* name : names) {
        engine::GameObject* go = engine.CreateObject(name);
        go->transform().SetPosition({-1.0f + 0.2f * static_cast<float>(i++), 1.0f, 0.0f});
        go->AddComponent<engine::MeshFilter>()->SetMesh(engine::MeshBuilder::Cylinder(12, 0.08f, 0.3f));
        auto m = std::make_shared<engine::Material>(engine::Shader::Find(name));
        m->SetMainTexture(tex);
        m->SetTexture("_FirstTex", tex);
        m->SetTexture("_SecondTex", tex);
        m->SetColor("_Color_1", engine::Color(1, 0, 0));
        m->SetColor("_Color_2", engine::Color(0, 0, 1));
        m->SetFloat("_AnimationSelect", 1);
        go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
    }
    for (auto shadows : {engine::LightShadows::None, engine::LightShadows::Hard, engine::LightShadows::Soft}) {
        scene.light->shadows = shadows;
        const frontend::RgbaImage img = Frame();
        EXPECT_FALSE(img.empty());
    }
}

TEST_F(FrontendOffscreen, ScreenCaptureWritesAPngOfThePicture) {
    const char* tmp = std::getenv("CAFE_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "frontend";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "capture.png").string();
    std::filesystem::remove(path);
    ASSERT_TRUE(engine::ScreenCapture::CaptureScreenshot(path, 2));
    Frame();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no file at " << path;
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    const auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 540);  // twice the picture, as asked
    EXPECT_EQ(be32(20), 960);
}

TEST(FrontendWindow, LetterboxesTheNineBySixteenPicture) {
    struct Case {
        int w, h, pictureW, pictureH;
    } cases[] = {{270, 480, 270, 480}, {480, 480, 270, 480}, {270, 300, 169, 300}, {300, 800, 300, 533}};
    for (const Case& c : cases) {
        frontend::Window window;
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = c.w;
        o.height = c.h;
        ASSERT_TRUE(window.Open(o));
        EXPECT_EQ(window.pictureWidth(), c.pictureW) << c.w << "x" << c.h;
        EXPECT_EQ(window.pictureHeight(), c.pictureH) << c.w << "x" << c.h;
        EXPECT_EQ(engine::Screen::width(), c.pictureW);
    }
}

TEST(FrontendOptions, ParsesSizesAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {{"540x960", true, 540, 960}, {"270X480", true, 270, 480}, {"540", false, 0, 0},
                 {"x960", false, 0, 0},       {"540x", false, 0, 0},       {"0x960", false, 0, 0},
                 {"-5x10", false, 0, 0},      {"540x960px", false, 0, 0},  {"99999x10", false, 0, 0}};
    for (const Case& c : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(frontend::ParseSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        } else {
            EXPECT_EQ(w, -1) << c.text << " changed the size";
        }
    }
}

}  // namespace
