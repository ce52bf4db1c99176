/*
 * Drives a tray and a camera controller through a real engine at a fixed time step and checks
 * where things are after a known number of frames. Each fixture builds its scene in the
 * constructor and steps the engine once, so a test body begins with the controllers already wired.
 * A test then calls a controller method, advances the frames and compares transforms, partway
 * through the motion as well as at its end. Several tests start a second motion before the first
 * has finished, to pin down which of the two wins.
 */
#include "gameplay/CameraController.h"
#include "gameplay/TrayController.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace machine_tray_camera_test {

using namespace engine;

namespace {

// Ten frames make 0.5 s, the default animationTime checked for the tray, so five frames land on
// the halfway point.
constexpr float kDt = 0.05f;

void Frames(Engine& e, int frames) {
    for (int i = 0; i < frames; ++i) e.Step(kDt);
}

void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The angle in degrees between two orientations.
float AngleBetween(const Quat& a, const Quat& b) {
    // A quaternion and its negation are the same rotation, hence abs. The clamp matters because
    // rounding can push the dot product just above 1, where acos returns NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
    // The dot product is the cosine of half the angle, so the result is doubled: 0.7071 gives 45
    // degrees, which means a 90 degree turn.
    return glm::degrees(2.0f * std::acos(d));
}

class Tray : public testing::Test {
protected:
    // The in-view and off-view places differ only in x, 0 against 4, which lets the tests follow a
    // slide through TrayX() alone.
    Tray() {
        GameObject* inView = engine.CreateObject("Position0");
        inView->transform().SetPosition(Vec3(0, 1, 0));
        GameObject* offView = engine.CreateObject("Position1");
        offView->transform().SetPosition(Vec3(4, 1, 0));
        trayObject = engine.CreateObject("Tray");
        trayObject->SetActive(false);
        cake = engine.CreateObject("Cake", trayObject);
        cake->SetActive(false);
        tray = engine.CreateObject("TrayController")->AddComponent<TrayController>();
        tray->trayObject = trayObject;
        tray->cake = cake;
        tray->position0 = inView;
        tray->position1 = offView;
        engine.Step(kDt);
    }

    float TrayX() const { return trayObject->transform().position().x; }

    Engine engine;
    GameObject* trayObject = nullptr;
    GameObject* cake = nullptr;
    TrayController* tray = nullptr;
};

TEST_F(Tray, SlidesInLinearlyFromOffView) {
    EXPECT_FLOAT_EQ(tray->animationTime, 0.5f);
    tray->ShowTray();
    EXPECT_TRUE(trayObject->activeSelf());
    EXPECT_FLOAT_EQ(TrayX(), 4.0f) << "the slide starts off view";
    Frames(engine, 5);
    EXPECT_NEAR(TrayX(), 2.0f, 1e-4f) << "halfway at half time: a linear slide";
    Frames(engine, 5);
    ExpectNear(trayObject->transform().position(), Vec3(0, 1, 0), "in view after animationTime");
}

// With animationTime at 0.25 s a slide takes five frames. Four frames out cover 0.2 s, or 80% of
// the way from 0 to 4, which gives 3.2; the fifth frame both arrives and deactivates.
TEST_F(Tray, SlideOutDeactivatesOnlyWhenItArrives) {
    tray->animationTime = 0.25f;
    tray->ShowTray();
    Frames(engine, 5);
    tray->HideTray();
    Frames(engine, 4);
    EXPECT_TRUE(trayObject->activeSelf()) << "still sliding";
    EXPECT_NEAR(TrayX(), 3.2f, 1e-4f);
    Frames(engine, 1);
    EXPECT_FALSE(trayObject->activeSelf());
    ExpectNear(trayObject->transform().position(), Vec3(4, 1, 0), "off view");
}

// The slide out is stopped after 3 of its 10 frames. The 10 frames that follow outlast its
// remaining 7, so a leftover tween or end callback would have deactivated the tray by the final
// check.
TEST_F(Tray, ShowDuringSlideOutKeepsTheTrayInView) {
    tray->ShowTray();
    Frames(engine, 10);
    tray->HideTray();
    Frames(engine, 3);
    tray->ShowTray();
    Frames(engine, 10);
    EXPECT_TRUE(trayObject->activeSelf()) << "the cancelled slide out must not deactivate the tray";
    ExpectNear(trayObject->transform().position(), Vec3(0, 1, 0), "in view");
}

TEST_F(Tray, CakeGrowsFromNothingAndHides) {
    // A scale that is neither 0 nor 1 shows that ShowCake() resets the size itself instead of
    // growing from whatever was there.
    cake->transform().SetLocalScale(Vec3(3));
    tray->ShowCake();
    // activeSelf() reads the cake's own flag, so this holds although its parent tray is never
    // shown in this test.
    EXPECT_TRUE(cake->activeSelf());
    EXPECT_EQ(cake->transform().localScale(), Vec3(0));
    Frames(engine, 3);
    EXPECT_LT(cake->transform().localScale().x, 1.0f);
    Frames(engine, 1);  // 0.2 s
    EXPECT_EQ(cake->transform().localScale(), Vec3(1));
    tray->HideCake();
    EXPECT_FALSE(cake->activeSelf());
}

// Only trayObject is set; both positions and the cake stay null. The 12 frames, 0.6 s, outlast a
// default slide, so a delayed deactivation from HideTray() would show up too.
TEST(TrayUnset, MissingReferencesAreSkipped) {
    Engine engine;
    auto* tray = engine.CreateObject("TrayController")->AddComponent<TrayController>();
    tray->trayObject = engine.CreateObject("Tray");
    tray->ShowTray();
    tray->HideTray();
    tray->ShowCake();
    tray->HideCake();
    Frames(engine, 12);
    EXPECT_TRUE(tray->trayObject->activeSelf()) << "no place to slide to: the tray is left alone";
}

struct ViewCase {
    const char* name;
    void (*move)(CameraController&);
    int view;  // index into CameraViews::views
};

// Serves TEST_P and TEST_F alike. GetParam() is valid only in the TEST_P body, as the TEST_F tests
// run without a parameter.
class CameraViews : public testing::TestWithParam<ViewCase> {
protected:
    CameraViews() {
        GameObject* camObject = engine.CreateObject("Camera");
        camObject->transform().SetPosition(Vec3(0, 0, -10));
        camera = engine.CreateObject("CameraController")->AddComponent<CameraController>();
        camera->cam = camObject;
        // No two views share a position or rotation, so a move to the wrong one fails. View 2, for
        // example, sits at (3, 4, 3) with Euler angles (30, 40, 0).
        for (int i = 0; i < 5; ++i) {
            views[i] = engine.CreateObject("View" + std::to_string(i));
            views[i]->transform().SetPosition(Vec3(float(i + 1), float(2 * i), 3.0f));
            views[i]->transform().SetEulerAngles(Vec3(10.0f * float(i + 1), 20.0f * float(i), 0.0f));
        }
        // This order fixes the meaning of ViewCase::view: the index in each case below must match
        // the field assigned here.
        camera->menuTransform = views[0];
        camera->gameTransform = views[1];
        camera->targetDrinkTransform = views[2];
        camera->capShopTransform = views[3];
        camera->viewTransform = views[4];
        engine.Step(kDt);
    }

