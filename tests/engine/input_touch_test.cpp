/*
 * Checks that touches, keys and controller axes fed through Input's static calls reach the game
 * one frame at a time. Events are fed between calls of Engine::Step and wait there; Step takes
 * them up, and the getters then answer for that frame. Two changes of the same finger or key fed
 * together are spread over two frames, so that code which polls once a frame sees both. The tests
 * therefore feed first, step next and read last, and each test that feeds events first makes an
 * Engine of its own.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

// The phase of finger 0 as seen in each frame, or none when it is not reported.
std::vector<std::optional<TouchPhase>> PhasesOverFrames(Engine& e, int frames, const std::function<void(int)>& feed) {
    std::vector<std::optional<TouchPhase>> seen;
    for (int f = 0; f < frames; ++f) {
        // Fed before the step, so frame f already reports what was fed for index f.
        feed(f);
        e.Step(0.016f);
        const Touch* t = Input::System()->FindTouch(0);
        seen.push_back(t ? std::optional(t->phase) : std::nullopt);
    }
    return seen;
}

using P = TouchPhase;
constexpr std::nullopt_t kGone = std::nullopt;

// One script of events with the phases it should give; the length of expected also sets how many
// frames are run.
struct TouchCase {
    const char* name;
    std::function<void(int)> feed;  // called before each frame with its index
    std::vector<std::optional<TouchPhase>> expected;
};

TEST(InputTouch, PhasesFollowTheFedEventsFrameByFrame) {
    const std::vector<TouchCase> cases = {
        {"hold and release",
         [](int f) {
             if (f == 0) Input::BeginTouch(0, {10, 10});
             if (f == 3) Input::EndTouch(0);
         },
         {P::Began, P::Stationary, P::Stationary, P::Ended, kGone}},
        {"move while held",
         [](int f) {
             if (f == 0) Input::BeginTouch(0, {10, 10});
             if (f == 1) Input::MoveTouch(0, {20, 10});
             if (f == 3) Input::EndTouch(0, {30, 10});
         },
         {P::Began, P::Moved, P::Stationary, P::Ended, kGone}},
        {"tap fed between two frames is seen in both",
         [](int f) {
             if (f == 0) {
                 // Both events come before frame 0. Began is reported there and the end waits for
                 // frame 1, so a quick tap is not lost.
                 Input::BeginTouch(0, {10, 10});
                 Input::EndTouch(0);
             }
         },
         {P::Began, P::Ended, kGone}},
        {"lift and touch again between two frames",
         [](int f) {
             if (f == 0) Input::BeginTouch(0, {10, 10});
             if (f == 2) {
                 // The end takes frame 2 and the new touch of the same finger is put off to frame
                 // 3, though both were fed together.
                 Input::EndTouch(0);
                 Input::BeginTouch(0, {50, 50});
             }
         },
         {P::Began, P::Stationary, P::Ended, P::Began, P::Stationary}},
        {"cancel",
         [](int f) {
             if (f == 0) Input::BeginTouch(0, {10, 10});
             if (f == 1) Input::CancelTouch(0);
         },
         {P::Began, P::Canceled, kGone}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case: the one that lifts and touches again ends with finger 0
        // still down, which would get the next BeginTouch refused.
        Engine e;
        EXPECT_EQ(PhasesOverFrames(e, static_cast<int>(c.expected.size()), c.feed), c.expected);
    }
}

TEST(InputTouch, NothingFedIsVisibleBeforeTheNextFrame) {
    Engine e;
    e.Step(0.016f);
    Input::BeginTouch(3, {5, 6});
    Input::PressKey(KeyCode::Escape);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    e.Step(0.016f);
    ASSERT_EQ(Input::touchCount(), 1);
    // GetTouch takes a place in the list of touches, not a finger id, so finger 3 is found at 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(5, 6));
}

TEST(InputTouch, BadEventsAreLoggedAndChangeNothing) {
    Engine e;
    LogCapture log;
    Input::MoveTouch(7, {1, 1});
    Input::EndTouch(8);
    Input::BeginTouch(1, {1, 1});
    e.Step(0.016f);
    Input::BeginTouch(1, {9, 9});  // already down
    e.Step(0.016f);
    EXPECT_EQ(log.Count("is not down"), 2u);
    EXPECT_TRUE(log.Contains("already down"));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(1, 1));
    // Still the first touch, now in its second frame; an accepted second begin would have shown
    // Began or moved it to (9, 9).
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST(InputKeys, DownHeldAndUpOverFrames) {
    struct Frame {
        bool down, held, up;
    };
    Engine e;
    Input::PressKey(KeyCode::F11);
    Input::ReleaseKey(KeyCode::F11);  // a press and release between two frames
    Input::PressKey(KeyCode::Space);
    std::vector<Frame> f11, space;
    for (int i = 0; i < 3; ++i) {
        if (i == 1) Input::ReleaseKey(KeyCode::Space);
        e.Step(0.016f);
        f11.push_back({Input::GetKeyDown(KeyCode::F11), Input::GetKey(KeyCode::F11), Input::GetKeyUp(KeyCode::F11)});
        space.push_back({Input::GetKeyDown(KeyCode::Space), Input::GetKey(KeyCode::Space), Input::GetKeyUp(KeyCode::Space)});
    }
    // One table serves both keys. Space is released before frame 1, while F11's release was fed
    // before frame 0 and is held over, so both go down in frame 0 and up in frame 1.
    const Frame expected[3] = {{true, true, false}, {false, false, true}, {false, false, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f11[static_cast<size_t>(i)].down, expected[i].down);
        EXPECT_EQ(f11[static_cast<size_t>(i)].held, expected[i].held);
        EXPECT_EQ(f11[static_cast<size_t>(i)].up, expected[i].up);
        EXPECT_EQ(space[static_cast<size_t>(i)].down, expected[i].down);
        EXPECT_EQ(space[static_cast<size_t>(i)].held, expected[i].held);
        EXPECT_EQ(space[static_cast<size_t>(i)].up, expected[i].up);
    }
}

TEST(InputKeys, NamesRoundTrip) {
    for (KeyCode k : {KeyCode::A, KeyCode::Z, KeyCode::Alpha0, KeyCode::Alpha9, KeyCode::Escape, KeyCode::Space,
                      KeyCode::Return, KeyCode::F11, KeyCode::LeftArrow, KeyCode::AndroidBack}) {
        EXPECT_EQ(KeyFromName(KeyName(k)), k) << KeyName(k);
    }
    // Case does not matter here, and back is accepted as a short name; an unknown name gives None.
    EXPECT_EQ(KeyFromName("escape"), KeyCode::Escape);
    EXPECT_EQ(KeyFromName("Alpha7"), KeyCode::Alpha7);
    EXPECT_EQ(KeyFromName("back"), KeyCode::AndroidBack);
    EXPECT_EQ(KeyFromName("NoSuchKey"), KeyCode::None);
    // A controller's buttons: by their whole names, and without "Pad" where only they are meant.
    for (KeyCode k = KeyCode::PadA; k <= KeyCode::PadStickRight; k = static_cast<KeyCode>(static_cast<int>(k) + 1)) {
        // The loop steps through the enum by adding one, so the pad codes from PadA to
        // PadStickRight must stay contiguous, each with a name that begins with the three letters
        // cut off below.
        EXPECT_EQ(KeyFromName(KeyName(k)), k) << KeyName(k);
        EXPECT_EQ(PadKeyFromName(KeyName(k).substr(3)), k) << KeyName(k);
        EXPECT_TRUE(IsPadKey(k));
    }
    EXPECT_EQ(PadKeyFromName("lefttrigger"), KeyCode::PadLeftTrigger);
    EXPECT_EQ(KeyFromName("PadBack"), KeyCode::PadBack);
    EXPECT_EQ(PadKeyFromName("Escape"), KeyCode::None);
    EXPECT_FALSE(IsPadKey(KeyCode::AndroidBack));
}

// A controller's axes read as buttons: pressed from half way, let go below the lower mark (so a
// stick resting near the mark does not flicker), the stick's two directions apart, out-of-range
// values held to the range.
TEST(InputPad, AxesPressAndReleaseTheirButtonsWithALag) {
    struct Case {
        PadAxis axis;
        float value;
        std::vector<KeyCode> held;  // after the frame
    };
    // The rows build on each other. At 0.4 the trigger is up, 0.5 presses it, 0.35 keeps it and
    // 0.2 lets it go; NaN also lets a held trigger go. A stick button stays in later rows until
    // its own axis changes.
    const std::vector<Case> steps = {
        {PadAxis::LeftTrigger, 0.4f, {}},
        {PadAxis::LeftTrigger, 0.5f, {KeyCode::PadLeftTrigger}},
        {PadAxis::LeftTrigger, 0.35f, {KeyCode::PadLeftTrigger}},  // between the marks: still held
        {PadAxis::LeftTrigger, 0.2f, {}},
        {PadAxis::RightTrigger, 7.0f, {KeyCode::PadRightTrigger}},
        {PadAxis::RightTrigger, std::nanf(""), {}},
        {PadAxis::LeftX, -0.9f, {KeyCode::PadStickLeft}},
        {PadAxis::LeftX, 0.9f, {KeyCode::PadStickRight}},  // straight across: left goes, right comes
        {PadAxis::LeftY, 1.0f, {KeyCode::PadStickRight, KeyCode::PadStickUp}},
        {PadAxis::LeftX, 0.0f, {KeyCode::PadStickUp}},
        {PadAxis::LeftY, -0.6f, {KeyCode::PadStickDown}},
    };
    Engine e;
    // All the buttons checked after a row, so one missing from its held list must be up.
    const std::vector<KeyCode> all = {KeyCode::PadLeftTrigger, KeyCode::PadRightTrigger, KeyCode::PadStickUp,
                                      KeyCode::PadStickDown, KeyCode::PadStickLeft, KeyCode::PadStickRight};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        Input::SetPadAxis(steps[i].axis, steps[i].value);
        // A release and a press of the same button wait a frame each; two frames settle every step.
        e.Step(0.016f);
        e.Step(0.016f);
        for (KeyCode k : all) {
            const bool expected = std::find(steps[i].held.begin(), steps[i].held.end(), k) != steps[i].held.end();
            EXPECT_EQ(Input::GetKey(k), expected) << KeyName(k);
        }
    }
    // Focus lost: every held axis button goes up, and the axis presses again from rest.
    Input::System()->ReleaseAll();
    e.Step(0.016f);
    EXPECT_FALSE(Input::GetKey(KeyCode::PadStickDown));
    // The same value as in the last row: it presses again only because ReleaseAll also put the
    // axis back to rest.
    Input::SetPadAxis(PadAxis::LeftY, -0.6f);
    e.Step(0.016f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::PadStickDown));
}

}  // namespace
}  // namespace engine
