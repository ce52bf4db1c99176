// The screen, window and notification rules of the UI manager, as a player sees them.
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "framework/ui/ScreenBackground.h"
#include "framework/ui/UtilitBackToMainScreen.h"
#include "framework/ui/UtilitCloseWindow.h"
#include "framework/ui_test_scene.h"

#include <string>
#include <vector>

namespace {

using Brelk::UI::UIManager;
using ui_test::UIScene;
using ElementState = UIManager::ElementState;
using EnTypeShow = UIManager::EnTypeShow;

// Records every view-change callback in the order they are raised.
class UIManagerTest : public UIScene {
protected:
    // Tests clear this just before the call they examine, so it then holds the callbacks of that
    // call alone.
    std::vector<std::string> raised;
    std::vector<const ElementState*> states;  // back, settings, money of the last screen change
    std::vector<int> showTypes;                // their show types at the call; -1 for none

    // Subscribing comes after the scene is built because Listen needs the manager. No frame has
    // been stepped yet, so callbacks from the first step on are recorded.
    void SetUp() override {
        UIScene::SetUp();
        Listen();
    }
    // Kept apart from SetUp so that a fixture which builds the scene differently can subscribe the
    // same way after its own Build.
    void Listen() {
        manager->OnChangeViewBack.Subscribe([this](const ElementState* s) { Record("back", s); });
        manager->OnChangeViewSettings.Subscribe([this](const ElementState* s) { Record("settings", s); });
        manager->OnChangeViewMoney.Subscribe([this](const ElementState* s) { Record("money", s); });
        manager->ChangeView.Subscribe([this] { raised.push_back("view"); });
    }
    // A new group starts when the record is empty or the last entry is "view". After two screen
    // changes without a clear, raised holds eight names while states and showTypes hold the three
    // of the second change. The show type is copied during the callback, so a test can check it
    // later without following the pointer.
    void Record(const char* _what, const ElementState* _state) {
        if (raised.empty() || raised.back() == "view") {
            states.clear();
            showTypes.clear();
        }
        raised.push_back(_what);
        states.push_back(_state);
        showTypes.push_back(_state ? static_cast<int>(_state->ShowType) : -1);
    }
};

TEST_F(UIManagerTest, ScreenChangeFadesAndAnnouncesBackSettingsMoneyThenView) {
    // Both states must live through the second ShowScreen call, and the test compares their
    // addresses, not their contents.
    ElementState back = ElementState().SetShow(EnTypeShow::HIDE);
    ElementState money = ElementState().SetShow(EnTypeShow::CUSTOM).SetColor(engine::Color::Black());
    UIManager::ShowScreen(screenA);
    // A screen shown without element states still raises the three element callbacks, each with
    // null, before the view change.
    EXPECT_EQ(raised, (std::vector<std::string>{"back", "settings", "money", "view"}));
    EXPECT_EQ(states, (std::vector<const ElementState*>{nullptr, nullptr, nullptr}));
    Settle();

    int done = 0;
    raised.clear();
    // The argument order differs from the callback order: money is passed before settings here,
    // but settings is raised before money. Swapping the last two states would show up as a null in
    // the wrong place below.
    UIManager::ShowScreen(screenB, &back, &money, nullptr, [&] { ++done; });
    EXPECT_EQ(raised, (std::vector<std::string>{"back", "settings", "money", "view"}));
    EXPECT_EQ(states, (std::vector<const ElementState*>{&back, nullptr, &money}));
    // The current screen switches during the call, while the old screen has yet to fade out.
    EXPECT_EQ(manager->CurrentScreen(), screenB);
    // The first step only sets the start value and each later one adds 0.05 / 0.2 = 0.25. Four
    // steps therefore reach 0.75, and the fifth completes the fade and runs the callback.
    Step(4);
    EXPECT_EQ(done, 0);
    Step();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Gone(screenA));
    EXPECT_TRUE(Shown(screenB));
}

// A screen asked for again while it still fades out (the game screen's menu button pressed as the
// game screen fades in): both fades of the quick change are dropped, and once the fades are over the
// current screen and the background it asks for are in view, the screen left is not.
TEST_F(UIManagerTest, QuickScreenChangesEndWithTheCurrentScreenInView) {
    screenA->AddComponent<Brelk::UI::ScreenBackground>();
    UIManager::ShowScreen(screenA);
    Settle();
    UIManager::ShowScreen(screenB);
    Step(2);
    UIManager::ShowScreen(screenA);
    Step(30);
    EXPECT_EQ(manager->CurrentScreen(), screenA);
    EXPECT_TRUE(Shown(screenA));
    EXPECT_TRUE(Gone(screenB));
    EXPECT_TRUE(Shown(background));
}

