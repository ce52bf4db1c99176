// The frontend drawn offscreen at phone-like size: pouring shows in the cup, labels show inside
// their rectangles by their alignment, every named shader builds and draws, linked programs are
// kept between runs (and a bad cache file changes nothing), screenshots are written, and no GL
// error is logged.
#include "DemoScene.h"
#include "frontend/Window.h"
#include "frontend/src/Gl.h"

#include "PixelProbe.h"

#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextureBuilders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/stat.h>
#include <iterator>
#include <string>
#include <vector>

// The software GL driver keeps allocations alive until the process exits (they are not ours, and
// carry no symbols to suppress them by), so the leak check is off for this binary only.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

using probe::Mean;
using probe::MeanAround;

// A folder of its own under the tests' scratch folder, emptied.
std::filesystem::path ScratchDir(const std::string& name) {
    const char* tmp = std::getenv("CAFE_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "frontend" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The bounds (pixels, bottom-left origin) of the pixels that differ between two pictures; empty
// when none do.
engine::Rect ChangedBounds(const frontend::RgbaImage& a, const frontend::RgbaImage& b) {
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            auto p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) <= 60) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    if (x1 < 0) return {};
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1), static_cast<float>(y1 - y0 + 1)};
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
        o.programCacheDir = ScratchDir("programs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())).string();
        options = o;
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
    frontend::WindowOptions options;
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

// A scene drawn at a fraction of the picture (the browser page's when its frames are slow) is
// stretched over the whole picture, and the interface over it keeps the picture's own pixels.
TEST_F(FrontendOffscreen, ASceneAtAFractionFillsThePictureUnderAnInterfaceAtFullSize) {
    Frame(2);  // the first frame goes without the shadow
    const frontend::RgbaImage full = Frame(0);
    const engine::UIDrawItem* button = nullptr;
    for (const engine::UIDrawItem& item : engine::CurrentDrawList(engine))
        if (item.image == scene.button) button = &item;
    ASSERT_NE(button, nullptr);
    const engine::Rect inner{button->pixelRect.x + button->pixelRect.width * 0.25f, button->pixelRect.y + button->pixelRect.height * 0.25f,
                             button->pixelRect.width * 0.5f, button->pixelRect.height * 0.5f};
    window.SetSceneFraction(0.5f);
    const frontend::RgbaImage half = Frame(0);
    window.SetSceneFraction(1.0f);
    EXPECT_EQ(DifferingPixels(full, Frame(0), {0, 0, 270, 480}), 0) << "back at 1 the scene is drawn straight in again";

    int changed = 0;
    for (size_t i = 0; i < full.pixels.size(); ++i) changed += full.pixels[i] != half.pixels[i];
    EXPECT_GT(changed, 1000) << "the scene was drawn at fewer pixels";
    const int w = full.width / 2, h = full.height / 2;
    for (const engine::Vec2 quarter : {engine::Vec2(0, 0), engine::Vec2(1, 0), engine::Vec2(0, 1), engine::Vec2(1, 1)}) {
        const engine::Vec2 centre{(quarter.x + 0.5f) * static_cast<float>(w), (quarter.y + 0.5f) * static_cast<float>(h)};
        EXPECT_LT(MeanAround(full, centre, w / 2 - 1).DistanceTo(MeanAround(half, centre, w / 2 - 1)), 0.05f)
            << "the quarter at " << quarter.x << ", " << quarter.y << " shows the same scene";
    }
    EXPECT_EQ(DifferingPixels(full, half, inner), 0) << "the button is drawn at the picture's pixels";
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

// A label as the game makes them: stretched over a button that is pinned to the top-left corner by
// its top-left pivot, on a dark plate so that the glyphs stand out.
TEST_F(FrontendOffscreen, LabelsSitInsideTheirRectangleByTheirAlignment) {
    engine::GameObject* canvasGo = engine.CreateObject("LabelCanvas");
    canvasGo->AddComponent<engine::Canvas>()->sortingOrder = 10;
    engine::GameObject* button = engine::CreateUIObject(engine, "Button", canvasGo);
    auto* brt = button->GetComponent<engine::RectTransform>();
    brt->SetAnchors({0, 1}, {0, 1});
    brt->SetPivot({0, 1});
    brt->SetSizeDelta({560, 240});
    brt->SetAnchoredPosition({250, -300});
    button->AddComponent<engine::Image>()->color = engine::Color(0.1f, 0.1f, 0.1f, 1);
    engine::GameObject* labelGo = engine::CreateUIObject(engine, "Label", button);
    auto* lrt = labelGo->GetComponent<engine::RectTransform>();
    lrt->SetAnchors({0, 0}, {1, 1});
    lrt->SetSizeDelta({0, 0});
    lrt->SetAnchoredPosition({0, 0});
    auto* text = labelGo->AddComponent<engine::Text>();
    text->color = engine::Color::White();
    text->fontSize = 60;
    text->wordWrap = true;

    Frame();  // the scene as it stands; the frames below do not step it, so only the label changes
    const frontend::RgbaImage plate = Frame(0);
    const engine::Rect r = lrt->PixelRect();
    ASSERT_GT(r.width, 100);
    const float px = 60.0f * r.width / 560.0f;  // the label's pixel size
    text->text = "HH";
    using A = engine::TextAnchor;
    struct Case {
        A anchor;
        int column, row;  // 0 left/upper, 1 centre/middle, 2 right/lower
    } cases[] = {{A::UpperLeft, 0, 0},   {A::UpperCenter, 1, 0},  {A::UpperRight, 2, 0},
                 {A::MiddleLeft, 0, 1},  {A::MiddleCenter, 1, 1}, {A::MiddleRight, 2, 1},
                 {A::LowerLeft, 0, 2},   {A::LowerCenter, 1, 2},  {A::LowerRight, 2, 2}};
    for (const Case& c : cases) {
        text->alignment = c.anchor;
        const engine::Rect b = ChangedBounds(plate, Frame(0));
        const std::string at = "alignment " + std::to_string(static_cast<int>(c.anchor));
        ASSERT_GT(b.width, 0) << at << ": no text drawn";
        EXPECT_GE(b.xMin(), r.xMin() - 1) << at;
        EXPECT_LE(b.xMax(), r.xMax() + 1) << at;
        EXPECT_GE(b.yMin(), r.yMin() - 1) << at;
        EXPECT_LE(b.yMax(), r.yMax() + 1) << at;
        const float cx = (b.xMin() + b.xMax()) * 0.5f, cy = (b.yMin() + b.yMax()) * 0.5f;
        switch (c.column) {
            case 0: EXPECT_LT(b.xMin() - r.xMin(), 0.2f * px) << at; break;
            case 1: EXPECT_NEAR(cx, r.center().x, 2.5f) << at; break;
            default: EXPECT_LT(r.xMax() - b.xMax(), 0.2f * px) << at; break;
        }
        // The line box holds room above the capitals and below the baseline.
        switch (c.row) {
            case 0: EXPECT_LT(r.yMax() - b.yMax(), 0.4f * px) << at; break;
            case 1: EXPECT_NEAR(cy, r.center().y, 0.1f * px + 2) << at; break;
            default: EXPECT_LT(b.yMin() - r.yMin(), 0.4f * px) << at; break;
        }
    }

    // Too long for one line: wrapped at the rectangle's width, the lines centred in it.
    text->alignment = A::MiddleCenter;
    text->text = "Coffee with milk and a little syrup";
    const engine::Rect wrapped = ChangedBounds(plate, Frame(0));
    EXPECT_LE(wrapped.width, r.width + 1);
    EXPECT_GT(wrapped.height, 1.5f * px) << "not wrapped into several lines";
    EXPECT_NEAR((wrapped.xMin() + wrapped.xMax()) * 0.5f, r.center().x, 0.1f * px + 2);
    // Without wrapping the line overflows the rectangle evenly on both sides.
    text->wordWrap = false;
    text->text = "Coffee with milk and syrup";
    const engine::Rect overflow = ChangedBounds(plate, Frame(0));
    EXPECT_GT(overflow.width, r.width);
    EXPECT_NEAR((overflow.xMin() + overflow.xMax()) * 0.5f, r.center().x, 0.1f * px + 2);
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

// The first frame is drawn without the shadow (its pass starts with the second frame), so the
// pictures compared are later ones.
TEST_F(FrontendOffscreen, KeptProgramsDrawTheSamePictureAndABadCacheFileChangesNothing) {
    const std::string file = frontend::ProgramCachePath(options);
    ASSERT_FALSE(file.empty());
    Frame();
    const frontend::RgbaImage compiledPicture = Frame();
    const int built = window.programsCompiled();
    EXPECT_GT(built, 2);
    EXPECT_EQ(window.programsLoaded(), 0);
    ASSERT_TRUE(std::filesystem::exists(file)) << "no cache file written";
    std::vector<char> good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(good.size(), 64u);
    // Opens the window again over a cache file holding `bytes`, and draws two frames.
    auto reopen = [&](const std::vector<char>& bytes) {
        window.Close();
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(window.Open(options));
        Frame();
        return Frame();
    };
    auto differing = [&](const frontend::RgbaImage& img) {
        return DifferingPixels(img, compiledPicture, {0, 0, static_cast<float>(img.width), static_cast<float>(img.height)});
    };

    // Kept: every program comes from the file, and the picture is the same.
    EXPECT_EQ(differing(reopen(good)), 0);
    EXPECT_EQ(window.programsLoaded(), built);
    EXPECT_EQ(window.programsCompiled(), 0);

    std::vector<char> driver = good;
    driver[20] = static_cast<char>(driver[20] ^ 0x20);  // inside the driver's name
    std::vector<char> flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    // A damaged binary under a matching checksum: the file looks right, the driver refuses it.
    std::vector<char> refused = good;
    {
        auto u32 = [&](size_t at) {
            std::uint32_t v = 0;
            std::memcpy(&v, refused.data() + at, sizeof v);
            return v;
        };
        const size_t entry = 8 + 4 + 4 + u32(12) + 4;  // magic, layout, driver's name, count
        const size_t size = u32(entry + 12), bytes = entry + 24;
        refused[bytes + size / 2] = static_cast<char>(refused[bytes + size / 2] ^ 0x5A);
        std::uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<std::uint8_t>(refused[bytes + i])) * 1099511628211ull;
        std::memcpy(refused.data() + entry + 16, &h, sizeof h);
    }
    struct Case {
        const char* name;
        std::vector<char> bytes;
        const char* logged;
    } cases[] = {
        {"garbage", std::vector<char>(300, 'x'), "is not a program cache"},
        {"empty", std::vector<char>{}, "is not a program cache"},
        {"cut short", std::vector<char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 3)), "damaged"},
        {"a flipped byte", flipped, "damaged"},
        {"another driver", driver, "another GL driver"},
        {"refused by the driver", refused, "refuses"},
    };
    for (const Case& c : cases) {
        engine::LogCapture caseLog;
        EXPECT_EQ(differing(reopen(c.bytes)), 0) << c.name;
        const bool oneRefused = std::string(c.name) == "refused by the driver";  // the others still load
        EXPECT_EQ(window.programsLoaded(), oneRefused ? built - 1 : 0) << c.name;
        EXPECT_EQ(window.programsCompiled(), oneRefused ? 1 : built) << c.name;
        EXPECT_TRUE(caseLog.Contains(c.logged)) << c.name << ": no log line";
        // Rewritten whole: the next start takes every program from it.
        window.Close();
        EXPECT_TRUE(window.Open(options));
        Frame();
        Frame();
        EXPECT_EQ(window.programsLoaded(), built) << c.name << ": the file was not rewritten";
    }
}

