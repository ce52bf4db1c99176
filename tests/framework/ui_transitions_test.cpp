// The fade engine, the override animation and the banner content, stepped frame by frame.
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "framework/ui/UIOverrideAnimation.h"
#include "framework/ui_test_scene.h"

#include <vector>

namespace {

using Brelk::UI::UIManager;
using ui_test::UIScene;
using EnTypeUI = UIManager::EnTypeUI;

using UITransitions = UIScene;

// The first step writes the start value and the next four move alpha by 0.05 / 0.2 = 0.25 each, so
// the end value and the callback come on step 5.
TEST_F(UITransitions, FadeTakesFiveStepsAtAFrameOfFiftyMilliseconds) {
    struct Case {
        bool show;
        std::vector<float> alphas;
    };
    // The order matters: the hide starts from the opaque window that the show before it leaves
    // behind.
    const Case cases[] = {
        {true, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {false, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show ? "show" : "hide");
        int calls = 0;
        // AddProcess acts before the first step: the element is already active and the root
        // already refuses taps when the call returns.
        fade->AddProcess(window1, c.show, EnTypeUI::WINDOW, [&] { ++calls; });
        EXPECT_TRUE(window1->activeSelf());
        EXPECT_FALSE(RootInteractable());
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            Step();
            EXPECT_EQ(Alpha(window1), c.alphas[i]) << "step " << i + 1;
            const bool last = i + 1 == c.alphas.size();
            EXPECT_EQ(calls, last ? 1 : 0) << "step " << i + 1;
            // A fade-out gives the taps back at the end of the step its time runs out on, so the
            // taps of its last step (routed before it) are taken.
            const bool timeUp = i + 2 >= c.alphas.size();
            // With five alphas, timeUp holds for i = 3 and i = 4. A show gives the root back on
            // step 5 together with its callback, a hide already on step 4, while alpha is still
            // 0.25.
            EXPECT_EQ(RootInteractable(), c.show ? last : timeUp) << "step " << i + 1;
            // True on step 4 of the hide alone: the root takes taps again but the window is still
            // active, so its own group has to refuse them.
            if (!c.show && timeUp && !last) {
                const auto* group = window1->GetComponent<engine::CanvasGroup>();
                EXPECT_FALSE(group->interactable || group->blocksRaycasts) << "the element on its way out takes no tap";
            }
            // A fade-out keeps the element active until its last step.
            EXPECT_EQ(window1->activeSelf(), c.show || !last) << "step " << i + 1;
        }
        // Eight more steps would expose a callback that runs a second time or a process that stays
        // in the list.
        Settle();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(fade->ProcessCount(), 0);
        const auto* group = window1->GetComponent<engine::CanvasGroup>();
        EXPECT_TRUE(group->interactable && group->blocksRaycasts) << "the element's own settings come back";
    }
}

// Counts the steps up to the callback for several durations and frame lengths. One frame of 0.3 s
// already exceeds 0.2 s, but the start step still comes first, which makes 2.
TEST_F(UITransitions, FadeEndsOnTheStepAtWhichTheRealTimeReachesTheDuration) {
    struct Case {
        float duration;
        float frame;
        int steps;
    };
    const Case cases[] = {
        {0.2f, 0.05f, 5},
        {0.2f, 1.0f / 60.0f, 13},  // twelve frame times fall short of 0.2 in float sums
        {0.2f, 0.3f, 2},
        {0.0f, 0.0f, 2},  // a zero duration still ends, even over a zero frame
    };
    engine.SetTimeScale(0.0f);  // real time drives the fades
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s at " << c.frame << " s");
        // Set before AddProcess, so that the SCREEN fade started below runs with this case's
        // length.
        manager->timeAnimationScreen = c.duration;
        bool done = false;
        fade->AddProcess(screenA, true, EnTypeUI::SCREEN, [&] { done = true; });
        int steps = 0;
        // The limit turns a fade that does not end into a failed step count instead of an endless
        // loop.
        while (!done && steps < 100) {
            engine.Step(c.frame);
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(Alpha(screenA), 1.0f);
        // Takes the screen out of view again for the next case. 20 steps of 0.05 s are 1 s, enough
        // for the longest duration in the table.
        fade->AddProcess(screenA, false, EnTypeUI::SCREEN);
        for (int i = 0; i < 20; ++i) engine.Step(0.05f);
    }
}

// Step 2 of the show leaves alpha at 0.25. The hide then finds a process for the same window and
// is not queued, so the count stays 1 and its callback does not run.
TEST_F(UITransitions, HideDuringAFadeInIsDroppedWithItsCallback) {
    bool shown = false;
    bool hidden = false;
    fade->AddProcess(window1, true, EnTypeUI::WINDOW, [&] { shown = true; });
    Step(2);
    ASSERT_EQ(Alpha(window1), 0.25f);
    fade->AddProcess(window1, false, EnTypeUI::WINDOW, [&] { hidden = true; });
    EXPECT_EQ(Alpha(window1), 1.0f);  // the dropped hide still set its start value
    EXPECT_EQ(fade->ProcessCount(), 1);
    // The alpha of 1 lasts until this step. The fade derives alpha from its own elapsed time and
    // not from the current value, so step 3 writes 0.5.
    Step();
    EXPECT_EQ(Alpha(window1), 0.5f);  // the fade-in goes on from where it was
    Settle();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(Shown(window1));
}

// A fade starts only if alpha sits exactly at the opposite end: 0 for a show, 1 for a hide. An
// element without a group counts as transparent, so showing it fades and hiding it does not.
TEST_F(UITransitions, FadeOfNecessityOnlyFromTheOppositeEnd) {
    struct Case {
        const char* name;
        bool hasGroup;
        float alpha;
        bool show;
        bool fades;
    };
    // The alpha column has no effect in the rows without a group.
    const Case cases[] = {
        {"no group, show", false, 0, true, true},
        {"no group, hide", false, 0, false, false},
        {"transparent, show", true, 0.0f, true, true},
        {"opaque, hide", true, 1.0f, false, true},
        {"opaque, show", true, 1.0f, true, false},
        {"half, show", true, 0.5f, true, false},
        {"half, hide", true, 0.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* element = engine.CreateObject(c.name, root);
        if (c.hasGroup) element->AddComponent<engine::CanvasGroup>()->alpha = c.alpha;
        fade->AddProcessOfNecessity(element, c.show, EnTypeUI::WINDOW);
        EXPECT_EQ(fade->ProcessCount(), c.fades ? 1 : 0);
        // Lets the fade finish, so that the process count of the next case starts from zero.
        Settle();
        // A refused fade leaves alpha as it was. For the row with no group and a hide, reading
        // alpha at all requires the call to have added a group, and its value has to be 0.
        const float expected = c.fades ? (c.show ? 1.0f : 0.0f) : (c.hasGroup ? c.alpha : 0.0f);
        EXPECT_EQ(Alpha(element), expected);
        // The element is created active, and just a completed hide turns it off; a refused hide
        // leaves it active even at alpha 0.
        EXPECT_EQ(element->activeSelf(), !(c.fades && !c.show));
    }
}

// Window1 finishes on step 5, when window2 is on its own third step at alpha 0.5. The first
// completion unlocks the root although another fade is still running.
TEST_F(UITransitions, RootTurnsInteractableAtTheFirstCompletion) {
    fade->AddProcess(window1, true, EnTypeUI::WINDOW);
    Step(2);
    fade->AddProcess(window2, true, EnTypeUI::WINDOW);
    Step(3);
    EXPECT_TRUE(Shown(window1));
    EXPECT_EQ(Alpha(window2), 0.5f);
    EXPECT_TRUE(RootInteractable());
}

TEST_F(UITransitions, ElementDestroyedMidFadeGivesTheTapsBack) {
    // Has to exist before the step that logs the message.
    engine::LogCapture log;
    bool called = false;
    fade->AddProcess(window1, true, EnTypeUI::WINDOW, [&] { called = true; });
    Step(2);
    // The pointer window1 is dangling from here on, so the checks below look only at the root, the
    // process count and the log.
    engine.DestroyImmediate(window1);
    Step();
    EXPECT_TRUE(RootInteractable());
    EXPECT_EQ(fade->ProcessCount(), 0);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("destroyed mid-fade"));
}

// An element with its own show and hide clips of one second, played at 1 / time.
class UIOverride : public UIScene {
protected:
    engine::GameObject* element = nullptr;
    Brelk::UI::UIOverrideAnimation* own = nullptr;
    engine::Animator* animator = nullptr;

    // Extends the base scene with an element whose two clips last one second at speed 1. It is
    // deactivated last, after its components are in place, so the tests start with it out of view.
    void SetUp() override {
        UIScene::SetUp();
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->AddFloat("speed", 1);
        controller->AddTrigger("show");
        controller->AddTrigger("hide");
        controller->AddState("Idle", 1);
        for (const char* clip : {"Show", "Hide"}) {
            engine::AnimatorState& s = controller->AddState(clip, 1.0f);
            s.speedParameter = "speed";
            s.OnEnd("AnimationComplete");
        }
        controller->AddTransition("", "show", "Show");
        controller->AddTransition("", "hide", "Hide");
        element = engine.CreateObject("Animated", root);
        animator = element->AddComponent<engine::Animator>();
        animator->SetController(controller);
        own = element->AddComponent<Brelk::UI::UIOverrideAnimation>();
        element->SetActive(false);
    }
};

// A length of 0.2 s sets the speed to 1 / 0.2 = 5. The hide is given no callback, and the one from
// the show is still held, so the count goes from 1 to 2 when the hide ends.
TEST_F(UIOverride, ShowCallbackRunsAgainAtTheEndOfTheNextHide) {
    int calls = 0;
    own->PlayAnimationShow(0.2f, [&] { ++calls; });
    EXPECT_TRUE(element->activeSelf());
    EXPECT_FALSE(RootInteractable());
    EXPECT_EQ(animator->GetFloat("speed"), 5.0f);
    Settle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(RootInteractable());
    EXPECT_TRUE(own->IsShow());

    own->PlayAnimationHide(0.2f);
    EXPECT_FALSE(RootInteractable());
    Settle();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(element->activeSelf());
    EXPECT_FALSE(own->IsShow());
}

// With no clip to wait for, the hide deactivates the element and frees the root within the call,
// without a step.
TEST_F(UIOverride, WithoutAnAnimatorTheHideEndsAtOnce) {
    engine::LogCapture log;
    engine.DestroyImmediate(animator);
    // The fixture leaves the element inactive; without this line the check after the hide would
    // pass even if the hide did nothing.
    element->SetActive(true);
    own->PlayAnimationHide(0.2f);
    EXPECT_FALSE(element->activeSelf());
    EXPECT_TRUE(RootInteractable());
    EXPECT_TRUE(log.Contains("no Animator"));
}

TEST_F(UITransitions, BannerIconsFollowTheGivenIcon) {
    auto* note = banner->GetComponent<Brelk::UI::Notification>();
    std::vector<engine::Image*> icons;
    for (const char* name : {"Icon1", "Icon2"}) {
        icons.push_back(banner->CreateChild(name)->AddComponent<engine::Image>());
        // The views are added after the notification was set up, so SetText has to go through the
        // list as it stands at the time of the call.
        note->iconsViews.emplace_back(icons.back());
    }
    auto sprite = engine::Sprite::Create(std::make_shared<engine::Texture>(2, 2), "coin");
    struct Case {
        std::shared_ptr<engine::Sprite> icon;
        const char* text;
    };
    // The null icon comes second, so it has to clear the sprite and switch off the image objects
    // that the first case filled and switched on.
    const Case cases[] = {{sprite, "with icon"}, {nullptr, "without icon"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        note->SetText(c.text, c.icon);
        EXPECT_EQ(bannerText->text, c.text);
        for (engine::Image* icon : icons) {
            EXPECT_EQ(icon->gameObject().activeSelf(), c.icon != nullptr);
            EXPECT_EQ(icon->sprite, c.icon);
        }
    }
}

}  // namespace