TEST_F(UIManagerTest, ShowingTheCurrentScreenChangesNothing) {
    UIManager::ShowScreen(screenA);
    Settle();
    raised.clear();
    bool called = false;
    // The callback is dropped with the request, so a caller can't count on it running when the
    // screen is already the current one.
    UIManager::ShowScreen(screenA, nullptr, nullptr, nullptr, [&] { called = true; });
    // Checked before Settle, since a fade started by mistake would have finished by then and left
    // the count at zero as well.
    EXPECT_EQ(fade->ProcessCount(), 0);
    Settle();
    EXPECT_TRUE(raised.empty());
    EXPECT_FALSE(called);
    EXPECT_TRUE(Shown(screenA));
}

TEST_F(UIManagerTest, BackgroundFollowsTheScreensThatAskForIt) {
    auto* wish = screenA->AddComponent<Brelk::UI::ScreenBackground>();
    wish->color = engine::Color(0.2f, 0.4f, 0.6f);
    struct Case {
        engine::GameObject* screen;
        bool backgroundShown;
    };
    // The order covers each change: the background comes in with screen A, leaves for screen B,
    // stays out from B to the main screen, and comes in again with A.
    const Case cases[] = {{screenA, true}, {screenB, false}, {mainScreen, false}, {screenA, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen->Name());
        UIManager::ShowScreen(c.screen);
        Settle();
        // Shown and Gone are both false for a half-faded element, so checking the two also catches
        // a background stuck between the ends.
        EXPECT_EQ(Shown(background), c.backgroundShown);
        EXPECT_EQ(Gone(background), !c.backgroundShown);
    }
    // The last case ends on screen A, so the background must carry the colour that screen asked
    // for.
    EXPECT_EQ(background->GetComponent<engine::Image>()->color, wish->color);
}

TEST_F(UIManagerTest, WindowStackAsThePlayerSeesIt) {
    enum class Op { SHOW1, SHOW2, HIDE };
    // The count, the blackout's alpha and the number of view changes are checked right after the
    // call, the three visibility flags once the fades are over. The rows build on each other: each
    // starts from the stack the previous one left.
    struct Case {
        Op op;
        int count;
        bool window1, window2, blackoutShown;
        float blackoutAtCall;  // 0 on a show: it restarts from transparent, also when already in view
        int views;          // ChangeView raised by the call
    };
    const Case cases[] = {
        {Op::SHOW1, 1, true, false, true, 0.0f, 1},
        {Op::SHOW2, 2, false, true, true, 0.0f, 1},   // window 1 stays on the stack, out of view
        {Op::HIDE, 1, true, false, true, 1.0f, 1},    // window 1 back in, the blackout stays
        {Op::HIDE, 0, false, false, false, 1.0f, 1},  // the last one takes the blackout along
        {Op::HIDE, 0, false, false, false, 0.0f, 0},  // nothing to hide
    };
    engine::TraceCapture trace;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(c.op) << " to count " << c.count);
        raised.clear();
        if (c.op == Op::SHOW1) UIManager::ShowWindow(window1);
        if (c.op == Op::SHOW2) UIManager::ShowWindow(window2);
        if (c.op == Op::HIDE) UIManager::HideWindow();
        // Read before any step, so it shows the start value the call itself set. A closing last
        // window leaves the blackout at 1 here, and it fades from there.
        EXPECT_EQ(Alpha(blackout), c.blackoutAtCall);
        EXPECT_EQ(manager->GetCountWindowInStack(), c.count);
        EXPECT_EQ(static_cast<int>(raised.size()), c.views);
        Settle();
        EXPECT_EQ(Shown(window1), c.window1);
        EXPECT_EQ(Gone(window1), !c.window1);
        EXPECT_EQ(Shown(window2), c.window2);
        EXPECT_EQ(Gone(window2), !c.window2);
        EXPECT_EQ(Shown(blackout), c.blackoutShown);
    }
    std::vector<std::string> ops;
    // The trace names the window a call opens or closes, not the one it covers or uncovers. The
    // five calls leave four records, because hiding with an empty stack leaves none.
    for (const auto& r : trace.Of("window"))
        ops.push_back(r["name"].get<std::string>() + " " + r["op"].get<std::string>());
    EXPECT_EQ(ops, (std::vector<std::string>{"Window1 show", "Window2 show", "Window2 hide", "Window1 hide"}));
}

