// Which transition length each kind of interface element takes: screens, windows (and the blackout
// behind them) and the banner each have their own, so each is given a different one here.
#include "engine/anim/Animator.h"
#include "framework/ui/ScreenBackground.h"
#include "framework/ui/UIOverrideAnimation.h"
#include "framework/ui_test_scene.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace ui_timings_test {

namespace {

using Brelk::UI::UIManager;
using ui_test::UIScene;

// Exact in binary, so the fades end on a known step: a fade of d seconds is at rest after d / kDt + 1
// steps (the first step only puts the element at its start value).
constexpr float kDt = 1.0f / 16.0f;
// The three lengths differ, so an element that takes the length of another kind comes to rest on a
// step its case does not expect. Each one is a whole number of kDt steps: 2, 4 and 8.
constexpr float kScreenTime = 0.125f;
constexpr float kWindowTime = 0.25f;
constexpr float kNotificationTime = 0.5f;
// Follows from the lengths above as length / kDt + 1: 0.125 * 16 + 1 = 3, 0.25 * 16 + 1 = 5, 0.5 *
// 16 + 1 = 9. Change a length and its step count together.
constexpr int kScreenSteps = 3;
constexpr int kWindowSteps = 5;
constexpr int kNotificationSteps = 9;

class UITimings : public UIScene {
public:
    // The base SetUp has to run first, because it creates the manager and the elements that the
    // lines after it dereference.
    void SetUp() override {
        UIScene::SetUp();
        manager->timeAnimationScreen = kScreenTime;
        manager->timeAnimationWindow = kWindowTime;
        manager->timeAnimationNotification = kNotificationTime;
        // Rest() and the 20 measured steps cover 2.5 s + 1.25 s, so a display time of 100 s cannot
        // run out within a case.
        manager->timeNotification = 100.0f;  // the banner stays until hidden by hand
        // Of the two screens, ScreenB alone carries this component, so the cases that expect the
        // background to come or go do it by entering or leaving ScreenB.
        screenB->AddComponent<Brelk::UI::ScreenBackground>();
        engine.Step(kDt);
    }

    // Test parameters are built before a fixture exists, so the cases name their elements and the
    // name is resolved here while the test runs. An unknown name makes at() throw, which fails the
    // test. Public, like Rest(), because the case lambdas are defined outside the class.
    engine::GameObject* Element(const std::string& _name) const {
        const std::map<std::string, engine::GameObject*> all = {
            {"ScreenA", screenA},   {"ScreenB", screenB},     {"Window1", window1}, {"Window2", window2},
            {"Blackout", blackout}, {"Background", background}, {"Banner", banner}};
        return all.at(_name);
    }

