// How the scene pass saves work without changing the picture: the shadow map is drawn again only
// when a caster or the light changed (and then shows the change), a renderer's slots that a later
// slot draws over are left out, and so are blended slots that draw nothing; under an opaque image
// of the interface over the whole picture the scene is not drawn at all.
#include "DemoScene.h"
#include "frontend/Window.h"
#include "frontend/src/SceneRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>


namespace {

int Differing(const frontend::RgbaImage& a, const frontend::RgbaImage& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

std::shared_ptr<engine::Material> Flat(unsigned hex, std::string_view shader = "Standard", float alpha = 1.0f) {
    auto m = std::make_shared<engine::Material>(engine::Shader::Find(shader));
    m->SetColor(engine::Color::FromHex(hex, alpha));
    if (alpha < 1.0f) m->SetTransparent(true);
    return m;
}

class SceneDrawing : public ::testing::Test {
public:
    void SetUp() override { Open(); }
    void TearDown() override {
        EXPECT_FALSE(log.Contains("GL error")) << "GL errors were logged";
        EXPECT_EQ(window.glErrorCount(), 0);
        window.Close();
    }
    void Open() {
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = 270;
        o.height = 480;
        o.keepPrograms = false;
        ASSERT_TRUE(window.Open(o));
    }
    // The demo scene with a box that casts its shadow over the cups.
    void Build(engine::Engine& e) {
        scene = demo::BuildDemoScene(e);
        scene.light->shadows = engine::LightShadows::Soft;
        caster = e.CreateObject("caster");
        caster->transform().SetPosition({0.3f, 1.6f, 0.2f});
        caster->AddComponent<engine::MeshFilter>()->SetMesh(engine::MeshBuilder::Box({0.5f, 0.5f, 0.5f}));
        caster->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(Flat(0x3366AA));
    }
    frontend::RgbaImage Frame() { return Frame(engine); }
    frontend::RgbaImage Frame(engine::Engine& e) {
        window.Render(e);
        return window.ReadPicture();
    }

    engine::LogCapture log;
    engine::Engine engine;
    frontend::Window window;
    demo::DemoScene scene;
    engine::GameObject* caster = nullptr;
};

TEST_F(SceneDrawing, TheShadowMapIsKeptWhileNothingMoves) {
    Build(engine);
    Frame();  // the first frame has no shadow yet
    const frontend::RgbaImage first = Frame();
    const std::uint64_t passes = window.shadowPasses();
    EXPECT_EQ(passes, 1u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Differing(Frame(), first), 0) << "frame " << i;
    EXPECT_EQ(window.shadowPasses(), passes);
}

// Each change is drawn into a fresh map, and the picture is what a new window draws of the changed
// scene from scratch.
TEST_F(SceneDrawing, TheShadowMapIsDrawnAgainWhenACasterOrTheLightChanges) {
    struct Case {
        const char* name;
        std::function<void(SceneDrawing&)> change;
    };
    const Case cases[] = {
        {"the caster moves (within the bounds of all casters)", [](SceneDrawing& t) { t.caster->transform().SetPosition({0.1f, 1.6f, 0.2f}); }},
        {"the caster moves far", [](SceneDrawing& t) { t.caster->transform().SetPosition({-0.2f, 1.5f, 0.1f}); }},
        {"the caster turns", [](SceneDrawing& t) { t.caster->transform().SetEulerAngles({0, 40, 20}); }},
        {"the caster's mesh changes", [](SceneDrawing& t) {
             t.caster->GetComponent<engine::MeshFilter>()->SetMesh(engine::MeshBuilder::Box({0.9f, 0.2f, 0.5f}));
         }},
        {"the caster stops casting", [](SceneDrawing& t) { t.caster->GetComponent<engine::MeshRenderer>()->castShadows = false; }},
        {"the light turns", [](SceneDrawing& t) { t.scene.light->gameObject().transform().SetEulerAngles({60, 20, 0}); }},
    };
    for (const Case& c : cases) {
        engine::Engine e;
        Build(e);
        Frame(e);
        const frontend::RgbaImage before = Frame(e);
        const std::uint64_t passes = window.shadowPasses();
        c.change(*this);
        const frontend::RgbaImage after = Frame(e);
        EXPECT_EQ(window.shadowPasses(), passes + 1) << c.name;
        EXPECT_GT(Differing(after, before), 0) << c.name;

        window.Close();  // the changed scene drawn by a new window, whose first map is fresh
        Open();
        Frame(e);
        EXPECT_EQ(Differing(Frame(e), after), 0) << c.name << ": the kept map is not what the scene shows";
    }
}

// A slot drawn over by a later one changes nothing: the renderer draws as if it had the later
// slots only, with fewer draw calls.
TEST_F(SceneDrawing, SlotsALaterSlotDrawsOverAreLeftOut) {
    scene = demo::BuildDemoScene(engine);
    engine::GameObject* go = engine.CreateObject("bottle");
    go->transform().SetPosition({0.0f, 1.2f, -0.5f});
    go->AddComponent<engine::MeshFilter>()->SetMesh(engine::MeshBuilder::Cylinder(16, 0.2f, 0.6f));
    auto* r = go->AddComponent<engine::MeshRenderer>();
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<engine::Material>> all, shown;
    };
    auto red = Flat(0xCC2222), green = Flat(0x22CC22);
    auto glass = Flat(0xFFFFFF, "Cafe/Bottle", 0.9f), label = Flat(0xFFFFFF, "Cafe/Bottle");
    const Case cases[] = {
        {"opaque over opaque", {red, green}, {green}},
        {"an opaque bottle over its glass", {glass, label}, {label}},
    };
    for (const Case& c : cases) {
        r->SetSharedMaterials(c.shown);
        Frame();
        Frame();  // the shadow map drawn: the frames compared draw the same map
        const frontend::RgbaImage expected = Frame();
        const int calls = window.sceneDrawCalls();
        r->SetSharedMaterials(c.all);
        EXPECT_EQ(Differing(Frame(), expected), 0) << c.name;
        EXPECT_EQ(window.sceneDrawCalls(), calls) << c.name;
    }
}

// A blended slot whose every fragment has alpha 0 (a cup's front while it is poured, its hidden glass)
// is left out; one that shows anything is drawn.
TEST_F(SceneDrawing, BlendedSlotsThatDrawNothingAreLeftOut) {
    scene = demo::BuildDemoScene(engine);
    engine::GameObject* go = engine.CreateObject("front");
    go->transform().SetPosition({0.0f, 1.2f, -0.5f});
    go->AddComponent<engine::MeshFilter>()->SetMesh(engine::MeshBuilder::Cylinder(16, 0.3f, 0.6f));
    auto* r = go->AddComponent<engine::MeshRenderer>();
    auto painted = std::make_shared<engine::Texture>(4, 4, engine::Color(0.8f, 0.2f, 0.2f, 1.0f));
    auto with = [](std::shared_ptr<engine::Material> _m, float _alpha, std::shared_ptr<engine::Texture> _t) {
        _m->SetFloat("_Alpha", _alpha);
        if (_t) _m->SetMainTexture(std::move(_t));
        return _m;
    };
    struct Case {
        const char* name;
        std::shared_ptr<engine::Material> material;
        bool drawn;
    };
    const Case cases[] = {
        {"a clear colour", Flat(0xFFFFFF, "Cafe/CupSide", 0.0f), false},
        {"glass at _Alpha 0", with(Flat(0xFFFFFF, "Cafe/CupSide", 0.25f), 0.0f, nullptr), false},
        {"a clear plain surface", Flat(0xFFFFFF, "Standard", 0.0f), false},
        {"a painted front, clear", with(Flat(0xFFFFFF, "Cafe/CupSide", 0.0f), 0.25f, painted), false},
        {"a painted front at _Alpha 0 (its paint shows)", with(Flat(0xFFFFFF, "Cafe/CupSide", 0.5f), 0.0f, painted), true},
        {"a faint glass", Flat(0xFFFFFF, "Cafe/CupSide", 0.25f), true},
    };
    go->SetActive(false);
    Frame();
    Frame();  // the shadow map drawn: the frames compared draw the same map
    const frontend::RgbaImage without = Frame();
    const int calls = window.sceneDrawCalls();
    go->SetActive(true);
    for (const Case& c : cases) {
        r->SetSharedMaterial(c.material);
        const frontend::RgbaImage shown = Frame();
        if (c.drawn) {
            EXPECT_GT(Differing(shown, without), 0) << c.name;
            EXPECT_GT(window.sceneDrawCalls(), calls) << c.name;
        } else {
            EXPECT_EQ(Differing(shown, without), 0) << c.name;
            EXPECT_EQ(window.sceneDrawCalls(), calls) << c.name;
        }
    }
}

// An opaque plain image over the whole picture (the curtain play opens under) hides the scene: the
// frame is drawn without it, what the interface draws over the image still shows, and the picture is
// the one drawn with the scene under it. Anything the scene could show through is drawn as before.
TEST_F(SceneDrawing, AnOpaqueImageOverTheWholePictureLeavesTheSceneUndrawn) {
    Build(engine);
    engine::GameObject* canvasGo = engine.CreateObject("canvas");
    auto* canvas = canvasGo->AddComponent<engine::Canvas>();
    canvas->scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    canvas->constantScaleFactor = 1;
    auto element = [&](const char* _name, engine::Vec2 _at, engine::Vec2 _size, engine::Color _color) {
        engine::GameObject* go = engine::CreateUIObject(engine, _name, canvasGo);
        auto* r = go->GetComponent<engine::RectTransform>();
        r->SetAnchors({0, 0}, {0, 0});
        r->SetPivot({0, 0});
        r->SetSizeDelta(_size);
        r->SetAnchoredPosition(_at);
        auto* image = go->AddComponent<engine::Image>();
        image->color = _color;
        return image;
    };
    engine::Image* cover = element("curtain", {0, 0}, {270, 480}, engine::Color::FromHex(0xF5E6D3));
    engine::Image* over = element("label", {100, 200}, {40, 40}, engine::Color::FromHex(0x3366AA));
    auto* rect = cover->gameObject().GetComponent<engine::RectTransform>();
    struct Case {
        const char* name;
        std::function<void()> set;
        bool covers;
        bool sceneShows;  // somewhere past the image
    };
    const Case cases[] = {
        {"opaque over the whole picture", [] {}, true, false},
        {"all but one row", [&] { rect->SetSizeDelta({270, 479}); }, false, false},
        {"half the picture", [&] { rect->SetSizeDelta({135, 480}); }, false, true},
        {"nearly opaque", [&] { cover->color.a = 0.99f; }, false, false},
        {"a picture of its own (it may be clear in places)",
         [&] { cover->sprite = engine::Sprite::Create(std::make_shared<engine::Texture>(4, 4)); }, false, false},
        {"turned", [&] { cover->gameObject().transform().SetLocalEulerAngles({0, 0, 10}); }, false, true},
    };
    for (const Case& c : cases) {
        rect->SetSizeDelta({270, 480});
        cover->gameObject().transform().SetLocalEulerAngles({0, 0, 0});
        cover->color.a = 1.0f;
        cover->sprite = nullptr;
        c.set();
        engine.Step(1.0f / 60.0f);
        const std::uint64_t covered = window.coveredFrames();
        const frontend::RgbaImage shown = Frame();
        EXPECT_EQ(window.coveredFrames(), covered + (c.covers ? 1 : 0)) << c.name;
        // The same picture as with a scene that draws nothing under it.
        for (engine::MeshRenderer* r : engine.FindAllActive<engine::MeshRenderer>()) r->SetEnabled(false);
        const frontend::RgbaImage bare = Frame();
        for (engine::MeshRenderer* r : engine.FindAllActive<engine::MeshRenderer>()) r->SetEnabled(true);
        if (c.covers) {
            EXPECT_EQ(Differing(shown, bare), 0) << c.name;
            const auto at = shown.At(120, 220);  // the image drawn over the curtain
            EXPECT_LT(at.r, 0x50) << c.name;
            EXPECT_GT(at.b, 0x90) << c.name;
        } else if (c.sceneShows) {
            EXPECT_GT(Differing(shown, bare), 0) << c.name << ": the scene shows past it";
        }
    }
    EXPECT_TRUE(over->gameObject().activeInHierarchy());
}

TEST(VisibleSlots, ALaterSlotHidesAnEarlierOneOnlyWhenItReplacesItsFragments) {
    using frontend::SlotInfo;
    const SlotInfo opaque{false, 2000, false}, opaqueEarlierQueue{false, 1000, false};
    const SlotInfo blended{true, 3000, false}, covering{true, 3000, true};
    struct Case {
        const char* name;
        std::vector<SlotInfo> slots;
        std::vector<bool> visible;
    };
    const Case cases[] = {
        {"one slot", {opaque}, {true}},
        {"opaque, then opaque", {opaque, opaque}, {false, true}},
        {"opaque, then opaque drawn earlier", {opaque, opaqueEarlierQueue}, {true, true}},
        {"blended, then a blended one that covers", {blended, covering}, {false, true}},
        {"blended, then a blended one that does not cover", {blended, blended}, {true, true}},
        {"opaque, then one that covers (it writes no depth)", {opaque, covering}, {true, true}},
        {"blended, then opaque (the blended one draws later, over it)", {blended, opaque}, {true, true}},
        {"three opaque", {opaque, opaque, opaque}, {false, false, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(frontend::VisibleSlots(c.slots), c.visible) << c.name;
}

}  // namespace
