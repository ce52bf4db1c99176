/*
 * Drives sequences with hand-picked frame lengths through Engine::Step and checks what they write,
 * which callbacks fire and when handles go dead. A sequence places its children on one timeline by
 * append, join or insert, and the engine's frame advances it with no further calls from the test.
 * Each test builds its own sequence on the fixture's engine, and callback order is read from the
 * shared event list.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

class TweenSequenceTest : public ::testing::Test {
protected:
    Engine engine;
    std::vector<std::string> events;
    // The callback holds its own copy of the text but reaches the event list through the fixture,
    // so it must not run after the fixture is gone.
    std::function<void()> Note(std::string what) {
        return [this, what] { events.push_back(what); };
    }
};

TEST_F(TweenSequenceTest, OneHugeFrameFiresEverythingOnceInTimeOrder) {
    float a = 0, b = 0, c = 0;
    engine::Sequence s = Tweens::Sequence();
    // Timeline: a runs 0 to 0.5 and b 0.5 to 1.0. Join starts c together with b, so c ends at 0.5
    // + 0.1 + 0.25 = 0.85, before b. The inserted callback sits at 0.25 although it is added late.
    // At equal times a tween's completion comes before the callback appended after it.
    s.Append(Tweens::To(&a, 1.0f, 0.5f).OnComplete(Note("a done")))
        .AppendCallback(Note("after a"))
        .Append(Tweens::To(&b, 2.0f, 0.5f).SetEase(Ease::OutBack).OnComplete(Note("b done")))
        .Join(Tweens::To(&c, 3.0f, 0.25f).SetDelay(0.1f).OnComplete(Note("c done")))
        .InsertCallback(0.25f, Note("at 0.25"))
        .AppendCallback(Note("end"))
        .OnComplete(Note("sequence done"))
        .OnKill(Note("sequence killed"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);

    engine.Step(10.0f);
    const std::vector<std::string> expected = {"at 0.25", "a done", "after a", "c done",
                                               "b done",  "end",    "sequence done", "sequence killed"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(c, 3.0f);
    EXPECT_FALSE(s.IsActive());
    // A second long frame must add no events, because the finished sequence is gone.
    engine.Step(10.0f);
    EXPECT_EQ(events.size(), expected.size());
}

TEST_F(TweenSequenceTest, ChildrenStartFromWhereThePreviousOnesLeft) {
    GameObject* go = engine.CreateObject("box");
    Transform& t = go->transform();
    // Both moves are created while the box is at the origin. The second must read its start only
    // when its turn comes, at (4, 0, 0); with a start read at creation, x would be 2 instead of 4
    // halfway through it.
    Tween first = Tweens::MoveLocal(t, Vec3(4, 0, 0), 1.0f).SetEase(Ease::Linear);
    engine::Sequence s = Tweens::Sequence()
                             .Append(first)
                             .Append(Tweens::MoveLocal(t, Vec3(4, 8, 0), 1.0f).SetEase(Ease::Linear))
                             .AppendInterval(0.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    struct Step {
        float dt;
        Vec3 position;
    };
    // The checks fall at 0.5, 1.5 and 2.25 seconds: halfway through each move, then inside the
    // trailing interval, where the last position holds.
    for (const Step& step : {Step{0.5f, {2, 0, 0}}, Step{1.0f, {4, 4, 0}}, Step{0.75f, {4, 8, 0}}}) {
        engine.Step(step.dt);
        EXPECT_NEAR(glm::length(t.localPosition() - step.position), 0.0f, 1e-5f);
    }
    EXPECT_TRUE(first.IsActive());   // owned by the running sequence
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_TRUE(s.IsActive());
    // Reaches 2.5, the full duration including the interval, and only now does the first child's
    // handle die, long after its own end at 1.0.
    engine.Step(0.25f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(first.IsActive());
}

TEST_F(TweenSequenceTest, AddedTweensNoLongerRunOnTheirOwn) {
    float v = 0;
    Tween t = Tweens::To(&v, 1.0f, 1.0f).SetEase(Ease::Linear);
    // Once appended, t runs from 1.0 to 2.0 on the sequence's clock. At 0.5 it has not started,
    // where a lone tween would already show 0.5; at 1.5 it is halfway.
    engine::Sequence s = Tweens::Sequence().AppendInterval(1.0f).Append(t);
    engine.Step(0.5f);
    EXPECT_EQ(v, 0.0f);
    engine.Step(1.0f);
    EXPECT_NEAR(v, 0.5f, 1e-6f);

    // Refused: adding to a playing sequence, or a tween owned by another one.
    LogCapture log;
    float w = 0;
    s.Append(Tweens::To(&w, 1.0f, 1.0f));
    EXPECT_TRUE(log.Contains("already playing"));
    Tweens::Sequence().Append(t);
    EXPECT_TRUE(log.Contains("one sequence only"));
}

TEST_F(TweenSequenceTest, RestartLoopsReplayCallbacksAndYoyoPlaysBack) {
    float v = 0;
    int ticks = 0;
    engine::Sequence restart = Tweens::Sequence()
                                   .Append(Tweens::To(&v, 1.0f, 1.0f).SetEase(Ease::Linear))
                                   .InsertCallback(0.5f, [&] { ++ticks; })
                                   .SetLoops(3);
    // 1.25 seconds is 0.25 into the second cycle, so the callback at 0.5 has fired in the first
    // cycle only. The long step after it must still fire the two remaining ones.
    engine.Step(1.25f);
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(v, 0.25f, 1e-5f);
    engine.Step(10.0f);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(v, 1.0f);
    EXPECT_FALSE(restart.IsActive());

    float y = 0;
    int completes = 0;
    Tweens::Sequence()
        .Append(Tweens::To(&y, 1.0f, 1.0f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++completes; });
    // The frames land at 0.75, 1.25, 1.75 and 2.25. The second cycle runs backwards, so 1.25 shows
    // 1 - 0.25 = 0.75, and the end leaves y at its start value. OnComplete belongs to the whole
    // run, not to each cycle.
    engine.Step(0.75f);
    EXPECT_NEAR(y, 0.75f, 1e-5f);
    engine.Step(0.5f);
    EXPECT_NEAR(y, 0.75f, 1e-5f);
    engine.Step(0.5f);
    EXPECT_NEAR(y, 0.25f, 1e-5f);
    engine.Step(0.5f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(completes, 1);
}

// A looping child plays its cycles inside a sequence as it does on its own: Restart from the start,
// Yoyo backwards on every other cycle.
TEST_F(TweenSequenceTest, LoopingChildrenPlayTheirCyclesAsOnTheirOwn) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float dt;
        std::vector<float> values;  // after each frame
    };
    // On an inner cycle boundary Restart already shows the next cycle's start (0 at time 1.0),
    // while the last boundary keeps the end value (1 at time 2.0). Yoyo ends at 0 after an even
    // number of cycles and at 1 after an odd one.
    const Case cases[] = {
        {"restart", 2, LoopType::Restart, 0.25f, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"yoyo twice", 2, LoopType::Yoyo, 0.25f, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f}},
        {"yoyo three times", 3, LoopType::Yoyo, 0.375f, {0.375f, 0.75f, 0.875f, 0.5f, 0.125f, 0.25f, 0.625f, 1.0f}},
    };
    // The values a lone tween shows (TweenTest.LoopsRestartAndYoyo).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = 0.0f;
        Tweens::Sequence().Append(Tweens::To(&value, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type));
        for (size_t f = 0; f < c.values.size(); ++f) {
            engine.Step(c.dt);
            EXPECT_NEAR(value, c.values[f], 1e-5f) << "frame " << f + 1;
        }
        EXPECT_EQ(Tweens::System().ActiveCount(), 0);
    }
}

TEST_F(TweenSequenceTest, KillAndCompleteTheWholeSequence) {
    struct Case {
        bool complete;
        std::vector<std::string> events;
        float value;
    };
    // Completing runs every pending callback first, the sequence's own OnComplete included, and
    // only then the kills, child before sequence. A plain kill leaves the value where it was and
    // reports only the kills.
    const Case cases[] = {
        {false, {"child killed", "killed"}, 0.5f},
        {true, {"child done", "callback", "done", "child killed", "killed"}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.complete);
        events.clear();
        float v = 0;
        engine::Sequence s = Tweens::Sequence()
                                 .Append(Tweens::To(&v, 1.0f, 1.0f)
                                             .SetEase(Ease::Linear)
                                             .OnComplete(Note("child done"))
                                             .OnKill(Note("child killed")))
                                 .AppendCallback(Note("callback"))
                                 .OnComplete(Note("done"))
                                 .OnKill(Note("killed"));
        engine.Step(0.5f);
        s.Kill(c.complete);
        EXPECT_EQ(events, c.events);
        EXPECT_NEAR(v, c.value, 1e-6f);
        engine.Step(1.0f);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(TweenSequenceTest, CallbackDestroyingATargetMidSequence) {
    GameObject* go = engine.CreateObject("box");
    float after = 0;
    // The scale tween is built while the box is alive, but its turn begins at 0.5, the moment the
    // callback destroys its target. The last tween has no tie to the box and must still reach its
    // end at 1.5.
    engine::Sequence s = Tweens::Sequence()
                             .Append(Tweens::MoveLocal(go->transform(), Vec3(1, 0, 0), 0.5f))
                             .AppendCallback([&] { engine.DestroyImmediate(go); })
                             .Append(Tweens::Scale(go->transform(), 2.0f, 0.5f))
                             .Append(Tweens::To(&after, 1.0f, 0.5f));
    engine.Step(0.75f);  // the callback destroys the box; its tweens die, the sequence goes on
    EXPECT_TRUE(s.IsActive());
    engine.Step(0.75f);
    EXPECT_EQ(after, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, DelayedCallAsIntervalThenCallback) {
    int calls = 0;
    Tweens::Sequence().AppendInterval(0.2f).AppendCallback([&] { ++calls; });
    for (int frame = 1; frame <= 3; ++frame) engine.Step(0.05f);
    EXPECT_EQ(calls, 0);
    // The fourth step must count as reaching 0.2, whatever rounding the summed float times carry.
    engine.Step(0.05f);
    EXPECT_EQ(calls, 1);
    engine.Step(0.05f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine
