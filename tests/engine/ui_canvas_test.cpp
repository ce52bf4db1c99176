/*
 * Checks how canvas layout maps units to pixels, and how hit tests, draw items and world positions
 * agree with it. The screen size and the canvas scale mode give a scale factor; anchors, pivot and
 * offsets place an element in canvas units, and its Transform carries the result in pixels.
 * Changes flow both ways, since moving the Transform updates the anchored position. The image fill
 * test needs no engine.
 */
#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class UICanvas : public ::testing::Test {
protected:
    // The screen size is global and outlives the fixture's engine. Tests that never set it count
    // on 1080 x 1920, where one canvas unit is one pixel.
    void TearDown() override { Screen::SetSize(1080, 1920); }
    Engine engine;
};

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-2f);
    EXPECT_NEAR(r.y, y, 1e-2f);
    EXPECT_NEAR(r.width, w, 1e-2f);
    EXPECT_NEAR(r.height, h, 1e-2f);
}

// An element pinned 20 units from the top-right corner keeps its place in canvas units and scales
// in pixels with the screen.
TEST_F(UICanvas, ScalesToTheScreenAndKeepsAnchoredElementsInPlace) {
    struct Case {
        int w, h;
        CanvasScaleMode mode;
        float match;
        float scale;
    };
    // On 720 x 1600 the ratios to 1080 x 1920 are 0.667 and 0.833: FitInside takes the smaller,
    // Cover the larger. The log blend at 0.5 is the geometric mean, sqrt(16/9 * 9/16) = 1, where a
    // plain average would give about 1.17.
    const Case cases[] = {
        {1080, 1920, CanvasScaleMode::FitInside, 0, 1.0f},
        {720, 1600, CanvasScaleMode::FitInside, 0, 720.0f / 1080},   // narrower: the width limits
        {1920, 1080, CanvasScaleMode::FitInside, 0, 1080.0f / 1920}, // landscape: the height limits
        {720, 1600, CanvasScaleMode::Cover, 0, 1600.0f / 1920},
        {1920, 1080, CanvasScaleMode::MatchWidthOrHeight, 1, 1080.0f / 1920},
        {1920, 1080, CanvasScaleMode::MatchWidthOrHeight, 0.5f, 1.0f},  // log blend of 16/9 and 9/16
    };
    GameObject* root = engine.CreateObject("canvas");
    auto* canvas = root->AddComponent<Canvas>();
    GameObject* badge = CreateUIObject(engine, "badge", root);
    auto* rt = badge->GetComponent<RectTransform>();
    rt->SetAnchors({1, 1}, {1, 1});
    rt->SetPivot({1, 1});
    rt->SetSizeDelta({100, 50});
    rt->SetAnchoredPosition({-20, -20});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << static_cast<int>(c.mode));
        Screen::SetSize(c.w, c.h);
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        engine.Step(0.016f);
        const float s = c.scale;
        EXPECT_NEAR(canvas->scaleFactor(), s, 1e-4f);
        EXPECT_NEAR(canvas->size().x, c.w / s, 1e-2f);
        EXPECT_NEAR(canvas->size().y, c.h / s, 1e-2f);
        // The pivot is the top-right corner, 20 units in from the screen's corner, so the
        // lower-left corner lies 20 + 100 = 120 units left and 20 + 50 = 70 down. y grows upwards.
        ExpectRect(rt->PixelRect(), c.w - 120 * s, c.h - 70 * s, 100 * s, 50 * s);
        ExpectRect(rt->CanvasRect(), c.w / s - 120, c.h / s - 70, 100, 50);
        EXPECT_EQ(rt->anchoredPosition(), Vec2(-20, -20));
        const Vec2 p = canvas->CanvasToPixel({10, 30});
        EXPECT_NEAR(canvas->PixelToCanvas(p).y, 30, 1e-4f);
        // The Transform follows, so world positions of elements are pixels.
        EXPECT_NEAR(badge->transform().position().x, c.w - 20 * s, 1e-2f);
        // The position is that of the pivot, not of the rectangle's centre, which is why only the
        // 20 unit margin is subtracted.
        EXPECT_NEAR(badge->transform().position().y, c.h - 20 * s, 1e-2f);
    }
}

TEST_F(UICanvas, TurnedAndScaledElementsAreHitAndDrawnWhereTheyAre) {
    Screen::SetSize(1080, 1920);
    GameObject* root = engine.CreateObject("canvas");
    root->AddComponent<Canvas>();
    GameObject* bar = CreateUIObject(engine, "bar", root);
    auto* rt = bar->GetComponent<RectTransform>();
    rt->SetSizeDelta({200, 20});
    bar->transform().SetLocalEulerAngles({0, 0, 90});
    // The scale acts along the bar's own x axis before the turn, so it stretches the length to 200
    // * 1.5 = 300 and leaves the thickness at 20.
    bar->transform().SetLocalScale({1.5f, 1, 1});
    auto* img = bar->AddComponent<Image>();
    img->color = Color(1, 0, 0, 0.5f);
    // Now 300 units tall, 20 wide, around the centre.
    EXPECT_TRUE(rt->ContainsPixel({540, 960 + 140}));
    // The first point is 140 above the centre, inside the half length of 150 but outside the
    // unscaled 100. This one is 30 to the side, past the half thickness of 10, yet an unturned bar
    // would contain it.
    EXPECT_FALSE(rt->ContainsPixel({540 + 30, 960}));
    ExpectRect(rt->PixelRect(), 530, 810, 20, 300);

    const auto items = BuildDrawList(engine);
    // Stops the test here on a wrong count, since the checks below index the first item. The
    // canvas object carries no image and adds none.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].rotation, 90, 1e-3f);
    EXPECT_FLOAT_EQ(items[0].effectiveAlpha, 0.5f);
    ExpectRect(items[0].pixelRect, 530, 810, 20, 300);
}

TEST_F(UICanvas, MovingTheTransformIsTakenOverAsTheAnchoredPosition) {
    GameObject* root = engine.CreateObject("canvas");
    root->AddComponent<Canvas>();
    GameObject* coin = CreateUIObject(engine, "coin", root);
    auto* rt = coin->GetComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetAnchoredPosition({100, 100});
    EXPECT_NEAR(coin->transform().position().x, 100, 1e-3f);
    coin->transform().SetPosition({300, 400, 0});  // a tween moving it in world (pixel) space
    // Read back with no frame in between, so the getter itself must notice that the Transform has
    // moved.
    EXPECT_NEAR(rt->anchoredPosition().x, 300, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, 400, 1e-3f);
    Screen::SetSize(540, 960);  // half scale: the element follows its anchor
    engine.Step(0.016f);
    // At scale 0.5 the 300 units from the corner become 150 pixels, while the anchored position
    // stays in canvas units.
    EXPECT_NEAR(coin->transform().position().x, 150, 1e-3f);
    EXPECT_EQ(rt->anchoredPosition(), Vec2(300, 400));
}

TEST(UIImage, FilledImageShowsItsFillFromTheOrigin) {
    struct Case {
        FillMethod method;
        int origin;
        Vec4 region;
    };
    // Regions are min x, min y, max x, max y as fractions of the image. Origin 1 fills from the
    // far side, so a quarter covers 0.75 to 1.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, {0, 0, 0.25f, 1}},
        {FillMethod::Horizontal, 1, {0.75f, 0, 1, 1}},
        {FillMethod::Vertical, 0, {0, 0, 1, 0.25f}},
        {FillMethod::Vertical, 1, {0, 0.75f, 1, 1}},
    };
    Image img;
    img.type = ImageType::Filled;
    img.fillAmount = 0.25f;
    for (const auto& c : cases) {
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        EXPECT_EQ(img.VisibleRegion(), c.region);
    }
    img.fillAmount = 7;  // read clamped
    img.fillOrigin = 0;
    EXPECT_EQ(img.VisibleRegion(), Vec4(0, 0, 1, 1));
}

}  // namespace
}  // namespace engine