    // 40 steps of 1/16 s are 2.5 s, well past the 9 steps of the longest fade, so whatever was
    // started before is finished.
    void Rest() {
        for (int i = 0; i < 40; ++i) engine.Step(kDt);
    }
};

// One element the action moves, where it should end and on which step it comes to rest there.
struct Fade {
    std::string element;
    // Picks the end state to wait for: Shown (active, alpha 1) or Gone (inactive, alpha 0).
    bool shown;
    // Counted from 1, where 1 is the first step after act.
    int steps;
};

struct TimingCase {
    std::string name;
    // May be null, in which case the action starts from the scene as SetUp left it.
    std::function<void(UITimings&)> arrange;  // then left to rest
    // Called without a null check, so a case has to supply it.
    std::function<void(UITimings&)> act;
    // Elements that move but are not listed here go unchecked.
    std::vector<Fade> fades;
};

// UITimings already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class TransitionLengths : public UITimings, public ::testing::WithParamInterface<TimingCase> {};

// Brings the scene to rest, performs the action, then steps frame by frame and notes for each
// listed element the first step on which it is found in its end state.
TEST_P(TransitionLengths, EachKindTakesItsOwnTime) {
    const TimingCase& c = GetParam();
    if (c.arrange) c.arrange(*this);
    Rest();
    c.act(*this);
    // -1 stands for not at rest yet; if it survives the loop, the failure message shows it as the
    // actual value.
    std::vector<int> restedAt(c.fades.size(), -1);
    // 20 steps leave room beyond the longest expected count of 9, so a fade that is too slow is
    // usually reported with its real step and not as -1.
    for (int step = 1; step <= 20; ++step) {
        engine.Step(kDt);
        for (size_t i = 0; i < c.fades.size(); ++i) {
            const engine::GameObject* go = Element(c.fades[i].element);
            // Only the first hit is stored. An element that was in its end state all along would
            // record 1, so a case expecting 5 also demands that the element was out of that state
            // on steps 1 to 4.
            if (restedAt[i] < 0 && (c.fades[i].shown ? Shown(go) : Gone(go))) restedAt[i] = step;
        }
    }
    for (size_t i = 0; i < c.fades.size(); ++i)
        EXPECT_EQ(restedAt[i], c.fades[i].steps) << c.fades[i].element << (c.fades[i].shown ? " shown" : " hidden");
}

// In WindowCoversWindow the blackout is already opaque when Window2 opens, yet 5 steps are
// expected, so it has to fade in afresh with the new window. The last lambda turns the case name
// into part of the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionLengths,
    ::testing::Values(
        TimingCase{"ScreenShows", nullptr, [](UITimings& _t) { UIManager::ShowScreen(_t.Element("ScreenA")); },
                   {{"ScreenA", true, kScreenSteps}}},
        TimingCase{"ScreenReplacesScreen", [](UITimings& _t) { UIManager::ShowScreen(_t.Element("ScreenA")); },
                   [](UITimings& _t) { UIManager::ShowScreen(_t.Element("ScreenB")); },
                   {{"ScreenA", false, kScreenSteps}, {"ScreenB", true, kScreenSteps}, {"Background", true, kScreenSteps}}},
        TimingCase{"BackgroundLeavesWithItsScreen", [](UITimings& _t) { UIManager::ShowScreen(_t.Element("ScreenB")); },
                   [](UITimings& _t) { UIManager::ShowScreen(_t.Element("ScreenA")); },
                   {{"Background", false, kScreenSteps}}},
        TimingCase{"WindowOpens", nullptr, [](UITimings& _t) { UIManager::ShowWindow(_t.Element("Window1")); },
                   {{"Window1", true, kWindowSteps}, {"Blackout", true, kWindowSteps}}},
        TimingCase{"WindowCoversWindow", [](UITimings& _t) { UIManager::ShowWindow(_t.Element("Window1")); },
                   [](UITimings& _t) { UIManager::ShowWindow(_t.Element("Window2")); },
                   {{"Window1", false, kWindowSteps}, {"Window2", true, kWindowSteps}, {"Blackout", true, kWindowSteps}}},
        TimingCase{"ClosingUncoversTheWindowBelow",
                   [](UITimings& _t) {
                       UIManager::ShowWindow(_t.Element("Window1"));
                       // Window1 has to finish its fade-in before Window2 covers it, since the
                       // fade engine drops a hide that arrives while the same element is still
                       // fading in.
                       _t.Rest();
                       UIManager::ShowWindow(_t.Element("Window2"));
                   },
                   [](UITimings&) { UIManager::HideWindow(); },
                   {{"Window2", false, kWindowSteps}, {"Window1", true, kWindowSteps}}},
        TimingCase{"LastWindowTakesTheBlackout", [](UITimings& _t) { UIManager::ShowWindow(_t.Element("Window1")); },
                   [](UITimings&) { UIManager::HideWindow(); },
                   {{"Window1", false, kWindowSteps}, {"Blackout", false, kWindowSteps}}},
        TimingCase{"AllWindowsClose",
                   [](UITimings& _t) {
                       UIManager::ShowWindow(_t.Element("Window1"));
                       // Same pause as above: Window1 is fully in view before it is covered. By
                       // the time act runs it is out of view again, so the case lists just Window2
                       // and the blackout.
                       _t.Rest();
                       UIManager::ShowWindow(_t.Element("Window2"));
                   },
                   [](UITimings&) { UIManager::HideAllWindows(); },
                   {{"Window2", false, kWindowSteps}, {"Blackout", false, kWindowSteps}}},
        TimingCase{"BannerShows", nullptr, [](UITimings&) { UIManager::ShowNotification("Saved", nullptr); },
                   {{"Banner", true, kNotificationSteps}}},
        TimingCase{"BannerHides", [](UITimings&) { UIManager::ShowNotification("Saved", nullptr); },
                   [](UITimings&) { UIManager::HideNotification(); }, {{"Banner", false, kNotificationSteps}}}),
    [](const ::testing::TestParamInfo<TimingCase>& _info) { return _info.param.name; });

