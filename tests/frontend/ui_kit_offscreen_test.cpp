// The interface kit as drawn: panels and buttons rounded with a soft shadow under them, a held
// button drawn smaller and darker until it is let go, a button that cannot be pressed greyed; and
// the kit's icons each drawn, each its own picture.
#include "frontend/Window.h"

#include "PixelProbe.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scene/UiIcons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using probe::Mean;
using probe::MeanAround;

constexpr engine::Color kBackdrop{0.95f, 0.9f, 0.82f, 1.0f};
constexpr engine::Color kPanel{0.23f, 0.16f, 0.12f, 1.0f};

class UiKitOffscreen : public ::testing::Test {
protected:
    void SetUp() override {
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = 270;
        o.height = 480;
        o.keepPrograms = false;
        ASSERT_TRUE(window.Open(o));
        engine::GameObject* canvasGo = engine.CreateObject("canvas");
        auto* canvas = canvasGo->AddComponent<engine::Canvas>();
        canvas->scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
        canvas->constantScaleFactor = 1;
        root = canvasGo;
        engine::GameObject* back = Element("backdrop", {0, 0}, {270, 480});
        back->AddComponent<engine::Image>()->color = kBackdrop;
    }
    void TearDown() override {
        EXPECT_FALSE(log.Contains("GL error"));
        window.Close();
    }
    // An element of `_size` pixels whose bottom-left corner is at `_at`.
    engine::GameObject* Element(const std::string& _name, engine::Vec2 _at, engine::Vec2 _size) {
        engine::GameObject* go = engine::CreateUIObject(engine, _name, root);
        auto* r = go->GetComponent<engine::RectTransform>();
        r->SetAnchors({0, 0}, {0, 0});
        r->SetPivot({0, 0});
        r->SetSizeDelta(_size);
        r->SetAnchoredPosition(_at);
        return go;
    }
    frontend::RgbaImage Frame(int _steps = 1) {
        for (int i = 0; i < _steps; ++i) engine.Step(1.0f / 60.0f);
        window.Render(engine);
        return window.ReadPicture();
    }
    static float Luma(const Mean& _m) { return 0.299f * _m.r + 0.587f * _m.g + 0.114f * _m.b; }
    static float Saturation(const Mean& _m) {
        const float hi = std::max({_m.r, _m.g, _m.b}), lo = std::min({_m.r, _m.g, _m.b});
        return hi - lo;
    }

    engine::LogCapture log;
    engine::Engine engine;
    frontend::Window window;
    engine::GameObject* root = nullptr;
};

// Each shape by its corner (cut round, or square), and by what lies just under its bottom edge (a
// shadow darker than the backdrop, or the backdrop itself).
TEST_F(UiKitOffscreen, PanelsAreRoundedAndRaisedByTheirShape) {
    struct Case {
        engine::ImageShape shape;
        bool button;
        bool rounded, shadowed;
    } cases[] = {{engine::ImageShape::Rect, false, false, false},
                 {engine::ImageShape::Rounded, false, true, false},
                 {engine::ImageShape::Panel, false, true, true},
                 {engine::ImageShape::Rect, true, true, true}};
    for (const Case& c : cases) {
        engine::GameObject* go = Element("shape", {60, 200}, {150, 80});
        auto* image = go->AddComponent<engine::Image>();
        image->color = kPanel;
        image->shape = c.shape;
        if (c.button) go->AddComponent<engine::Button>()->targetGraphic = image;
        const frontend::RgbaImage shown = Frame();
        const std::string at = "shape " + std::to_string(static_cast<int>(c.shape)) + (c.button ? " (button)" : "");
        const Mean corner = MeanAround(shown, {61, 278}, 0);
        const Mean middle = MeanAround(shown, {135, 240}, 2);
        EXPECT_LT(Luma(middle), 0.3f) << at;
        EXPECT_EQ(Luma(corner) > 0.6f, c.rounded) << at << ": the corner reads " << Luma(corner);
        const Mean under = MeanAround(shown, {135, 197}, 1);
        const float backdrop = Luma({kBackdrop.r, kBackdrop.g, kBackdrop.b});
        EXPECT_EQ(Luma(under) < backdrop - 0.04f, c.shadowed) << at << ": under it reads " << Luma(under);
        engine.Destroy(go);
        Frame();
    }
}

