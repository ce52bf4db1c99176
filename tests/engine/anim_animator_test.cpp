/*
 * Steps an engine in frames of 0.1 s and checks when an Animator changes state and when its
 * clip-end event arrives. Most tests share one controller, with a looping idle state and two
 * one-shot states whose length is divided by a "speed" parameter. A Driver component on the
 * animator's own object sets the parameters from its Update and notes the frame of each end event.
 * Expected frames follow from clip length, speed and time scale, so changing the step or a length
 * means working them out again.
 */
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace engine {
namespace {

// The looping "idle" is added first and is the state the animator starts in; both triggers are
// taken from there although the transitions do not name it as their source.
std::shared_ptr<AnimatorController> ShowHideController() {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("speed", 1);
    c->AddTrigger("show");
    c->AddTrigger("hide");
    c->AddState("idle", 1).loop = true;
    // With speedParameter set, the clip's progress is multiplied by the "speed" float, whose
    // default of 1 leaves the length as it is.
    c->AddState("show", 1).OnEnd("AnimationComplete").speedParameter = "speed";
    c->AddState("hide", 1).OnEnd("AnimationComplete").speedParameter = "speed";
    c->AddTransition("", "show", "show");
    c->AddTransition("", "hide", "hide");
    return c;
}

// Sets the "speed" parameter and fires a trigger from its Update at a given frame, as the game's
// scene code does, and records the frames at which the clip-end event reached it.
class Driver : public Component {
public:
    // The end event finds its receiver by name, so the method has to be registered under the same
    // text that OnEnd was given.
    Driver() { RegisterMethod("AnimationComplete", &Driver::AnimationComplete); }
    // Frames are counted from 1 during a step, so the default 0 leaves the trigger unfired in
    // tests that call Play themselves.
    std::uint64_t triggerFrame = 0;
    std::string trigger = "show";
    float speed = 1;
    std::vector<std::uint64_t> completed;

protected:
    void Update() override {
        if (engine().time().frameCount != triggerFrame) return;
        auto* a = gameObject().GetComponent<Animator>();
        // Speed and trigger are set in the same Update, so the state is entered in that frame and
        // runs at the asked speed from its start.
        a->SetFloat("speed", speed);
        a->SetTrigger(trigger);
    }

private:
    void AnimationComplete() { completed.push_back(engine().time().frameCount); }
};

TEST(Animator, EndEventFiresAfterLengthOverSpeedToTheFrame) {
    struct Case {
        float speed;
        std::uint64_t endFrame;  // trigger in frame 3, 0.1 s frames, clip of 1 s
    };
    // The state is entered in frame 3 at time 0 and gains 0.1 times the speed per frame: speed 1
    // needs 10 more frames and ends in 13, speed 2 needs 5 and ends in 8, speed 5 needs 2 and ends
    // in 5.
    for (const Case c : {Case{1, 13}, Case{2, 8}, Case{5, 5}}) {
        SCOPED_TRACE(c.speed);
        Engine e;
        GameObject* go = e.CreateObject("panel");
        auto* anim = go->AddComponent<Animator>();
        anim->SetController(ShowHideController());
        auto* d = go->AddComponent<Driver>();
        d->triggerFrame = 3;
        d->speed = c.speed;
        for (int f = 1; f <= 20; ++f) {
            e.Step(0.1f);
            if (f == 3) {
                EXPECT_TRUE(anim->IsInState("show"));
                EXPECT_FLOAT_EQ(anim->normalizedTime(), 0);
                EXPECT_FALSE(anim->IsTriggerSet("show"));  // consumed
            }
            if (static_cast<std::uint64_t>(f) == c.endFrame - 1) {
                EXPECT_LT(anim->normalizedTime(), 1);
            }
        }
        // The run goes on to frame 20, past every end, so a list of one frame also shows that the
        // event does not fire again while the finished state holds at 1.
        EXPECT_EQ(d->completed, std::vector<std::uint64_t>{c.endFrame});
        EXPECT_EQ(anim->currentState(), "show");
        EXPECT_FLOAT_EQ(anim->normalizedTime(), 1);
    }
}

TEST(Animator, TimeScaleAppliesUnlessUnscaled) {
    for (const auto mode : {AnimatorUpdateMode::Normal, AnimatorUpdateMode::UnscaledTime}) {
        Engine e;
        e.SetTimeScale(0.5f);
        GameObject* go = e.CreateObject("panel");
        auto* anim = go->AddComponent<Animator>();
        anim->updateMode = mode;
        anim->SetController(ShowHideController());
        anim->Play("hide");
        auto* d = go->AddComponent<Driver>();
        for (int f = 0; f < 25; ++f) e.Step(0.1f);
        // At half time scale a frame advances the clip by 0.05 s, so 1 s takes 20 frames; unscaled
        // it takes 10. The 25 steps leave room for a wrong second event to show.
        EXPECT_EQ(d->completed, std::vector<std::uint64_t>{mode == AnimatorUpdateMode::Normal ? 20u : 10u});
    }
}

TEST(Animator, LoopsWrapAndTriggerLessTransitionsFollowTheEnd) {
    Engine e;
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("go");
    c->AddState("spin", 0.25f).loop = true;
    // Reaches the state just added, so it must come before the next AddState, which would become
    // the new back().
    c->states.back().OnEnd("AnimationComplete");
    c->AddState("once", 0.2f);
    c->AddState("after", 1);
    c->AddTransition("spin", "go", "once");
    c->AddTransition("once", "", "after");
    GameObject* go = e.CreateObject("o");
    auto* anim = go->AddComponent<Animator>();
    auto* d = go->AddComponent<Driver>();
    anim->SetController(c);
    for (int f = 0; f < 10; ++f) e.Step(0.1f);  // 1 s of a 0.25 s loop
    // The loop passes its end at 0.25, 0.5, 0.75 and 1 s, in frames 3, 5, 8 and 10, and the event
    // fires at each pass.
    EXPECT_EQ(d->completed.size(), 4u);
    EXPECT_NEAR(anim->stateTime(), 0.0f, 1e-4f);
    anim->SetTrigger("go");
    // This step enters "once" at time 0; the two after the check bring it to its 0.2 s length,
    // where the transition without a trigger moves on.
    e.Step(0.1f);
    EXPECT_TRUE(anim->IsInState("once"));
    e.Step(0.1f);
    e.Step(0.1f);
    EXPECT_TRUE(anim->IsInState("after"));
}

TEST(Animator, UnknownNamesAreLoggedAndChangeNothing) {
    Engine e;
    GameObject* go = e.CreateObject("o");
    auto* anim = go->AddComponent<Animator>();
    anim->SetController(ShowHideController());
    LogCapture log;
    anim->SetFloat("sped", 3);
    anim->SetTrigger("speed");  // a float, not a trigger
    anim->Play("nowhere");
    // One line for each of the three refused calls, each naming the object "o"; the checks after
    // it show that neither the float nor the state moved.
    EXPECT_EQ(log.Count("animator o"), 3u);
    EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 1);
    EXPECT_TRUE(anim->IsInState("idle"));
    // An end event with no receiver is reported, not fatal.
    anim->Play("show");
    // Twelve frames take the 1 s clip past its end in frame 10, on an object that has no Driver to
    // receive the event.
    for (int f = 0; f < 12; ++f) e.Step(0.1f);
    EXPECT_TRUE(log.Contains("has no receiver"));
}

}  // namespace
}  // namespace engine