// The cache is optional: whatever is in its place and is no regular file (a folder, a FIFO, a link
// to a device or to a file of the user's), or a file larger than a cache can be, never stops, hangs
// or floods a start. It is moved aside with one line (a giant is left unread), the programs are
// compiled, and a good file is written for the next start; what a link pointed at is untouched.
TEST_F(FrontendOffscreen, WhatIsInTheCacheFilesPlaceNeverStopsAStart) {
    namespace fs = std::filesystem;
    const fs::path file = frontend::ProgramCachePath(options);
    Frame();
    const int built = window.programsCompiled();
    ASSERT_GT(built, 2);
    window.Close();
    const fs::path user = ScratchDir("cache-user") / "notes.txt";
    std::ofstream(user) << "the user's own words\n";
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* logged;
    } cases[] = {
        {"a folder", [&] { fs::create_directories(file / "inside"); }, "is a folder; moved aside"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "is a FIFO; moved aside"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "is a symbolic link; moved aside"},
        {"a link to a user's file", [&] { fs::create_symlink(user, file); }, "is a symbolic link; moved aside"},
        {"a file larger than a cache can be",
         [&] {
             std::ofstream(file, std::ios::binary) << "CAFEGLPC";
             fs::resize_file(file, (64u << 20) + 1);  // sparse: no disk taken
         },
         "larger than a cache can be"},
    };
    for (const Case& c : cases) {
        std::vector<fs::path> left;
        for (const auto& e : fs::directory_iterator(file.parent_path())) left.push_back(e.path());
        for (const auto& p : left) fs::remove_all(p);
        c.setUp();
        {
            engine::LogCapture caseLog;
            ASSERT_TRUE(window.Open(options)) << c.name;
            Frame();
            EXPECT_EQ(window.programsLoaded(), 0) << c.name;
            EXPECT_EQ(window.programsCompiled(), built) << c.name;
            EXPECT_EQ(caseLog.Count(c.logged), 1u) << c.name;
            window.Close();
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.name << ": a good file is written";
        ASSERT_TRUE(window.Open(options));
        Frame();
        EXPECT_EQ(window.programsLoaded(), built) << c.name << ": the next start takes every program from it";
        window.Close();
        std::ifstream in(user);
        std::stringstream words;
        words << in.rdbuf();
        EXPECT_EQ(words.str(), "the user's own words\n") << c.name;
    }
    ASSERT_TRUE(window.Open(options));
}

