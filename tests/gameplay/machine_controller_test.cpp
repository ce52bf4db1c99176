/*
 * Runs the coffee machine's controller in a bare engine and checks its lights, arrow, pouring
 * stream and effects. A fixture wires one machine and runs the frame that starts it; the tests
 * then call the controller and step fixed frames to see where each movement stands. The arrow and
 * the stream move by tweens, so results depend on the number of frames between calls, and the
 * stream ignores position updates while its own movement runs. The last tests leave references
 * unset or destroy the stream in mid-movement.
 */
#include "gameplay/MachineController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The frame counts in the tests rest on this step: the arrow's 0.5 s takes 10 frames and the
// stream's 0.15 s takes 3. Changing it means recounting them.
constexpr float kDt = 0.05f;

void Frames(Engine& e, int frames) {
    for (int i = 0; i < frames; ++i) e.Step(kDt);
}

std::shared_ptr<Material> NamedMaterial(const char* name) {
    // No shader is given, since the tests compare materials by pointer, name or colour and draw
    // nothing.
    return std::make_shared<Material>(nullptr, name);
}

// A machine as the scene sets it up: a body with five material slots (0 body, 3..1 the lights,
// 4 glass), an arrow, a stream and its two effects.
class Machine : public testing::Test {
protected:
    Machine() {
        GameObject* body = engine.CreateObject("Machine");
        renderer = body->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterials(
            {bodyMaterial, NamedMaterial("light"), NamedMaterial("light"), NamedMaterial("light"), glassMaterial});
        arrow = engine.CreateObject("Arrow", body);
        stream = engine.CreateObject("Pouring");
        // x and z are not zero, so a movement that should change only y would be caught if it
        // reset them.
        stream->transform().SetPosition(Vec3(2, 0, 7));
        GameObject* fx = engine.CreateObject("Effect");
        effect = fx->AddComponent<ParticleSystem>();
        colored = engine.CreateObject("EffectColor")->AddComponent<ParticleSystem>();
        // Sits on the same object as the renderer, but the renderer is still handed over
        // explicitly through the machine field.
        machine = body->AddComponent<MachineController>();
        machine->machine = renderer;
        machine->indicatorDefault = lightDefault;
        machine->indicatorCurrent = lightCurrent;
        machine->indicatorComplete = lightComplete;
        machine->arrow = arrow;
        machine->minAngle = 10;
        machine->maxAngle = 60;
        machine->upPositionY = 5;
        machine->downPositionY = -3;
        machine->pouring = stream;
        machine->pouringMaterial = streamMaterial;
        machine->effect = effect;
        machine->effectWithColor = colored;
        // Comes after all references are set, because the controller's start-up runs in this frame
        // and would otherwise find them empty.
        engine.Step(kDt);  // Start
    }

    float StreamY() const { return stream->transform().position().y; }
    float ArrowAngle() const { return arrow->transform().localEulerAngles().z; }
    // Counts the tweens of the whole engine, not only the machine's; the figures are exact because
    // nothing else in the fixture animates.
    int Tweens() { return engine.GetOrAddSystem<TweenSystem>().ActiveCount(); }

    Engine engine;
    std::shared_ptr<Material> bodyMaterial = NamedMaterial("body");
    std::shared_ptr<Material> glassMaterial = NamedMaterial("glass");
    // The fixture keeps its own pointers to the three light materials, so a test can check that a
    // slot holds this very object.
    std::shared_ptr<Material> lightDefault = NamedMaterial("default");
    std::shared_ptr<Material> lightCurrent = NamedMaterial("current");
    std::shared_ptr<Material> lightComplete = NamedMaterial("complete");
    std::shared_ptr<Material> streamMaterial = NamedMaterial("stream");
    MeshRenderer* renderer = nullptr;
    GameObject* arrow = nullptr;
    GameObject* stream = nullptr;
    ParticleSystem* effect = nullptr;
    ParticleSystem* colored = nullptr;
    MachineController* machine = nullptr;
};

enum class Light { Default, Current, Complete };

struct IndicatorCase {
    const char* name;
    int index;
    // Listed from slot 3 down because the first cup has the highest slot.
    Light slot3, slot2, slot1;  // cups 1, 2, 3
};

class MachineIndicator : public Machine, public testing::WithParamInterface<IndicatorCase> {};

