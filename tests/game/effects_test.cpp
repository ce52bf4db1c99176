// The decorative effects: each loop's timings (stepped with Engine::Step), the material chosen by the
// graphics device, and the frame-time overlay with its F3 toggle.
#include "effects/ChangeMaterial.h"
#include "effects/DecorativeTweens.h"
#include "effects/FPSDisplay.h"

#include "framework/access/Options.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace effects_test {

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

constexpr float kDt = 0.05f;

class Effects : public ::testing::Test {
protected:
    // A fixed seed makes whatever is drawn from the engine's random numbers come out the same in
    // every run, so the limits in the shake tests do not depend on luck.
    void SetUp() override { engine::Random::Seed(7); }
    // The screen size is static and outlives the engine of the test, so it is put back for the
    // tests that follow.
    void TearDown() override { engine::Screen::SetSize(1080, 1920); }
    // The canvas is made at the first call and shared by the later elements of the same test.
    // Tests that need no canvas do without one.
    engine::GameObject* Element(const char* _name) {
        if (!canvas) {
            canvas = e.CreateObject("canvas");
            canvas->AddComponent<engine::Canvas>();
        }
        return engine::CreateUIObject(e, _name, canvas);
    }
    // The first frame runs the components' Start (their tweens start there); then `_seconds` more.
    void Begin() { e.Step(kDt); }
    void Run(float _seconds) {
        // Rounds to the nearest frame: a quotient of 18.999 from inexact floats gives 19 frames,
        // where cutting it off would lose one and shift the later marks.
        const int frames = static_cast<int>(std::lround(_seconds / kDt));
        for (int i = 0; i < frames; ++i) e.Step(kDt);
    }
    engine::Engine e;
    // Not owned here; the canvas belongs to the engine above.
    engine::GameObject* canvas = nullptr;
};

void ExpectColor(const Color& _got, const Color& _want, const std::string& _when) {
    EXPECT_NEAR(_got.r, _want.r, 1e-3f) << _when;
    EXPECT_NEAR(_got.g, _want.g, 1e-3f) << _when;
    EXPECT_NEAR(_got.b, _want.b, 1e-3f) << _when;
    EXPECT_NEAR(_got.a, _want.a, 1e-3f) << _when;
}

TEST_F(Effects, ColorChangeVisitsTheFourColoursOncePerAnimationTimeAndRepeats) {
    engine::GameObject* go = Element("glow");
    auto* image = go->AddComponent<engine::Image>();
    // Four colours that differ clearly, the last one half transparent, so the test also sees that
    // alpha is animated.
    const Color c0{1, 0, 0, 1}, c1{0, 1, 0, 1}, c2{0, 0, 1, 1}, c3{1, 1, 0, 0.5f};
    go->AddComponentWith<ColorChange>([&](ColorChange& _c) {
        _c.animationTime = 1.0f;
        _c.color0 = c0;
        _c.color1 = c1;
        _c.color2 = c2;
        _c.color3 = c3;
    });
    Begin();
    ExpectColor(image->color, c0, "at the start");
    const struct {
        float at;
        // Times are counted from the end of Begin(). One loop is 4 s: the marks at 5 and 6 s are 1
        // and 2 s into the second loop, and 8 s is the start of the third.
        Color colour;
    } marks[] = {{1, c1}, {2, c2}, {3, c3}, {4, c0}, {5, c1}, {6, c2}, {8, c0}};
    float now = 0;
    for (const auto& m : marks) {
        // Runs just the time between two marks, so the marks have to be in rising order.
        Run(m.at - now);
        now = m.at;
        ExpectColor(image->color, m.colour, "after " + std::to_string(m.at) + " s");
    }
}

TEST_F(Effects, ColorChangeDefaultsToTenSecondsAColour) {
    // Read from components that are not attached to any object. Besides the colours this pins the
    // defaults of the other effects, on which the tests below base their times.
    EXPECT_FLOAT_EQ(ColorChange().animationTime, 10.0f);
    EXPECT_FLOAT_EQ(FlareMove().moveTime, 1.0f);
    EXPECT_FLOAT_EQ(FlareMove().interval, 2.0f);
    EXPECT_FLOAT_EQ(LightRotate().timeOneCircle, 3.0f);
    EXPECT_FALSE(LightRotate()._isLeftToward);
    EXPECT_FLOAT_EQ(ShakeRotate().interval, 1.0f);
    EXPECT_FLOAT_EQ(ShakeScale().interval, 1.0f);
}

TEST_F(Effects, FlareSweepsInMoveTimeWaitsAndJumpsBackWithItsYReset) {
    engine::GameObject* button = Element("button");
    engine::GameObject* flare = engine::CreateUIObject(e, "flare", button);
    auto* rect = flare->GetComponent<engine::RectTransform>();
    // Both coordinates start away from the sweep, so the checks show that the effect sets x to its
    // own range and y to 0.
    rect->SetAnchoredPosition({500, 40});
    button->AddComponentWith<FlareMove>([&](FlareMove& _f) {
        _f.flare = rect;
        _f.minX = -100;
        _f.maxX = 100;
    });
    Begin();
    // Default: 1 s of move (the default OutQuad ease: half the time is three quarters of the way), 2 s
    // of wait.
    const struct {
        float at;  // seconds into the loop
        float x;
    } marks[] = {{0.5f, 50}, {1.0f, 100}, {2.0f, 100}, {2.95f, 100}, {3.5f, 50}, {4.0f, 100}, {6.5f, 50}};
    float now = 0;
    for (const auto& m : marks) {
        Run(m.at - now);
        now = m.at;
        const Vec2 p = rect->anchoredPosition();
        EXPECT_NEAR(p.x, m.x, 1e-2f) << "after " << m.at << " s";
        EXPECT_FLOAT_EQ(p.y, 0) << "after " << m.at << " s";
    }
    // The clock stands at 6.5 s. Three seconds later it is half a second into the fourth loop, so
    // x is 50 again and y is back at 0.
    rect->SetAnchoredPosition({100, 55});  // someone else moves it: the next cycle puts it back
    Run(3.0f);
    EXPECT_NEAR(rect->anchoredPosition().x, 50, 1e-2f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 0);
}

// The direction flag and the sign of the z angle it should give: a positive turn without the flag,
// a negative one with it.
struct TurnCase {
    bool leftToward;
    float sign;
};

class LightTurns : public Effects, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(LightTurns, AWholeTurnInTimeOneCircleAtAConstantSpeed) {
    engine::GameObject* go = Element("light");
    // Starting at 30 degrees shows that the turn is added to the pose the object had and does not
    // begin at 0.
    go->transform().SetLocalEulerAngles({0, 0, 30});
    go->AddComponentWith<LightRotate>([&](LightRotate& _l) { _l._isLeftToward = GetParam().leftToward; });
    Begin();
    auto turned = [&] {  // degrees from the start pose, in (-180, 180]
        // Adding 540 keeps the remainder positive before 180 is taken off again. For z = 120 this
        // is 630, remainder 270, result 90; for z = 300 it is 810, remainder 90, result -90. An
        // exact half turn gives -180, which the next line makes 180.
        float z = std::fmod(go->transform().localEulerAngles().z - 30.0f + 540.0f, 360.0f) - 180.0f;
        return z <= -180.0f ? z + 360.0f : z;
    };
    Run(0.75f);  // a quarter of the default 3 s
    EXPECT_NEAR(turned(), 90.0f * GetParam().sign, 0.05f);
    Run(0.75f);
    // At half a turn a tiny rounding decides between nearly 180 and nearly -180, so the sign is
    // left out.
    EXPECT_NEAR(std::fabs(turned()), 180.0f, 0.05f);
    Run(0.75f);
    // Three quarters of a turn, 270 degrees, read as 90 the other way.
    EXPECT_NEAR(turned(), -90.0f * GetParam().sign, 0.05f);
    Run(0.75f + 0.75f);  // the next turn, a quarter in
    EXPECT_NEAR(turned(), 90.0f * GetParam().sign, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Directions, LightTurns, ::testing::Values(TurnCase{false, 1.0f}, TurnCase{true, -1.0f}),
                         [](const auto& i) { return i.param.leftToward ? std::string("left") : std::string("right"); });

TEST_F(Effects, RotationShakeMovesForTwoSecondsAboutZThenRestsForTheInterval) {
    engine::GameObject* go = Element("gift");
    go->AddComponent<ShakeRotate>();
    Begin();
    float most = 0;
    // 39 frames are 1.95 s, one frame short of the end of the shake, so the frame after the loop
    // must be the one that returns to rest.
    for (int i = 0; i < 39; ++i) {  // inside the 2 s shake
        Run(kDt);
        const Vec3 euler = go->transform().localEulerAngles();
        EXPECT_NEAR(euler.x, 0, 1e-3f);
        EXPECT_NEAR(euler.y, 0, 1e-3f);
        // Brings the angle from 0 to 360 into -180 to 180: 350 degrees become -10, so swings to
        // both sides are measured alike.
        float z = std::fmod(euler.z + 540.0f, 360.0f) - 180.0f;
        most = std::max(most, std::fabs(z));
        EXPECT_LE(std::fabs(z), 10.0f + 1e-3f);
    }
    // The limit of 10 alone would also hold for an object that never moves.
    EXPECT_GT(most, 2.0f) << "it shook";
    Run(kDt);  // 2 s: back exactly
    EXPECT_NEAR(go->transform().localEulerAngles().z, 0, 1e-3f);
    Run(0.9f);  // the wait
    EXPECT_NEAR(go->transform().localEulerAngles().z, 0, 1e-3f);
    // 2 s of shake, 0.9 s and 0.2 s make 3.1 s, so this is 0.1 s into the second cycle, which
    // starts at 3 s.
    Run(0.2f);  // the next cycle has begun
    EXPECT_GT(std::fabs(std::fmod(go->transform().localEulerAngles().z + 540.0f, 360.0f) - 180.0f), 1e-3f);
}

TEST_F(Effects, ScaleShakeMovesXAndYOnlyFadesOutAndRestsForTheInterval) {
    engine::GameObject* go = Element("start");
    go->AddComponent<ShakeScale>();
    Begin();
    // The largest swing of y in the first 15 frames, 0.75 s, and in the 24 frames after them. A
    // shake that fades must have the smaller one later.
    float early = 0, late = 0;
    for (int i = 0; i < 39; ++i) {
        Run(kDt);
        const Vec3 s = go->transform().localScale();
        EXPECT_NEAR(s.z, 1.0f, 1e-4f) << "no strength on z";
        // The two axes have limits of their own, 0.05 for x and 0.2 for y, so y is the one used to
        // measure the fading and the rest.
        EXPECT_LE(std::fabs(s.x - 1.0f), 0.05f + 1e-4f);
        EXPECT_LE(std::fabs(s.y - 1.0f), 0.2f + 1e-4f);
        (i < 15 ? early : late) = std::max(i < 15 ? early : late, std::fabs(s.y - 1.0f));
    }
    EXPECT_GT(early, late) << "it fades out";
    Run(kDt);
    EXPECT_NEAR(go->transform().localScale().y, 1.0f, 1e-4f);
    Run(0.9f);
    EXPECT_NEAR(go->transform().localScale().y, 1.0f, 1e-4f);
    Run(0.2f);
    EXPECT_GT(std::fabs(go->transform().localScale().y - 1.0f), 1e-4f) << "the next cycle has begun";
}

TEST_F(Effects, ActivatingAgainStartsNoSecondLoop) {
    engine::GameObject* go = Element("light");
    auto* light = go->AddComponent<LightRotate>();
    Begin();
    Run(0.75f);
    // The id names the running tween. If switching the object on again started another loop, the
    // component would hold a different id at the end.
    const engine::TweenId first = light->tween.id();
    go->SetActive(false);
    e.Step(kDt);
    go->SetActive(true);
    Run(0.5f);
    EXPECT_EQ(light->tween.id(), first);
}

// Reduced motion: the turning rays and both shakes stand still at the pose they started from, move
// again when it is taken back, and go back to that pose at once when it is asked for mid-way.
TEST_F(Effects, ReducedMotionStillsTheRaysAndTheShakesAndTakingItBackMovesThemAgain) {
    // An in-memory store stands in while the option is switched, so it goes in before the first
    // use of the options and is taken out at the end.
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
    using Brelk::Access::Options;
    // The three effects run through the same steps; a case says how to add its component and how
    // to measure its distance from rest. The lambdas capture nothing, which lets them be plain
    // function pointers.
    struct Case {
        const char* name;
        void (*add)(engine::GameObject&);
        // How far the object is from its rest pose.
        float (*away)(const engine::GameObject&);
    } cases[] = {
        {"LightRotate", [](engine::GameObject& _g) { _g.AddComponent<LightRotate>(); },
         [](const engine::GameObject& _g) {
             return std::fabs(std::fmod(_g.transform().localEulerAngles().z + 540.0f, 360.0f) - 180.0f);
         }},
        {"ShakeRotate", [](engine::GameObject& _g) { _g.AddComponent<ShakeRotate>(); },
         [](const engine::GameObject& _g) {
             return std::fabs(std::fmod(_g.transform().localEulerAngles().z + 540.0f, 360.0f) - 180.0f);
         }},
        {"ShakeScale", [](engine::GameObject& _g) { _g.AddComponent<ShakeScale>(); },
         [](const engine::GameObject& _g) { return std::fabs(_g.transform().localScale().y - 1.0f); }},
    };
    for (const Case& c : cases) {
        // Set before the component is added, so its very start already falls under reduced motion.
        Options::SetReduceMotion(true);
        engine::GameObject* go = Element(c.name);
        c.add(*go);
        Begin();
        Run(0.5f);
        EXPECT_LT(c.away(*go), 1e-4f) << c.name << " moved with reduced motion";
        Options::SetReduceMotion(false);
        Run(0.5f);
        // Half a second after the option is taken back, the rays should be about 60 degrees on, a
        // sixth of their 3 s turn.
        EXPECT_GT(c.away(*go), 1e-3f) << c.name << " did not move again";
        Options::SetReduceMotion(true);
        // No frame runs between the switch and this check, so the return to rest has to happen
        // inside the call that sets the option.
        EXPECT_LT(c.away(*go), 1e-4f) << c.name << " is not back at rest";
        Run(0.5f);
        EXPECT_LT(c.away(*go), 1e-4f) << c.name << " moved on";
        // Removed before the next case, so that a case has just its own effect listening to the
        // option.
        e.DestroyImmediate(go);
    }
    // The option is static like the store, so it is switched back while the store is still in
    // place.
    Options::SetReduceMotion(false);
    engine::PlayerPrefs::Install(nullptr);
}

struct MaterialCase {
    const char* version;
    bool withoutVertex;
};

class MaterialByDevice : public Effects, public ::testing::WithParamInterface<MaterialCase> {
protected:
    void TearDown() override {
        // The version is static and would carry over into later tests. This override replaces the
        // one of the base, so that one is called by hand.
        engine::Device::SetGraphicsDeviceVersion("");
        Effects::TearDown();
    }
};

TEST_P(MaterialByDevice, OpenGl2DevicesGetTheMaterialWithoutVertexEffects) {
    // Set before Begin(), as the component picks its material at its start.
    engine::Device::SetGraphicsDeviceVersion(GetParam().version);
    // The renderer begins with a third material, so the result shows that the component put one in
    // and does not pass because it did nothing.
    auto plain = std::make_shared<engine::Material>(engine::Shader::Find("Cafe/Plain"), "plain");
    auto full = std::make_shared<engine::Material>(engine::Shader::Find("Cafe/Wave"), "full");
    auto lite = std::make_shared<engine::Material>(engine::Shader::Find("Cafe/Flat"), "lite");
    engine::GameObject* go = e.CreateObject("curtain");
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(plain);
    go->AddComponentWith<ChangeMaterial>([&](ChangeMaterial& _c) {
        _c.defaultMat = full;
        _c.withoutVertexMat = lite;
    });
    Begin();
    EXPECT_EQ(renderer->sharedMaterial(), GetParam().withoutVertex ? lite : full) << GetParam().version;
}

// The match has to look at the version after the API's name. "OpenGL ES 3.2 Mesa 22.3.6" contains
// "2." in its driver part and still gets the full material, so a search for that piece alone would
// fail.
INSTANTIATE_TEST_SUITE_P(Versions, MaterialByDevice,
                         ::testing::Values(MaterialCase{"OpenGL ES 2.0 build 1.13@5776728", true},
                                           MaterialCase{"OpenGL 2.1 Mesa 22.3.6", true},
                                           MaterialCase{"OpenGL ES 3.2 Mesa 22.3.6", false},
                                           MaterialCase{"OpenGL ES 3.0 V@415.0", false},
                                           MaterialCase{"opengl es 2.0", false},  // case-sensitive
                                           MaterialCase{"Vulkan 1.1.0", false}, MaterialCase{"", false}));

TEST_F(Effects, ChangeMaterialWithoutTheChosenMaterialLeavesTheRenderer) {
    auto plain = std::make_shared<engine::Material>(engine::Shader::Find("Cafe/Plain"), "plain");
    engine::GameObject* go = e.CreateObject("curtain");
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(plain);
    // Added with neither material set, so whichever one the device calls for is missing and the
    // renderer must keep its own.
    go->AddComponent<ChangeMaterial>();
    Begin();
    EXPECT_EQ(renderer->sharedMaterial(), plain);
}

struct FormatCase {
    float deltaTime;
    const char* text;
};

class FrameTimeText : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FrameTimeText, MillisecondsWithOneDecimalAndWholeFrames) {
    EXPECT_EQ(FPSDisplay::Format(GetParam().deltaTime), GetParam().text);
}

// 1/60 s is 16.67 ms, shown as 16.7; 0.004 s gives 250 fps. A time of 0 has to print 0 fps and
// must not be divided by.
INSTANTIATE_TEST_SUITE_P(Times, FrameTimeText,
                         ::testing::Values(FormatCase{1.0f / 60, "16.7 ms (60 fps)"}, FormatCase{1.0f / 30, "33.3 ms (30 fps)"},
                                           FormatCase{0.1f, "100.0 ms (10 fps)"}, FormatCase{0.004f, "4.0 ms (250 fps)"},
                                           FormatCase{0.0f, "0.0 ms (0 fps)"}));  // nothing measured yet

TEST_F(Effects, FrameTimeOverlayIsTheTopStripAndSettlesAtTheSteadyRate) {
    engine::Screen::SetSize(1080, 1920);
    auto* display = e.CreateObject("fps")->AddComponent<FPSDisplay>();
    e.Step(1.0f / 60);
    EXPECT_EQ(display->stripHeight(), 38);
    engine::Text* label = display->label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->fontSize, 38);
    EXPECT_EQ(label->alignment, engine::TextAnchor::UpperLeft);
    ExpectColor(label->color, Color(0, 0, 0.5f, 1), "the text colour");
    const engine::Rect strip = label->gameObject().GetComponent<engine::RectTransform>()->PixelRect();
    EXPECT_NEAR(strip.xMin(), 0, 1e-3f);
    // The pixel rectangle counts y upwards, so an upper edge equal to the screen height puts the
    // strip at the top.
    EXPECT_NEAR(strip.yMax(), 1920, 1e-3f);
    EXPECT_NEAR(strip.width, 1080, 1e-3f);
    EXPECT_NEAR(strip.height, 38, 1e-3f);
    // The average starts at 0 and closes a tenth of the gap per frame. After 200 frames about
    // 0.9^200 of the gap is left, under a billionth, far below the tolerance.
    for (int i = 0; i < 200; ++i) e.Step(1.0f / 60);
    EXPECT_NEAR(display->deltaTime(), 1.0f / 60, 1e-5f);
    EXPECT_EQ(label->text, "16.7 ms (60 fps)");
}