    Transform& Cam() { return camera->cam->transform(); }

    Engine engine;
    CameraController* camera = nullptr;
    GameObject* views[5] = {};
};

TEST_P(CameraViews, MovesToItsViewWithTheDefaultEase) {
    const ViewCase& c = GetParam();
    const Transform& view = views[c.view]->transform();
    // Copied before the move begins, because the halfway point is measured from the pose the
    // camera is about to leave.
    const Vec3 start = Cam().position();
    c.move(*camera);
    Frames(engine, 5);
    const Vec3 half = start + (view.position() - start) * Evaluate(kDefaultEase, 0.5f);
    ExpectNear(Cam().position(), half, "halfway, eased");
    Frames(engine, 5);
    ExpectNear(Cam().position(), view.position(), "position after animationTime");
    EXPECT_LT(AngleBetween(Cam().rotation(), view.rotation()), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Views, CameraViews,
                         testing::Values(ViewCase{"menu", [](CameraController& c) { c.MoveToMenu(); }, 0},
                                         ViewCase{"game", [](CameraController& c) { c.MoveToGame(); }, 1},
                                         ViewCase{"target_drink", [](CameraController& c) { c.MoveToTargetDrink(); },
                                                  2},
                                         ViewCase{"cap_shop", [](CameraController& c) { c.MoveToCapShop(); }, 3},
                                         ViewCase{"view", [](CameraController& c) { c.MoveToView(); }, 4}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CameraViews, NewMoveReplacesTheRunningOneFromTheCurrentPose) {
    camera->MoveToMenu();
    Frames(engine, 4);
    camera->MoveToGame();
    // Two tweens are expected for one move, which has to bring both position and rotation to the
    // view. A higher count would mean the menu move still competes for the same transform.
    EXPECT_EQ(engine.GetOrAddSystem<TweenSystem>().ActiveCount(), 2) << "the menu move must be killed";
    Frames(engine, 10);
    ExpectNear(Cam().position(), views[1]->transform().position(), "the game view");
    EXPECT_LT(AngleBetween(Cam().rotation(), views[1]->transform().rotation()), 0.01f);
}

// The null target must be noticed before the running move is cancelled. Four frames before the
// call and six after it complete the 0.5 s of the game move, so the camera still arrives on time.
TEST_F(CameraViews, MissingViewLeavesTheCameraWhereItIs) {
    camera->MoveToGame();
    Frames(engine, 4);
    camera->targetDrinkTransform = nullptr;
    camera->MoveToTargetDrink();
    Frames(engine, 6);
    ExpectNear(Cam().position(), views[1]->transform().position(), "the running move goes on");
}

}  // namespace

}  // namespace machine_tray_camera_test
