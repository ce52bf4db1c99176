/*
 * Drives the tween system through a real engine whose clock moves only when a test calls Step or
 * Steps, so each expected value can be worked out by hand from the start, end, ease and time step.
 * Tests create tweens between frames, from Runner's Update or from tween callbacks, then compare
 * the target values, callback counts and handle state. Many tweens write straight to a test's
 * local variables, so those locals must outlive the frames that move them. A changed duration,
 * delay or step size means reworking the numbers that follow it.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/ShakePath.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// GoogleTest builds a new fixture for each test, so tests don't share an engine. The engine
// outlives the locals of the test body, and tweens may still point to them, so a TearDown added
// here must not step it.
class TweenTest : public ::testing::Test {
protected:
    Engine engine;
    // Runs n equal frames with no checks between them; use it where only the state after the last
    // one matters. A count of zero or less runs none.
    void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
};

// Runs a function in its Update.
class Runner : public Component {
public:
    // May stay empty, as where the component serves only as a tween's target.
    std::function<void()> onUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

// The tween is made between frames, so the next Step is its first: 0.2 s at 0.05 s a frame ends on
// the fourth.
TEST_F(TweenTest, ShortTweenEndsExactlyOnItsFourthFrame) {
    engine.Step(0.05f);
    float value = 0.0f;
    int completes = 0;
    int kills = 0;
    Tween t = Tweens::To(&value, 10.0f, 0.2f)
                  .SetEase(Ease::Linear)
                  .OnComplete([&] { ++completes; })
                  .OnKill([&] { ++kills; });
    EXPECT_TRUE(t.IsActive());
    EXPECT_FLOAT_EQ(t.Duration(), 0.2f);
    // Linear from 0 to 10 adds 2.5 a frame: 2.5, 5 and 7.5, with a tolerance. Only the last
    // frame's value is compared exactly.
    for (int frame = 1; frame <= 3; ++frame) {
        engine.Step(0.05f);
        EXPECT_NEAR(value, 2.5f * static_cast<float>(frame), 1e-4f) << "frame " << frame;
        EXPECT_TRUE(t.IsActive());
        EXPECT_EQ(completes, 0);
    }
    engine.Step(0.05f);
    EXPECT_EQ(value, 10.0f);
    // A natural end reports both callbacks, OnComplete and OnKill, once each.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t.IsActive());
    Steps(3, 0.05f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);

    // The handle is inert now.
    t.Kill(true);
    // The setters must stay chainable on an ended handle, and neither they nor the completing kill
    // above may revive the tween or report a second completion.
    t.SetDelay(1.0f).SetEase(Ease::InBack);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(t.Elapsed(), 0.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndDelayWaitsBeforeReadingTheStart) {
    float value = 0.0f;
    Tweens::To(&value, 1.0f, 1.0f).SetDelay(0.5f);
    engine.Step(0.25f);
    value = 4.0f;  // changed during the delay: becomes the start value
    // This frame brings the time to exactly 0.5 s, where the delay ends with no progress made, so
    // the value written during the delay still stands.
    engine.Step(0.25f);
    EXPECT_EQ(value, 4.0f);
    engine.Step(0.5f);
    // Out-quad at half time gives 1 - (1 - 0.5)^2 = 0.75, so the value is 4 - 3 * 0.75 = 1.75. A
    // start read at creation would give 0.75 instead.
    EXPECT_NEAR(value, 4.0f + (1.0f - 4.0f) * 0.75f, 1e-5f);
}

TEST_F(TweenTest, TweenCreatedDuringAFrameStartsInTheNextOne) {
    float value = 0.0f;
    Tween made;
    auto* runner = engine.CreateObject("runner")->AddComponent<Runner>();
    // Update runs on each frame, so the guard lets only one tween be made: after the first frame
    // the tween is active, and later the value is no longer 0.
    runner->onUpdate = [&] {
        if (!made.IsActive() && value == 0.0f) made = Tweens::To(&value, 1.0f, 1.0f).SetEase(Ease::Linear);
    };
    engine.Step(0.25f);  // created in Update, before this frame's tween tick
    EXPECT_TRUE(made.IsActive());
    EXPECT_EQ(value, 0.0f);
    // The tween's first frame counts in full: 0.25 s of 1 s gives 0.25.
    engine.Step(0.25f);
    EXPECT_NEAR(value, 0.25f, 1e-6f);
}

// Both cases are killed half way, at 5. A plain kill leaves the value there and reports no
// completion; a completing kill jumps to 10 and reports one. OnKill fires once either way.
TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    struct Case {
        bool complete;
        float value;
        int completes;
    };
    for (const Case c : {Case{false, 5.0f, 0}, Case{true, 10.0f, 1}}) {
        SCOPED_TRACE(c.complete);
        float value = 0.0f;
        int completes = 0;
        int kills = 0;
        Tween t = Tweens::To(&value, 10.0f, 1.0f).SetEase(Ease::Linear);
        t.OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
        engine.Step(0.5f);
        EXPECT_NEAR(value, 5.0f, 1e-5f);
        t.Kill(c.complete);
        EXPECT_NEAR(value, c.value, 1e-5f);
        // One more second would carry a surviving tween past its end, so an unchanged value shows
        // that it stopped.
        Steps(2, 0.5f);
        EXPECT_NEAR(value, c.value, 1e-5f);
        EXPECT_EQ(completes, c.completes);
        EXPECT_EQ(kills, 1);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
    float a = 0, b = 0, c = 0;
    Tween tb = Tweens::To(&b, 1.0f, 1.0f);
    Tween tc;
    int bCompletes = 0;
    tb.OnComplete([&] { ++bCompletes; });
    Tween ta = Tweens::To(&a, 1.0f, 0.5f);
    // The callback captures the handles by reference, so it sees what they hold when it runs, and
    // they must stay in scope while frames are stepped. It runs once only, because it kills its
    // own tween; otherwise each frame would make another tc.
    ta.OnUpdate([&] {
        tb.Kill();   // another tween, mid-tick
        ta.Kill();   // itself, from its own callback
        ta.Kill(true);
        tc = Tweens::To(&c, 1.0f, 1.0f).SetEase(Ease::Linear);
    });
    engine.Step(0.25f);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    EXPECT_EQ(bCompletes, 0);
    EXPECT_TRUE(tc.IsActive());
    EXPECT_EQ(c, 0.0f);  // starts next frame
    engine.Step(0.25f);
    EXPECT_NEAR(c, 0.25f, 1e-6f);

    // Completing from OnComplete, and a kill-all from inside a callback.
    float d = 0;
    int completes = 0;
    Tween td = Tweens::To(&d, 1.0f, 0.1f);
    // Completing again from inside OnComplete must not call it a second time: the count stays 1.
    td.OnComplete([&] {
        ++completes;
        td.Complete();
        Tweens::KillAll();
    });
    // 0.25 s passes the 0.1 s duration, so td completes in this frame. By then tc has run only 0.5
    // s of its 1 s, so it is the kill-all that ends it.
    engine.Step(0.25f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tc.IsActive());
    EXPECT_EQ(Tweens::System().ActiveCount(), 0);
}

// Four tweens depend on the destroyed tree in different ways: through the child's transform,
// through that transform with a component as target, through a component target alone, and through
// the parent's own transform. All must end when the parent goes.
TEST_F(TweenTest, DestroyedTargetKillsItsTweensWithoutTouchingThem) {
    GameObject* parent = engine.CreateObject("parent");
    GameObject* child = engine.CreateObject("child", parent);
    auto* runner = child->AddComponent<Runner>();
    float bound = 0.0f;
    int completes = 0;
    int kills = 0;
    Tween move = Tweens::MoveLocal(child->transform(), Vec3(10, 0, 0), 1.0f).OnComplete([&] { ++completes; });
    Tween scale = Tweens::Scale(child->transform(), 3.0f, 1.0f).SetTarget(runner);  // still bound to child
    // This tween writes a plain float, so only its target ties it to the child's lifetime.
    Tween value = Tweens::To(&bound, 1.0f, 1.0f).SetTarget(runner).OnKill([&] { ++kills; });
    Tween other = Tweens::Move(parent->transform(), Vec3(0, 5, 0), 1.0f);
    engine.Step(0.25f);
    const float seen = bound;
    EXPECT_GT(seen, 0.0f);

    engine.Destroy(parent);  // outside a frame: at once; reports children and components too
    for (const Tween* t : {&move, &scale, &value, &other}) EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(completes, 0);
    // OnKill is still reported when the target is destroyed, while OnComplete is not.
    EXPECT_EQ(kills, 1);
    // 1.5 s is longer than the 1 s durations, so a tween left behind would have moved its value or
    // completed by now.
    Steps(6, 0.25f);  // the objects are freed now; ASan reports any late write
    EXPECT_EQ(bound, seen);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(Tweens::System().ActiveCount(), 0);
}

TEST_F(TweenTest, TargetDestroyedInsideAFrameFromACallback) {
    GameObject* go = engine.CreateObject("box");
    Tween slow = Tweens::MoveLocal(go->transform(), Vec3(1, 0, 0), 2.0f);
    float v = 0;
    // The 0.3 s tween ends in the second 0.2 s frame, so the box is destroyed from a callback in
    // the middle of a tween tick, while slow still has most of its 2 s to run.
    Tween trigger = Tweens::To(&v, 1.0f, 0.3f).OnComplete([&] { engine.DestroyImmediate(go); });
    Steps(2, 0.2f);
    EXPECT_FALSE(slow.IsActive());
    EXPECT_FALSE(trigger.IsActive());
    EXPECT_EQ(Tweens::Kill(go), 0);  // only the address is used
    // These frames reach 0.8 s, still within slow's 2 s, so a tween left behind would write to the
    // destroyed box.
    Steps(2, 0.2f);

    // Refused on a destroyed object (its memory lasts until the end of the next frame).
    GameObject* dead = engine.CreateObject("dead");
    engine.DestroyImmediate(dead);
    EXPECT_FALSE(Tweens::MoveLocal(dead->transform(), Vec3(2, 0, 0), 1.0f).IsActive());
    EXPECT_FALSE(Tweens::ShakeScale(dead->transform(), 1.0f, Vec3(1)).IsActive());
}

// A transform tween belongs to its game object without SetTarget, while a float tween has to be
// given one. Kill by target finds both and leaves b's tween alone.
TEST_F(TweenTest, KillByTarget) {
    GameObject* a = engine.CreateObject("a");
    GameObject* b = engine.CreateObject("b");
    float x = 0, y = 0;
    int completes = 0;
    Tweens::MoveLocal(a->transform(), Vec3(4, 0, 0), 1.0f).OnComplete([&] { ++completes; });
    Tweens::To(&x, 1.0f, 1.0f).SetTarget(a);
    Tween onB = Tweens::To(&y, 1.0f, 1.0f).SetTarget(b);
    engine.Step(0.5f);
    // The result counts the tweens killed. Completing takes both from half way to their ends, and
    // a second call finds none.
    EXPECT_EQ(Tweens::Kill(a, true), 2);
    EXPECT_EQ(a->transform().localPosition().x, 4.0f);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(onB.IsActive());
    EXPECT_EQ(Tweens::Kill(a), 0);
}

// Two tweens asked for on one channel of one transform: the one asked for last decides the end
// value, whatever slots of the pool they get (a shrink and a grow of the same holder in one frame).
enum class OlderTween { SameFrame, Running, Delayed };
// One row of the table: which tween is stepped first, what state the older one is in when the
// newer is made, the two channels, and whether the older must give way.
struct ChannelCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool newerInLowerSlot;  // slots freed before, so the newer tween is stepped first
    OlderTween older;
    TransformChannel olderChannel;
    TransformChannel newerChannel;
    // True expects a kill without a completion; false expects the older tween to play to its own
    // end.
    bool olderKilled;
};

class TweenChannelTest : public TweenTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(TweenChannelTest, TheLastTweenAskedForOnAChannelWins) {
    const ChannelCase& c = GetParam();
    if (c.newerInLowerSlot) {
        // The pads are locals of this block, so their tweens must be over before it closes: three
        // frames of 0.05 s cover the 0.05 s duration.
        float pad0 = 0, pad1 = 0;
        Tweens::To(&pad0, 1.0f, 0.05f);
        Tweens::To(&pad1, 1.0f, 0.05f);
        Steps(3, 0.05f);
    }
    GameObject* holder = engine.CreateObject("holder");
    holder->transform().SetLocalScale(Vec3(1.0f));
    // The two end values differ on either channel, so the final value tells which tween won.
    const Vec3 olderEnd = c.olderChannel == TransformChannel::LocalScale ? Vec3(0.0f) : Vec3(2.0f, 0.0f, 0.0f);
    const Vec3 newerEnd(1.0f, 1.0f, 1.0f);
    int olderCompletes = 0, olderKills = 0;
    Tween older = Tweens::System()
                      .To(holder->transform(), c.olderChannel, olderEnd, 0.5f)
                      .OnComplete([&] { ++olderCompletes; })
                      .OnKill([&] { ++olderKills; });
    // The older tween would start at 0.3 s and end at 0.8 s, after the newer one's end at 0.5 s,
    // so it would have the last word if it did not give way.
    if (c.older == OlderTween::Delayed) older.SetDelay(0.3f);
    // Five frames make 0.25 s, half of the older tween's 0.5 s.
    if (c.older == OlderTween::Running) Steps(5, 0.05f);
    if (c.newerChannel == TransformChannel::LocalScale) holder->transform().SetLocalScale(Vec3(0.0f));
    Tweens::System().To(holder->transform(), c.newerChannel, newerEnd, 0.5f);
    // One second covers the latest possible end, 0.3 s of delay plus 0.5 s.
    Steps(20, 0.05f);

    const Vec3 scale = holder->transform().localScale();
    const Vec3 position = holder->transform().localPosition();
    // The holder is created without a parent, so a tween on Position can be checked through the
    // local position.
    EXPECT_EQ(c.newerChannel == TransformChannel::LocalScale ? scale : position, newerEnd);
    EXPECT_EQ(olderKills, 1);
    // Completing also reports a kill, so the kill count is 1 in both outcomes and only the
    // completions tell them apart.
    EXPECT_EQ(olderCompletes, c.olderKilled ? 0 : 1);
    if (!c.olderKilled) {
        EXPECT_EQ(position, olderEnd);
    }
}

// LocalPosition and Position compete as one channel, since both place the same object; position
// and scale do not, so only the last row lets the older tween finish.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenChannelTest,
    ::testing::Values(
        ChannelCase{"SameFrameNewerSteppedFirst", true, OlderTween::SameFrame, TransformChannel::LocalScale,
                    TransformChannel::LocalScale, true},
        ChannelCase{"SameFrameOlderSteppedFirst", false, OlderTween::SameFrame, TransformChannel::LocalScale,
                    TransformChannel::LocalScale, true},
        ChannelCase{"OlderHalfWay", true, OlderTween::Running, TransformChannel::LocalScale,
                    TransformChannel::LocalScale, true},
        ChannelCase{"OlderDelayedPastTheNewerStart", true, OlderTween::Delayed, TransformChannel::LocalScale,
                    TransformChannel::LocalScale, true},
        ChannelCase{"LocalPositionAgainstPosition", true, OlderTween::SameFrame, TransformChannel::LocalPosition,
                    TransformChannel::Position, true},
        ChannelCase{"AnotherChannelGoesOn", true, OlderTween::SameFrame, TransformChannel::LocalPosition,
                    TransformChannel::LocalScale, false}),
    [](const ::testing::TestParamInfo<ChannelCase>& _info) { return std::string(_info.param.name); });

// Tweens inside a sequence follow one another on one channel without giving way.
TEST_F(TweenTest, SequenceStepsOnOneChannelAllPlay) {
    // All three scale tweens exist before the first frame. Under the rule that the last one asked
    // for wins, the first two would be killed and completes would fall short of 3.
    GameObject* cup = engine.CreateObject("cup");
    cup->transform().SetLocalScale(Vec3(0.9f));
    int completes = 0;
    Tweens::Sequence()
        .Append(Tweens::Scale(cup->transform(), Vec3(0.8f, 1.2f, 1.0f), 0.1f).OnComplete([&] { ++completes; }))
        .Append(Tweens::Scale(cup->transform(), Vec3(1.1f, 0.9f, 1.0f), 0.1f).OnComplete([&] { ++completes; }))
        .Append(Tweens::Scale(cup->transform(), 1.0f, 0.1f).OnComplete([&] { ++completes; }))
        .SetLoops(2, LoopType::Yoyo);
    // Six frames make 0.3 s, exactly one pass through the three 0.1 s steps.
    Steps(6, 0.05f);
    EXPECT_EQ(completes, 3);
    EXPECT_NEAR(cup->transform().localScale().y, 1.0f, 1e-5f);
    // The yoyo pass plays the steps backwards in another 0.3 s, ending at the 0.9 scale the cup
    // had at first; 0.4 s leaves room for rounding.
    Steps(8, 0.05f);
    EXPECT_NEAR(cup->transform().localScale().x, 0.9f, 1e-5f);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float dt;
        // Its length also sets how many frames are run, so the last entry must be the frame on
        // which the tween completes.
        std::vector<float> values;  // after each frame
    };
    // Time past a loop's end carries over: three steps of 0.375 make 1.125, which is 0.125 into
    // the next loop for restart and 1 - 0.125 = 0.875 for yoyo. On an exact boundary restart
    // already shows the new loop's start, 0. Both steps are exact in binary, so the boundaries
    // fall on whole frames without drift.
    const Case cases[] = {
        {"restart", 2, LoopType::Restart, 0.25f, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"restart carries overshoot", 3, LoopType::Restart, 0.375f, {0.375f, 0.75f, 0.125f, 0.5f, 0.875f, 0.25f, 0.625f, 1.0f}},
        {"yoyo", 2, LoopType::Yoyo, 0.25f, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f}},
        {"yoyo over the turn", 3, LoopType::Yoyo, 0.375f, {0.375f, 0.75f, 0.875f, 0.5f, 0.125f, 0.25f, 0.625f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = 0.0f;
        int completes = 0;
        Tween t = Tweens::To(&value, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        t.OnComplete([&] { ++completes; });
        for (size_t f = 0; f < c.values.size(); ++f) {
            engine.Step(c.dt);
            EXPECT_NEAR(value, c.values[f], 1e-5f) << "frame " << f + 1;
        }
        // OnComplete is reported once after the last loop, not once for each loop.
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(t.IsActive());
    }

    float forever = 0.0f;
    // A count of -1 loops without end.
    Tween t = Tweens::To(&forever, 1.0f, 0.1f).SetLoops(-1, LoopType::Yoyo);
    Steps(1000, 0.033f);
    EXPECT_TRUE(t.IsActive());
    // Elapsed runs on across loops: 1000 * 0.033 = 33 s. The tolerance absorbs the rounding of a
    // thousand additions.
    EXPECT_NEAR(t.Elapsed(), 33.0f, 0.01f);
}

TEST_F(TweenTest, RealTimeTweensIgnoreTheTimeScale) {
    float scaled = 0, real = 0;
    Tween s = Tweens::To(&scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::To(&real, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    engine.SetTimeScale(0.0f);
    engine.Step(0.25f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(real, 0.25f, 1e-6f);
    engine.SetTimeScale(2.0f);
    // At double scale this frame adds 0.5 to the scaled tween and 0.25 to the real-time one, so
    // both stand at 0.5.
    engine.Step(0.25f);
    EXPECT_NEAR(scaled, 0.5f, 1e-6f);
    EXPECT_NEAR(real, 0.5f, 1e-6f);

    s.Pause();
    EXPECT_FALSE(s.IsPlaying());
    engine.Step(0.25f);
    EXPECT_NEAR(scaled, 0.5f, 1e-6f);
    s.Play();
    // 0.125 s at double scale adds 0.25. The frame spent paused is not made up for.
    engine.Step(0.125f);
    EXPECT_NEAR(scaled, 0.75f, 1e-6f);
}

TEST_F(TweenTest, RotationModes) {
    struct Case {
        const char* name;
        Vec3 target;
        RotateMode mode;
        float halfwayY;  // Euler y after half the time
        float endY;
    };
    // From 0 the shortest way to 270 is -90, so half way is -45, read back as 315. Beyond360 keeps
    // the full turn: 180 half way, and 360 at the end reads as 0.
    const Case cases[] = {
        {"shortest way to 270 goes back", {0, 270, 0}, RotateMode::Shortest, 315.0f, 270.0f},
        {"beyond 360 spins once", {0, 360, 0}, RotateMode::Beyond360, 180.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = engine.CreateObject(c.name);
        Tweens::RotateLocal(go->transform(), c.target, 1.0f, c.mode).SetEase(Ease::Linear);
        engine.Step(0.5f);
        EXPECT_NEAR(go->transform().localEulerAngles().y, c.halfwayY, 0.01f);
        engine.Step(0.5f);
        const float y = go->transform().localEulerAngles().y;
        // Compares the angles around the circle, so 359.99 against 0 counts as 0.01 apart rather
        // than 359.99.
        EXPECT_NEAR(std::min(std::fabs(y - c.endY), 360.0f - std::fabs(y - c.endY)), 0.0f, 0.01f);
    }
}

TEST_F(TweenTest, ValuesThroughGettersAndSetters) {
    Vec2 anchored(0, 0);
    Color color = Color::Black();
    int coins = 0;
    Tweens::To<Vec2>([&] { return anchored; }, [&](Vec2 v) { anchored = v; }, Vec2(10, -20), 1.0f).SetEase(Ease::Linear);
    Tweens::To(&color, Color(1, 0.5f, 0, 0), 1.0f).SetEase(Ease::Linear);
    Tweens::To(&coins, 7, 1.0f).SetEase(Ease::Linear);
    float from = 2.0f;
    // From() reverses the direction: the value runs from 8 to the 2 it held, passing 5 half way
    // and ending on exactly 2.
    Tweens::To(&from, 8.0f, 1.0f).SetEase(Ease::Linear).From();
    engine.Step(0.5f);
    EXPECT_NEAR(anchored.x, 5.0f, 1e-5f);
    EXPECT_NEAR(anchored.y, -10.0f, 1e-5f);
    EXPECT_NEAR(color.g, 0.25f, 1e-5f);
    EXPECT_NEAR(color.a, 0.5f, 1e-5f);
    EXPECT_EQ(coins, 4);  // 3.5 rounds to 4
    EXPECT_NEAR(from, 5.0f, 1e-5f);
    engine.Step(0.5f);
    EXPECT_EQ(anchored, Vec2(10, -20));
    EXPECT_EQ(color, Color(1, 0.5f, 0, 0));
    EXPECT_EQ(coins, 7);
    EXPECT_EQ(from, 2.0f);
}

TEST_F(TweenTest, ShakesReturnExactlyToTheStart) {
    GameObject* go = engine.CreateObject("shaken");
    Transform& t = go->transform();
    t.SetLocalEulerAngles(Vec3(10, 20, 30));
    t.SetLocalScale(Vec3(1.5f, 2.0f, 1.0f));
    const Quat startRotation = t.localRotation();
    const Vec3 startScale = t.localScale();

    // Seeds the generator, runs both shakes and returns the pose after one frame. The shakes draw
    // from the same generator, so their order here must stay fixed for a seed to repeat.
    auto run = [&](std::uint64_t seed) {
        Random::Seed(seed);
        Tweens::ShakeRotation(t, 0.5f, Vec3(0, 0, 20));
        Tweens::ShakeScale(t, 0.5f, Vec3(0.3f), 12, 45.0f, false);
        engine.Step(0.1f);
        const std::pair<Quat, Vec3> mid{t.localRotation(), t.localScale()};
        EXPECT_NE(mid.second, startScale);
        // One more second takes both 0.5 s shakes past their end, where the start pose must be
        // back exactly, with no tolerance.
        Steps(10, 0.1f);
        EXPECT_EQ(t.localRotation(), startRotation);
        EXPECT_EQ(t.localScale(), startScale);
        return mid;
    };
    const auto first = run(7);
    EXPECT_NE(first.first, startRotation);
    // The second run starts from the restored pose, so the same seed must give the same mid-shake
    // pose bit for bit.
    const auto again = run(7);
    EXPECT_EQ(first.first, again.first);
    EXPECT_EQ(first.second, again.second);
}

// Only integer tweens round: a float, a vector or a colour halfway between whole numbers stays there.
TEST_F(TweenTest, OnlyIntegerTweensRound) {
    // Each checked component covers an odd whole distance, so half way it lies 0.5 from a whole
    // number and any rounding would show.
    float f = 0.0f;
    Vec2 v2(0.0f);
    Vec3 v3(0.0f);
    Color color = Color::Black();
    int whole = 0;
    Tweens::To<float>([&] { return f; }, [&](float x) { f = x; }, 7.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::To<Vec2>([&] { return v2; }, [&](Vec2 x) { v2 = x; }, Vec2(3, -5), 1.0f).SetEase(Ease::Linear);
    Tweens::To<Vec3>([&] { return v3; }, [&](Vec3 x) { v3 = x; }, Vec3(1, 0, 9), 1.0f).SetEase(Ease::Linear);
    Tweens::To<Color>([&] { return color; }, [&](Color x) { color = x; }, Color(1, 1, 1, 0), 1.0f).SetEase(Ease::Linear);
    Tweens::To<int>([&] { return whole; }, [&](int x) { whole = x; }, 7, 1.0f).SetEase(Ease::Linear);
    engine.Step(0.5f);
    EXPECT_NEAR(f, 3.5f, 1e-5f);
    EXPECT_NEAR(v2.x, 1.5f, 1e-5f);
    EXPECT_NEAR(v2.y, -2.5f, 1e-5f);
    EXPECT_NEAR(v3.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v3.z, 4.5f, 1e-5f);
    EXPECT_NEAR(color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(color.a, 0.5f, 1e-5f);
    EXPECT_EQ(whole, 4);  // 3.5 rounds to 4
}

// A shake moves along its path: the value at each frame is the start plus the path's offset at the
// eased progress (the same seed draws the same path), for the scale and for the rotation.
TEST_F(TweenTest, ShakesFollowTheirPathFromTheStart) {
    const float duration = 0.5f, randomness = 45.0f;
    const int vibrato = 12;
    const Vec3 strength(0.3f, 0.2f, 0.1f);
    for (ShakeChannel channel : {ShakeChannel::Scale, ShakeChannel::Rotation}) {
        SCOPED_TRACE(channel == ShakeChannel::Scale ? "scale" : "rotation");
        GameObject* go = engine.CreateObject("shaken");
        Transform& t = go->transform();
        t.SetLocalScale(Vec3(1.5f, 2.0f, 1.0f));
        t.SetLocalEulerAngles(Vec3(10, 20, 30));
        const Vec3 startScale = t.localScale();
        const Quat startRotation = t.localRotation();
        // The seed is set twice so that the test's path and the shake's own take the same draws.
        // Nothing may draw a random number between a seed and the call after it, and both calls
        // need the same arguments.
        Random::Seed(11);
        const std::vector<Vec3> path = MakeShakePath(duration, strength, vibrato, randomness, false);
        Random::Seed(11);
        if (channel == ShakeChannel::Scale) Tweens::ShakeScale(t, duration, strength, vibrato, randomness, false);
        else Tweens::ShakeRotation(t, duration, strength, vibrato, randomness, false);
        // Stops at four frames because the fifth ends the shake, where it is back at the start
        // with no offset to compare.
        for (int frame = 1; frame <= 4; ++frame) {
            engine.Step(0.1f);
            // Each 0.1 s frame is 0.2 of the 0.5 s duration; the ease is applied to that progress
            // before the path is sampled.
            const Vec3 offset = SampleShakePath(path, Evaluate(kDefaultEase, 0.2f * static_cast<float>(frame)));
            // Keeps the comparison meaningful: with an offset near zero, a shake that never moved
            // would pass too.
            ASSERT_GT(glm::length(offset), 0.01f);
            if (channel == ShakeChannel::Scale) {
                const Vec3 d = t.localScale() - (startScale + offset);
                EXPECT_LT(glm::length(d), 1e-5f) << "frame " << frame;
            } else {
                // The offset multiplies on the right, so it turns about the object's own axes; the
                // other order would give a different rotation.
                const Quat want = startRotation * QuatFromEuler(offset);
                // A quaternion and its negative are the same rotation, hence the absolute value of
                // the dot product.
                EXPECT_GT(std::fabs(glm::dot(t.localRotation(), want)), 1.0f - 1e-6f) << "frame " << frame;
            }
        }
        // The shake still has 0.1 s to run, so destroying the object ends it before the next
        // channel's pass.
        engine.DestroyImmediate(go);
    }
}

// A null target yields an inactive handle, while a bad duration, delay or loop count is replaced
// and the tween still runs.
TEST_F(TweenTest, BadInputIsRefusedWithAWarning) {
    // Has to exist before the bad calls, so that it catches their warnings.
    LogCapture log;
    EXPECT_FALSE(Tweens::To(static_cast<float*>(nullptr), 1.0f, 1.0f).IsActive());
    float v = 0.0f;
    Tween t = Tweens::To(&v, 1.0f, -3.0f).SetDelay(-1.0f).SetLoops(-7);
    EXPECT_TRUE(log.Contains("duration -3 read as 0"));
    EXPECT_TRUE(log.Contains("delay -1 read as 0"));
    EXPECT_TRUE(log.Contains("loop count -7"));
    engine.Step(0.1f);
    EXPECT_EQ(v, 1.0f);  // zero duration: ends on its first frame despite the infinite loops
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace engine