// A tall card's and a button's sides change smoothly from row to row, rim and all: no line where a
// lit part of the edge stops.
TEST_F(UiKitOffscreen, ShapesHaveNoSeamDownTheirSides) {
    struct Case {
        const char* name;
        bool button;
        engine::Vec2 size;
    } cases[] = {{"panel", false, {150, 300}}, {"button", true, {150, 90}}};
    for (const Case& c : cases) {
        engine::GameObject* go = Element(c.name, {60, 100}, c.size);
        auto* image = go->AddComponent<engine::Image>();
        image->color = kPanel;
        image->shape = engine::ImageShape::Panel;
        if (c.button) go->AddComponent<engine::Button>()->targetGraphic = image;
        const frontend::RgbaImage shown = Frame();
        // The outer two columns of each side, between the rounded corners (a button's radius is a
        // fifth of its height here, about 20 pixels; a margin of 24 clears them and its darker lip).
        const int bottom = 100 + 24, top = 100 + static_cast<int>(c.size.y) - 24;
        for (const int x : {60, 61, 60 + static_cast<int>(c.size.x) - 2, 60 + static_cast<int>(c.size.x) - 1}) {
            float worst = 0;
            int at = 0;
            for (int y = bottom; y < top; ++y) {
                const float step = std::abs(Luma(MeanAround(shown, {static_cast<float>(x), static_cast<float>(y + 1)}, 0)) -
                                            Luma(MeanAround(shown, {static_cast<float>(x), static_cast<float>(y)}, 0)));
                if (step > worst) worst = step, at = y;
            }
            EXPECT_LT(worst, 0.03f) << c.name << ": a step of " << worst << " at column " << x << ", row " << at;
        }
        engine.Destroy(go);
        Frame();
    }
}

// A label made smaller to fit its box keeps air on the sides it is not aligned to rather than
// running into the edges; one that fits at its size is left as it is.
TEST_F(UiKitOffscreen, LabelsShrunkToFitKeepAirOnTheirSides) {
    struct Case {
        const char* words;
        engine::TextAnchor align;
        bool shrinks;
    } cases[] = {{"Поделиться", engine::TextAnchor::MiddleCenter, true},
                 {"Поделиться", engine::TextAnchor::MiddleLeft, true},
                 {"999999", engine::TextAnchor::MiddleRight, true},
                 {"Day", engine::TextAnchor::MiddleCenter, false}};
    for (const Case& c : cases) {
        engine::GameObject* go = Element("label", {60, 200}, {100, 40});
        go->AddComponentWith<engine::Text>([&](engine::Text& _t) {
            _t.text = c.words;
            _t.fontSize = 30;
            _t.alignment = c.align;
            _t.shrinkToFit = true;
        });
        Frame();
        const std::vector<frontend::DrawnLabel> labels = window.drawnLabels();
        ASSERT_EQ(labels.size(), 1u) << c.words;
        const frontend::DrawnLabel& l = labels[0];
        EXPECT_EQ(l.pixelSize < 30, c.shrinks) << c.words << " at " << l.pixelSize;
        if (c.shrinks) {
            const float air = 0.15f * static_cast<float>(l.pixelSize);
            if (c.align != engine::TextAnchor::MiddleLeft) {
                EXPECT_GE(l.box.xMin() - l.rect.xMin(), air) << c.words << ": no air on the left";
            }
            if (c.align != engine::TextAnchor::MiddleRight) {
                EXPECT_GE(l.rect.xMax() - l.box.xMax(), air) << c.words << ": no air on the right";
            }
        }
        engine.Destroy(go);
        Frame();
    }
}

