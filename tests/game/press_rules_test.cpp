// The press rules of the drink buttons: both signals start a press, both must end to release it.
#include "gameplay/CommonInput.h"
#include "gameplay/PlayerInput.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One frame: the two signals as they stand, then the notifications counted so far.
struct Frame {
    bool ray;
    bool ui;
    int starts;
    int ends;
};

// The name becomes part of the test's name through the lambda at the end of the instantiation, so
// it must be unique and made of letters, digits or underscores.
struct PressCase {
    std::string name;
    std::vector<Frame> frames;
};

class PressRules : public ::testing::TestWithParam<PressCase> {};

// Plays the frames of a case against one PlayerInput. The expected counts are running totals, not
// the notifications of a single frame, so an extra start or end shows at the frame where it
// happens.
TEST_P(PressRules, NotifiesExactlyAsTheSignalsAgree) {
    engine::Engine engine;
    auto* input = engine.CreateObject("ui_button_milk")->AddComponent<PlayerInput>();
    int starts = 0;
    int ends = 0;
    input->OnStartTap().Subscribe([&] { ++starts; });
    input->OnEndTap().Subscribe([&] { ++ends; });
    engine::PointerEventData data;
    int index = 0;
    for (const Frame& f : GetParam().frames) {
        // Both signals are set before the step. PlayerInput compares them during the step, which
        // is why the counters are read after it.
        input->SetState(f.ray);
        // The ray state is written anew every frame, but a pointer event is sent only when the
        // element's state has to change, as a real pointer would do.
        if (f.ui != input->IsTapUI()) f.ui ? input->OnPointerDown(data) : input->OnPointerUp(data);
        engine.Step(1.0f / 60.0f);
        SCOPED_TRACE("frame " + std::to_string(index++));
        EXPECT_EQ(starts, f.starts);
        EXPECT_EQ(ends, f.ends);
        // Pressed means one start more than ends.
        EXPECT_EQ(input->LastState(), starts > ends);
    }
}

// In SlidingOffTheModelKeepsThePress, frame 1 has both signals and gives the start. Frames 2 and 3
// lose the ray but keep the pointer, so the counts stay 1 and 0. Frame 4 loses the pointer too and
// brings the end. The two cases that never start have one signal throughout and so must not end
// either.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressRules,
    ::testing::Values(
        PressCase{"HeldOnBothStartsOnce", {{true, true, 1, 0}, {true, true, 1, 0}, {true, true, 1, 0}}},
        PressCase{"SlidingOffTheModelKeepsThePress",
                  {{true, true, 1, 0}, {false, true, 1, 0}, {false, true, 1, 0}, {false, false, 1, 1}}},
        PressCase{"LeavingTheElementKeepsThePress", {{true, true, 1, 0}, {true, false, 1, 0}, {false, false, 1, 1}}},
        PressCase{"RayWithoutPointerNeverStarts", {{true, false, 0, 0}, {true, false, 0, 0}, {false, false, 0, 0}}},
        PressCase{"PointerWithoutRayNeverStarts", {{false, true, 0, 0}, {false, false, 0, 0}}},
        PressCase{"PressAgainAfterRelease", {{true, true, 1, 0}, {false, false, 1, 1}, {true, true, 2, 1}}}),
    [](const auto& _info) { return _info.param.name; });

// Notifying with nobody subscribed must not keep the state from changing, in either direction.
TEST(PressRulesNoSubscribers, StillTogglesTheState) {
    engine::Engine engine;
    auto* input = engine.CreateObject("ui_button_coffee")->AddComponent<PlayerInput>();
    engine::PointerEventData data;
    input->SetState(true);
    input->OnPointerDown(data);
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(input->LastState());
    input->SetState(false);
    input->OnPointerUp(data);
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(input->LastState());
}

// The ray step writes a detector only when its button's touch state changes.
TEST(CommonInputRay, WritesOnlyOnChangeAndIgnoresOtherObjects) {
    engine::Screen::SetSize(1080, 1920);
    engine::Engine engine;
    engine::GameObject* camObject = engine.CreateObject("camera");
    // The camera stands five units in front of the button box at the origin. The wall box is three
    // units to the side, so each projected pixel meets one box.
    camObject->transform().SetPosition({0, 0, -5});
    auto* cam = camObject->AddComponent<engine::Camera>();
    // The button box and the wall box carry the same kind of collider and CommonInput is handed
    // neither; apart from their places only the names tell them apart.
    engine.CreateObject("button_coffee")->AddComponent<engine::BoxCollider>();
    engine::GameObject* other = engine.CreateObject("wall");
    other->transform().SetPosition({3, 0, 0});
    other->AddComponent<engine::BoxCollider>();

    auto* coffee = engine.CreateObject("ui_coffee")->AddComponent<PlayerInput>();
    auto* milk = engine.CreateObject("ui_milk")->AddComponent<PlayerInput>();
    auto* common = engine.CreateObject("input")->AddComponentWith<CommonInput>([&](CommonInput& _c) {
        _c.cam = cam;
        _c.playerInputCoffee = coffee;
        _c.playerInputMilk = milk;
    });
    (void)common;

    milk->SetState(true);  // set by hand (a build without touches): no touch change, so it stays
    const engine::Vec3 onButton = cam->WorldToScreenPoint({0, 0, 0});
    const engine::Vec3 onWall = cam->WorldToScreenPoint({3, 0, 0});
    // The finger starts on the wall: something is hit, but it is no drink button. Coffee stays off
    // and the milk state set by hand is untouched.
    engine::Input::BeginTouch(1, {onWall.x, onWall.y});
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(coffee->isTapRay);
    EXPECT_TRUE(milk->isTapRay);

    // The same finger slides onto the button, so the touch state of coffee changes and is written.
    engine::Input::MoveTouch(1, {onButton.x, onButton.y});
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(coffee->isTapRay);
    coffee->SetState(false);  // overridden by hand: stays until the touch state changes again
    // The finger has not moved, so there is no change to write and the value set by hand survives
    // the frame.
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(coffee->isTapRay);

    engine::Input::EndTouch(1);
    engine.Step(1.0f / 60.0f);
    // The second step shows that nothing is written later either. Milk is still on, though no
    // touch ever reached it.
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(coffee->isTapRay);
    EXPECT_TRUE(milk->isTapRay);
}

}  // namespace