TEST_F(Effects, FrameTimeOverlayIsAveragedATenthAFrame) {
    auto* display = e.CreateObject("fps")->AddComponent<FPSDisplay>();
    e.Step(0.1f);  // Start, and the first average: 0 + (0.1 - 0) * 0.1
    EXPECT_NEAR(display->deltaTime(), 0.01f, 1e-6f);
    e.Step(0.1f);
    // 0.01 + (0.1 - 0.01) * 0.1 = 0.019.
    EXPECT_NEAR(display->deltaTime(), 0.019f, 1e-6f);
    e.SetTimeScale(0.0f);  // real time counts, not game time
    e.Step(0.1f);
    // 0.019 + (0.1 - 0.019) * 0.1 = 0.0271. On game time the stopped clock would have fed in 0 and
    // pulled the average down to 0.0171.
    EXPECT_NEAR(display->deltaTime(), 0.0271f, 1e-6f);
}

TEST_F(Effects, F3ShowsAndHidesTheOverlay) {
    auto& overlay = e.GetOrAddSystem<FrameTimeOverlay>();
    // Counts visible labels by the end of their text, wherever they are in the scene. A second
    // strip would show as 2, and one left behind after hiding as 1.
    auto shownText = [&] {
        int labels = 0;
        e.VisitAll([&](engine::GameObject& _go) {
            if (auto* t = _go.GetComponent<engine::Text>(); t && _go.activeInHierarchy() && t->text.find(" fps)") != std::string::npos)
                ++labels;
        });
        return labels;
    };
    e.Step(kDt);
    e.Step(kDt);
    EXPECT_EQ(overlay.display(), nullptr);
    EXPECT_EQ(shownText(), 0);

    // A press held for one frame and then let go must switch once. The frames after the release
    // give the new display time to start and write its text.
    engine::Input::PressKey(engine::KeyCode::F3);
    e.Step(kDt);
    engine::Input::ReleaseKey(engine::KeyCode::F3);
    e.Step(kDt);
    e.Step(kDt);
    EXPECT_TRUE(overlay.shown);
    ASSERT_NE(overlay.display(), nullptr);
    EXPECT_EQ(shownText(), 1);

    engine::Input::PressKey(engine::KeyCode::F3);
    e.Step(kDt);
    engine::Input::ReleaseKey(engine::KeyCode::F3);
    e.Step(kDt);
    EXPECT_FALSE(overlay.shown);
    EXPECT_EQ(overlay.display(), nullptr);
    EXPECT_EQ(shownText(), 0) << "the strip went with it";

    // The key stays down for both frames here. Were it to switch on every frame it is held, the
    // second would hide the strip again.
    engine::Input::PressKey(engine::KeyCode::F3);  // and back
    e.Step(kDt);
    e.Step(kDt);
    EXPECT_EQ(shownText(), 1);
}

TEST_F(Effects, OverlayShownFromTheStartSurvivesASceneLoad) {
    e.RegisterScene("other", [](engine::Engine& _e) { _e.CreateObject("thing"); });
    // Switched on through the field instead of the key, before the first frame has run.
    e.GetOrAddSystem<FrameTimeOverlay>().shown = true;
    e.Step(kDt);
    e.Step(kDt);
    FPSDisplay* before = e.GetOrAddSystem<FrameTimeOverlay>().display();
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(e.LoadScene("other"));
    e.Step(kDt);
    e.Step(kDt);
    // The same pointer after the load means that the display was kept, not destroyed and made anew
    // for the new scene; its label has to have stayed with it.
    EXPECT_EQ(e.GetOrAddSystem<FrameTimeOverlay>().display(), before);
    EXPECT_NE(before->label(), nullptr);
}

}  // namespace

}  // namespace effects_test