// Elements with their own clips play them at 1 / the length of their kind.
class OwnClipLengths : public UITimings {
protected:
    // Builds an inactive element with a one-second clip for each direction. Both clips read their
    // speed from the "speed" parameter, so a transition of d seconds shows up there as 1 / d.
    engine::GameObject* Animated(const char* _name) {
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
        engine::GameObject* go = engine.CreateObject(_name, root);
        go->AddComponent<engine::Animator>()->SetController(controller);
        go->AddComponent<Brelk::UI::UIOverrideAnimation>();
        go->SetActive(false);
        return go;
    }
    // The clip speed the last transition set; Forget() clears it so the next one is seen.
    static float Speed(engine::GameObject* _go) { return _go->GetComponent<engine::Animator>()->GetFloat("speed"); }
    // Zero is a value no transition here sets, as 1 / length is positive. Without the reset, the 4
    // left on a window by its opening would satisfy the check for its covering even if nothing had
    // been set.
    static void Forget(std::initializer_list<engine::GameObject*> _gos) {
        for (engine::GameObject* go : _gos) go->GetComponent<engine::Animator>()->SetFloat("speed", 0.0f);
    }
};

// Expects 1 / 0.125 = 8 for the screen and 1 / 0.25 = 4 for the windows. The speeds are read right
// after each call with no step between, so the manager has to set them within the call.
TEST_F(OwnClipLengths, ScreenAndWindowClipsTakeTheirKindsLength) {
    engine::GameObject* screen = Animated("AnimatedScreen");
    engine::GameObject* lower = Animated("AnimatedWindow1");
    engine::GameObject* upper = Animated("AnimatedWindow2");
    engine.Step(kDt);

    UIManager::ShowScreen(screen);
    EXPECT_FLOAT_EQ(Speed(screen), 1.0f / kScreenTime) << "shown";
    UIManager::ShowWindow(lower);
    EXPECT_FLOAT_EQ(Speed(lower), 1.0f / kWindowTime) << "opened";
    Rest();
    // The upper window needs no reset yet: its parameter still holds the initial 1, which differs
    // from 4.
    Forget({lower});
    UIManager::ShowWindow(upper);
    EXPECT_FLOAT_EQ(Speed(upper), 1.0f / kWindowTime) << "opened over another";
    EXPECT_FLOAT_EQ(Speed(lower), 1.0f / kWindowTime) << "covered";
    Rest();
    Forget({lower, upper});
    UIManager::HideWindow();
    EXPECT_FLOAT_EQ(Speed(upper), 1.0f / kWindowTime) << "closed";
    EXPECT_FLOAT_EQ(Speed(lower), 1.0f / kWindowTime) << "uncovered";
    Rest();
    Forget({screen});
    // ScreenA has no clips of its own; it is shown here to make the animated screen leave.
    UIManager::ShowScreen(screenA);
    EXPECT_FLOAT_EQ(Speed(screen), 1.0f / kScreenTime) << "left";
}

}  // namespace

}  // namespace ui_timings_test