// Two taps on a window's button (two fingers at once, the monkey found) open it once: a window
// already in the stack, in view or covered, is not pushed again.
TEST_F(UIManagerTest, AWindowAlreadyInTheStackIsNotShownAgain) {
    UIManager::ShowWindow(window1);
    // The second call comes in the same frame, while the first fade-in has not yet stepped, so
    // membership of the stack must count from the call and not from the end of the fade.
    UIManager::ShowWindow(window1);
    EXPECT_EQ(manager->GetCountWindowInStack(), 1);
    Settle();
    UIManager::ShowWindow(window2);
    Settle();
    raised.clear();
    // Window 1 is covered by window 2 here. The repeated show neither brings it to the top nor
    // starts a fade.
    UIManager::ShowWindow(window1);
    EXPECT_EQ(manager->GetCountWindowInStack(), 2);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(fade->ProcessCount(), 0);
    // Two hides must empty the stack. A duplicate entry would leave a window and the blackout in
    // view after them.
    UIManager::HideWindow();
    Settle();
    UIManager::HideWindow();
    Settle();
    EXPECT_EQ(manager->GetCountWindowInStack(), 0);
    EXPECT_TRUE(Gone(window1));
    EXPECT_TRUE(Gone(blackout));
}

// A window closed during its own fade-in, over one still fading out (the monkey's seed 7: the gift
// window's reward closed it as it opened, over the lose window): the fade engine drops both fades,
// and once the fades are over the stack is in view as it is.
TEST_F(UIManagerTest, QuickStackChangesEndWithTheTopWindowInView) {
    UIManager::ShowWindow(window1);
    Settle();
    UIManager::ShowWindow(window2);
    // One step leaves window 1 fading out and window 2 fading in, so the hide that follows asks
    // for the opposite of two fades already running.
    Step(1);
    UIManager::HideWindow();
    // Thirty steps are 1.5 s, well past the 0.2 s fades, which leaves time for the view to be
    // matched to the stack afterwards.
    Step(30);
    EXPECT_EQ(manager->GetCountWindowInStack(), 1);
    EXPECT_TRUE(Shown(window1));
    EXPECT_TRUE(Gone(window2));
    EXPECT_TRUE(Shown(blackout));
}

// The last window closed while it and the blackout still fade in (a reward that closes the window as
// it opens): both fade-outs are dropped, and once the fades are over the blackout, which takes every
// tap, leaves with the window, whether one or all windows were closed.
TEST_F(UIManagerTest, TheBlackoutLeavesWithTheLastWindowClosedAsItOpened) {
    for (void (*close)() : {&UIManager::HideWindow, &UIManager::HideAllWindows}) {
        UIManager::ShowWindow(window1);
        Step(1);
        close();
        Step(30);
        EXPECT_EQ(manager->GetCountWindowInStack(), 0);
        EXPECT_TRUE(Gone(window1));
        EXPECT_TRUE(Gone(blackout));
    }
}

TEST_F(UIManagerTest, HideAllWindowsFadesOnlyTheTopAndTheBlackout) {
    for (engine::GameObject* w : {window1, window2, window3}) {
        UIManager::ShowWindow(w);
        Settle();
    }
    raised.clear();
    UIManager::HideAllWindows();
    // The two fades are those of window 3 and the blackout. Windows 1 and 2 were already faded out
    // when they were covered, and fading them again would make them flash up.
    EXPECT_EQ(fade->ProcessCount(), 2);
    EXPECT_EQ(manager->GetCountWindowInStack(), 0);
    EXPECT_EQ(raised, (std::vector<std::string>{"view"}));
    Settle();
    for (engine::GameObject* w : {window1, window2, window3, blackout}) EXPECT_TRUE(Gone(w)) << w->Name();
    raised.clear();
    // With an empty stack the call announces no view change.
    UIManager::HideAllWindows();
    EXPECT_TRUE(raised.empty());
}

TEST_F(UIManagerTest, WindowOpenedDuringTheBlackoutFadeOutHasNoBlackout) {
    UIManager::ShowWindow(window1);
    Settle();
    UIManager::HideWindow();
    // Two steps bring the blackout down to 0.75 with its fade-out still running. The fade-in asked
    // for by window 2 is dropped, so the blackout carries on to transparent although a window is
    // open.
    Step(2);
    UIManager::ShowWindow(window2);
    Settle();
    EXPECT_TRUE(Shown(window2));
    EXPECT_TRUE(Gone(blackout));
}

TEST_F(UIManagerTest, MissingScreenOrWindowChangesNothing) {
    // A screen and a window are put in view first, so a null that did change something would have
    // something to disturb.
    UIManager::ShowScreen(screenA);
    UIManager::ShowWindow(window1);
    Settle();
    raised.clear();
    engine::LogCapture log;
    UIManager::ShowWindow(nullptr);
    UIManager::ShowScreen(nullptr);
    EXPECT_EQ(log.Count("ignored"), 2u);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(fade->ProcessCount(), 0);
    EXPECT_EQ(manager->GetCountWindowInStack(), 1);
    EXPECT_EQ(manager->CurrentScreen(), screenA);
    EXPECT_TRUE(Shown(blackout));
}