// A button goes down over a few frames while held (about 70 ms), and springs back as quickly.
TEST_F(UiKitOffscreen, AHeldButtonShrinksAndDarkensUntilLetGoAndADisabledOneIsGrey) {
    engine::GameObject* go = Element("button", {60, 200}, {150, 80});
    auto* image = go->AddComponent<engine::Image>();
    image->color = engine::Color(0.95f, 0.66f, 0.23f, 1.0f);  // caramel
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = image;
    const frontend::RgbaImage up = Frame();

    engine::PointerEventData finger;
    button->OnPointerDown(finger);
    const frontend::RgbaImage going = Frame();
    const frontend::RgbaImage held = Frame(6);
    const float upLuma = Luma(MeanAround(up, {135, 240}, 2)), heldLuma = Luma(MeanAround(held, {135, 240}, 2));
    const float goingLuma = Luma(MeanAround(going, {135, 240}, 2));
    EXPECT_LT(goingLuma, upLuma - 0.005f) << "the first frame of the press shows nothing";
    EXPECT_GT(goingLuma, heldLuma + 0.005f) << "the press is all there in its first frame";
    EXPECT_LT(Luma(MeanAround(held, {135, 240}, 2)), Luma(MeanAround(up, {135, 240}, 2)) - 0.05f) << "not darker while held";
    // Smaller: fewer pixels of its own colour.
    const auto ownPixels = [](const frontend::RgbaImage& _p) {
        int n = 0;
        for (int y = 190; y < 290; ++y)
            for (int x = 50; x < 220; ++x) {
                const auto c = _p.At(x, y);
                if (c.r > c.g + 40 && c.g > c.b + 60) ++n;  // caramel, lit or shaded
            }
        return n;
    };
    EXPECT_LT(ownPixels(held), ownPixels(up) * 0.95) << "not smaller while held";

    button->OnPointerUp(finger);
    const frontend::RgbaImage springing = Frame();
    EXPECT_LT(Luma(MeanAround(springing, {135, 240}, 2)), upLuma - 0.005f) << "back up at once";
    const frontend::RgbaImage released = Frame(6);
    EXPECT_NEAR(Luma(MeanAround(released, {135, 240}, 2)), Luma(MeanAround(up, {135, 240}, 2)), 0.01f);

    button->interactable = false;
    const frontend::RgbaImage disabled = Frame();
    EXPECT_LT(Saturation(MeanAround(disabled, {135, 240}, 2)), 0.6f * Saturation(MeanAround(up, {135, 240}, 2)));
    // Nor does it press.
    button->OnPointerDown(finger);
    const frontend::RgbaImage stillGrey = Frame(6);
    EXPECT_NEAR(Luma(MeanAround(stillGrey, {135, 240}, 2)), Luma(MeanAround(disabled, {135, 240}, 2)), 0.01f);
}

// Made art is painted when it is first drawn, not when it is made: a switch hidden with its window
// costs nothing, and the first picture that shows it shows it whole.
TEST_F(UiKitOffscreen, ArtPaintedWhenFirstDrawnIsWholeInThatPicture) {
    const engine::Color track{0.9f, 0.1f, 0.1f, 1.0f}, knob{0.1f, 0.1f, 0.9f, 1.0f};
    const auto sprite = scenes::icons::Switch(true, track, knob, 64);
    ASSERT_TRUE(sprite && sprite->texture);
    EXPECT_EQ(sprite->width, 128.0f) << "its size is known before it is painted";
    engine::GameObject* window = Element("window", {75, 200}, {120, 60});
    window->AddComponent<engine::Image>()->sprite = sprite;
    window->SetActive(false);
    (void)Frame();
    EXPECT_FALSE(sprite->texture->made()) << "painted while hidden";

    window->SetActive(true);
    const frontend::RgbaImage shown = Frame();
    EXPECT_TRUE(sprite->texture->made());
    // The knob at the right, the track at the left: both in the first picture that shows them.
    EXPECT_LT(MeanAround(shown, {165, 230}, 2).DistanceTo({knob.r, knob.g, knob.b}), 0.1f);
    EXPECT_LT(MeanAround(shown, {100, 222}, 2).DistanceTo({track.r, track.g, track.b}), 0.1f);
    EXPECT_FALSE(log.Contains("scaled")) << "painted at another size than promised";
}

// The icons: each covers a fair part of its square, and no two are the same.
TEST(UiIcons, EachIsDrawnAndItsOwn) {
    using scenes::icons::Icon;
    const Icon all[] = {Icon::Gift, Icon::Settings, Icon::View,  Icon::Cups,       Icon::Back,         Icon::Close,
                        Icon::Share, Icon::Coin,    Icon::Tick,  Icon::LoadingCup, Icon::LoadingCoffee};
    engine::LogCapture log;
    std::vector<std::vector<int>> masks;
    for (const Icon icon : all) {
        const auto sprite = scenes::icons::Make(icon, 48);
        ASSERT_TRUE(sprite && sprite->texture);
        const engine::Texture& t = *sprite->texture;
        std::vector<int> mask;
        int covered = 0;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) {
                const bool on = t.GetPixel(x, y).a > 0.5f;
                mask.push_back(on ? 1 : 0);
                covered += on ? 1 : 0;
            }
        const float share = static_cast<float>(covered) / static_cast<float>(t.width() * t.height());
        EXPECT_GT(share, 0.08f) << sprite->name;
        EXPECT_LT(share, 0.99f) << sprite->name;
        for (const std::vector<int>& other : masks) EXPECT_NE(mask, other) << sprite->name << " looks like another icon";
        masks.push_back(std::move(mask));
    }
    EXPECT_FALSE(log.Contains("scaled")) << "an icon painted at another size than promised";
}

}  // namespace