TEST_F(FrontendOffscreen, ScreenCaptureWritesAPngOfThePicture) {
    const char* tmp = std::getenv("CAFE_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "frontend";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "capture.png").string();
    std::filesystem::remove(path);
    engine::TraceCapture trace;
    ASSERT_TRUE(engine::ScreenCapture::CaptureScreenshot(path, 2));
    // A file that cannot be written (its folder is missing) is reported as not captured.
    const std::string nowhere = (dir / "missing-folder" / "capture.png").string();
    ASSERT_TRUE(engine::ScreenCapture::CaptureScreenshot(nowhere));
    Frame();
    Frame();
    const auto records = trace.Of("screenshot");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["path"], path);
    EXPECT_EQ(records[0]["captured"], true);
    EXPECT_EQ(records[1]["path"], nowhere);
    EXPECT_EQ(records[1]["captured"], false);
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

TEST(FrontendWindow, ThePictureFillsTheWindowWhateverItsShape) {
    struct Case {
        const char* what;
        int w, h;
    } cases[] = {{"9:16", 270, 480}, {"square", 480, 480}, {"sideways", 300, 170}, {"9:21", 300, 700}, {"3:4", 300, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frontend::Window window;
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = c.w;
        o.height = c.h;
        ASSERT_TRUE(window.Open(o));
        EXPECT_EQ(window.pictureWidth(), c.w);
        EXPECT_EQ(window.pictureHeight(), c.h);
        EXPECT_EQ(engine::Screen::width(), c.w);
        EXPECT_EQ(engine::Screen::height(), c.h);
        EXPECT_FLOAT_EQ(engine::Screen::pixelsPerPoint(), 1.0f);  // the offscreen window is not doubled
    }
}

TEST(FrontendWindow, ADrawableSizedByItsOwnerIsThePictureUntilItIsGivenBack) {
    frontend::Window window;
    frontend::WindowOptions o;
    o.offscreen = true;
    o.audio = false;
    o.width = 270;
    o.height = 480;
    ASSERT_TRUE(window.Open(o));
    window.SetDrawableSize(135, 300, 0.5f);  // a backing store at half the scale, a little taller
    EXPECT_EQ(window.pictureWidth(), 135);
    EXPECT_EQ(window.pictureHeight(), 300);
    EXPECT_EQ(engine::Screen::width(), 135);
    EXPECT_EQ(engine::Screen::height(), 300);
    EXPECT_FLOAT_EQ(engine::Screen::pixelsPerPoint(), 0.5f);
    window.SetDrawableSize(0, 0);
    EXPECT_EQ(window.pictureWidth(), 270);
    EXPECT_EQ(engine::Screen::height(), 480);
    EXPECT_FLOAT_EQ(engine::Screen::pixelsPerPoint(), 1.0f);
}

// A window that checks only every n-th frame for GL errors (the browser page's, whose checks wait
// for its GPU process) still reports an error left by the frames between, at the next checked one.
TEST(FrontendWindow, AnErrorBetweenCheckedFramesIsReportedByTheNextCheck) {
    for (const int every : {1, 3}) {
        engine::LogCapture log;
        engine::Engine engine;
        demo::BuildDemoScene(engine);
        frontend::Window window;
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = 90;
        o.height = 160;
        o.keepPrograms = false;
        o.glCheckFrames = every;
        ASSERT_TRUE(window.Open(o));
        // Frames 0 to `every` (the last one checked), past the shadow map's setup on the second.
        for (int frame = 0; frame <= every; ++frame) window.Render(engine);
        const int before = window.glErrorCount();
        glBindTexture(GL_TEXTURE_2D + 12345, 0);  // an invalid target: GL_INVALID_ENUM, left pending
        std::vector<int> seen;
        for (int frame = 1; frame <= every; ++frame) {  // every-1 unchecked frames, then a checked one
            window.Render(engine);
            seen.push_back(window.glErrorCount() - before);
        }
        std::vector<int> expected(static_cast<size_t>(every), 0);
        expected.back() = 1;
        EXPECT_EQ(seen, expected) << "checking every " << every << " frames";
        EXPECT_TRUE(log.Contains("GL error 0x0500 after the scene")) << every;
        window.Close();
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