TEST_F(UIManagerTest, LaterBannerIsHiddenByTheEarlierTimer) {
    engine::TraceCapture trace;
    UIManager::ShowNotification("first");
    Step(10);  // 0.5 s
    UIManager::ShowNotification("second");
    EXPECT_EQ(bannerText->text, "second");
    // Ten and nine steps make 0.95 s, just short of the first timer. The second banner's own timer
    // would run out at 1.5 s, so a banner gone by 1.25 s was hidden by the first.
    Step(9);  // the first timer fires at 1 s
    EXPECT_TRUE(banner->activeSelf());
    Step(6);  // and the banner is out by 1.25 s, well before the second's own timer
    EXPECT_TRUE(Gone(banner));
    ASSERT_EQ(trace.Of("notification").size(), 2u);
    EXPECT_EQ(trace.Of("notification")[1]["text"], "second");
}

TEST_F(UIManagerTest, BackToTheMainScreenWhenAlreadyThereOnlyHidesTheBanner) {
    UIManager::BackToMainScreen();
    Settle();  // its hide of the banner runs for a transition too
    UIManager::ShowNotification("hello");
    // Five steps finish the banner's fade-in. With the eight of the later Settle that makes 0.65
    // s, less than the 1 s timer, so it is the call that hides the banner.
    Step(5);
    ASSERT_TRUE(Shown(banner));
    raised.clear();
    bool called = false;
    UIManager::BackToMainScreen([&] { called = true; });
    EXPECT_TRUE(raised.empty());
    Settle();
    EXPECT_TRUE(Gone(banner));
    EXPECT_TRUE(Shown(mainScreen));
    EXPECT_FALSE(called);
    EXPECT_TRUE(UIManager::IsSelectedMainScreen());
}

class UIManagerAtStart : public UIManagerTest {
protected:
    // The base SetUp is left out because it would build the scene with the start screen off.
    // Listening begins before the first step, in which the manager shows the main screen.
    void SetUp() override {
        Build(true);
        Listen();
    }
};

TEST_F(UIManagerAtStart, MainScreenComesWithBackAndMoneyHiddenAndSettingsShown) {
    EXPECT_EQ(manager->CurrentScreen(), nullptr);
    Step();
    EXPECT_EQ(manager->CurrentScreen(), mainScreen);
    ASSERT_EQ(raised, (std::vector<std::string>{"back", "settings", "money", "view"}));
    // The test has no pointers to the states used at start, so it compares the show types recorded
    // during the callbacks.
    EXPECT_EQ(showTypes, (std::vector<int>{static_cast<int>(EnTypeShow::HIDE), static_cast<int>(EnTypeShow::SHOW),
                                           static_cast<int>(EnTypeShow::HIDE)}));
    Settle();
    EXPECT_TRUE(Shown(mainScreen));
    EXPECT_TRUE(UIManager::IsSelectedMainScreen());
}

TEST_F(UIManagerTest, ButtonComponentsCloseTheWindowAndGoBackToTheMenu) {
    auto* close = window1->AddComponent<Brelk::UI::UtilitCloseWindow>();
    close->buttonCloseWindow = window1->CreateChild("Close")->AddComponent<engine::Button>();
    auto* home = screenA->AddComponent<Brelk::UI::UtilitBackToMainScreen>();
    home->buttonBackToMainScreen = screenA->CreateChild("Home")->AddComponent<engine::Button>();
    int closed = 0, arrived = 0;
    int countAtClose = -1;
    // The stack is read inside the handler, since after the click it is already empty and could
    // not tell which came first.
    close->closeEvent.Subscribe([&] { ++closed; countAtClose = manager->GetCountWindowInStack(); });
    home->completeEvent.Subscribe([&] { ++arrived; });

    UIManager::ShowScreen(screenA);
    UIManager::ShowWindow(window1);
    Settle();
    ASSERT_TRUE(close->buttonCloseWindow->Click());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(countAtClose, 1);  // raised before the window goes
    EXPECT_EQ(manager->GetCountWindowInStack(), 0);
    // The root takes no taps while a fade runs, so the window's fade is finished before the next
    // button is clicked.
    Settle();

    ASSERT_TRUE(home->buttonBackToMainScreen->Click());
    // The arrival event waits for the screen's fade, which ends on the fifth step, whereas the
    // close event is raised during the click.
    Step(4);
    EXPECT_EQ(arrived, 0);
    Step();
    EXPECT_EQ(arrived, 1);
}

}  // namespace