TEST_P(MachineIndicator, LightsTheCupsOfTheLevelInSlotsThreeToOne) {
    const IndicatorCase& c = GetParam();
    machine->ShowIndicator(c.index);
    const auto slots = renderer->sharedMaterials();
    ASSERT_EQ(slots.size(), 5u);
    // Turns the expected state into the fixture's material, so the checks below compare pointers
    // and a mere copy of a light would fail.
    auto expected = [&](Light l) {
        return l == Light::Default ? lightDefault : l == Light::Current ? lightCurrent : lightComplete;
    };
    EXPECT_EQ(slots[3], expected(c.slot3));
    EXPECT_EQ(slots[2], expected(c.slot2));
    EXPECT_EQ(slots[1], expected(c.slot1));
    // The other slots keep what they showed (as the renderer's own copies of it).
    EXPECT_EQ(slots[0]->name.rfind("body", 0), 0u) << slots[0]->name;
    // rfind with position 0 is a test for the beginning of the name; a renderer's copy may add
    // something after it, so full equality would be too strict.
    EXPECT_EQ(slots[4]->name.rfind("glass", 0), 0u) << slots[4]->name;
}

// Cups before the index are complete, the one at the index is current and later ones are default.
// For index 1 that gives slot 3 complete, slot 2 current and slot 1 default; -1 leaves all three
// at default.
INSTANTIATE_TEST_SUITE_P(Cups, MachineIndicator,
                         testing::Values(IndicatorCase{"none", -1, Light::Default, Light::Default, Light::Default},
                                         IndicatorCase{"first", 0, Light::Current, Light::Default, Light::Default},
                                         IndicatorCase{"second", 1, Light::Complete, Light::Current, Light::Default},
                                         IndicatorCase{"third", 2, Light::Complete, Light::Complete, Light::Current}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Machine, IndicatorsAreTheSharedAssetsAndSurviveTheNextCall) {
    machine->ShowIndicator(1);
    machine->ShowIndicator(2);
    // Recoloured after it was assigned: the renderer shows the new colour only if slot 1, current
    // for index 2, holds the asset and not a copy.
    lightCurrent->SetColor(Color(0, 1, 0));
    EXPECT_EQ(renderer->sharedMaterials()[1]->color(), Color(0, 1, 0)) << "a light must show the asset itself";
    EXPECT_FALSE(renderer->HasInstance(1));
}

TEST_F(Machine, TooFewSlotsIsLoggedAndChangesNothing) {
    renderer->SetSharedMaterials({bodyMaterial, glassMaterial});
    LogCapture log;
    machine->ShowIndicator(0);
    // Even the pointers are unchanged, so the call has to give up before it touches or copies any
    // slot.
    EXPECT_EQ(renderer->sharedMaterials()[0], bodyMaterial);
    EXPECT_EQ(renderer->sharedMaterials()[1], glassMaterial);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
}

TEST_F(Machine, ArrowSwingsOnlyOnAChangeOfState) {
    machine->SetArrowState(false);
    EXPECT_EQ(Tweens(), 0) << "resting is the starting state";

    machine->SetArrowState(true);
    machine->SetArrowState(true);
    // One tween after two equal calls: the second returns without starting or restarting the
    // rotation.
    EXPECT_EQ(Tweens(), 1) << "a repeated state must not start a second rotation";
    EXPECT_TRUE(machine->lastState);
    // Nine frames make 0.45 s of the 0.5 s swing, so the arrow is still short of maxAngle; the
    // tenth frame ends it.
    Frames(engine, 9);
    EXPECT_LT(ArrowAngle(), 59.9f) << "still turning";
    Frames(engine, 1);  // 0.5 s
    EXPECT_NEAR(ArrowAngle(), 60.0f, 1e-3f);
    EXPECT_EQ(Tweens(), 0);

    machine->SetArrowState(false);
    Frames(engine, 10);
    // Resting means minAngle, which is 10 here and not zero.
    EXPECT_NEAR(ArrowAngle(), 10.0f, 1e-3f);
    EXPECT_FALSE(machine->lastState);
}

TEST_F(Machine, StreamDropsThenFollowsThenLifts) {
    machine->ShowPouring(1.0f);
    EXPECT_FLOAT_EQ(StreamY(), 5.0f) << "the stream starts at upPositionY";
    EXPECT_TRUE(machine->isAnimation);
    EXPECT_TRUE(effect->isPlaying());

    Frames(engine, 1);
    const float dropping = StreamY();
    // Asks for 0.5 while the drop is still running. The request is discarded, not stored: the
    // stream later comes to rest at 1.0, the height given to ShowPouring.
    machine->UpdatePouringPosition(0.5f);
    EXPECT_FLOAT_EQ(StreamY(), dropping) << "following must wait for the drop";
    EXPECT_EQ(effect->transform().position(), Vec3(0)) << "the effect must not move during the drop";

    Frames(engine, 2);  // 0.15 s
    EXPECT_FLOAT_EQ(StreamY(), 1.0f);
    EXPECT_FALSE(machine->isAnimation);

    machine->UpdatePouringPosition(0.8f);
    EXPECT_EQ(stream->transform().position(), Vec3(2, 0.8f, 7)) << "x and z are kept";
    EXPECT_EQ(effect->transform().position(), Vec3(2, 0.8f, 7)) << "the effect goes with the stream";

    // The effect stops at once, but the stream needs another 0.15 s to reach downPositionY, and
    // isAnimation stays set until then.
    machine->HidePouring();
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_TRUE(machine->isAnimation);
    Frames(engine, 3);
    EXPECT_FLOAT_EQ(StreamY(), -3.0f);
    EXPECT_FALSE(machine->isAnimation);
    EXPECT_EQ(stream->transform().position().x, 2.0f);
}

TEST_F(Machine, ShowDuringHideReplacesTheLift) {
    machine->ShowPouring(1.0f);
    Frames(engine, 3);
    machine->HidePouring();
    // Two of the three frames of the hiding movement have passed, so it would end on the next one,
    // inside the new drop.
    Frames(engine, 2);
    machine->ShowPouring(2.0f);
    EXPECT_FLOAT_EQ(StreamY(), 5.0f);
    EXPECT_TRUE(effect->isPlaying());
    // Two tweens here would both move the stream, and the older one would clear isAnimation too
    // early.
    EXPECT_EQ(Tweens(), 1) << "the lift must be killed";
    Frames(engine, 1);  // the killed lift would have ended here
    EXPECT_TRUE(machine->isAnimation) << "a killed lift must not end the new drop";
    // With the one frame above this makes three, the full 0.15 s of the new drop, which ends at
    // its own height of 2.
    Frames(engine, 2);
    EXPECT_FLOAT_EQ(StreamY(), 2.0f);
    EXPECT_FALSE(machine->isAnimation);
}

TEST_F(Machine, ColoursGoToTheStreamMaterialAndTheColouredEffect) {
    machine->SetColorPouring(Color(1, 0, 0), Color(0, 0, 1));
    EXPECT_EQ(streamMaterial->GetColor("_Color_1"), Color(1, 0, 0));
    EXPECT_EQ(streamMaterial->GetColor("_Color_2"), Color(0, 0, 1));
    // The coloured effect takes only the first of the two colours; the plain effect keeps its
    // white.
    EXPECT_EQ(colored->startColor, Color(1, 0, 0));
    EXPECT_EQ(effect->startColor, Color::White());
}

// No reference is set on this controller, and every public step of a pour is called once. Passing
// means that none of them reads an empty reference.
TEST(MachineUnset, MissingReferencesAreSkipped) {
    Engine engine;
    auto* machine = engine.CreateObject("Machine")->AddComponent<MachineController>();
    engine.Step(kDt);
    machine->ShowIndicator(1);
    machine->SetArrowState(true);
    machine->SetColorPouring(Color(1, 0, 0), Color(0, 1, 0));
    machine->ShowPouring(1.0f);
    machine->UpdatePouringPosition(1.0f);
    machine->HidePouring();
    // Runs past both movement times, so a callback left behind by the calls would fire within the
    // test.
    Frames(engine, 5);
    // The state is recorded even without an arrow to turn.
    EXPECT_TRUE(machine->lastState);
    EXPECT_FALSE(machine->effectTransform);
}

TEST(MachineUnset, DestroyedStreamDuringTheDropIsLeftAlone) {
    Engine engine;
    GameObject* stream = engine.CreateObject("Pouring");
    auto* machine = engine.CreateObject("Machine")->AddComponent<MachineController>();
    machine->pouring = stream;
    engine.Step(kDt);
    machine->ShowPouring(1.0f);
    // One frame of the three, so the drop is under way when its stream disappears.
    engine.Step(kDt);
    engine.DestroyImmediate(stream);
    // Five frames are more than the drop had left, so a tween that still held the stream would
    // have touched it by now.
    Frames(engine, 5);
    machine->UpdatePouringPosition(2.0f);
    machine->HidePouring();
    // Nothing may remain active: neither the interrupted drop nor a new tween from the calls made
    // after the stream was gone.
    EXPECT_EQ(engine.GetOrAddSystem<TweenSystem>().ActiveCount(), 0);
}

}  // namespace
