/*
 * Plays a particle system on a bare engine stepped in 0.1 s frames and checks when it stops. The
 * parameterized test varies looping, time scale and frame count against a 1 s duration, while the
 * control test covers repeated Play and Stop. Both step once before the first Play, so the
 * component has started by then.
 */
#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct RunCase {
    const char* name;
    bool loop;
    float timeScale;
    int frames;  // of 0.1 s
    bool playingAfter;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }


class RenderParticles : public testing::TestWithParam<RunCase> {};

TEST_P(RenderParticles, StopsAfterItsDurationOfGameTimeUnlessLooping) {
    const RunCase& c = GetParam();
    Engine engine;
    auto* ps = engine.CreateObject("fx")->AddComponent<ParticleSystem>();
    ps->duration = 1.0f;
    ps->loop = c.loop;
    engine.SetTimeScale(c.timeScale);
    engine.Step(0.1f);  // Start
    ps->Play();
    for (int i = 0; i < c.frames; ++i) engine.Step(0.1f);
    EXPECT_EQ(ps->isPlaying(), c.playingAfter);
    // This holds for looping runs too: after 35 frames (3.5 s) the time must have wrapped.
    EXPECT_LE(ps->time(), ps->duration);
}

INSTANTIATE_TEST_SUITE_P(Runs, RenderParticles,
                         testing::Values(RunCase{"not_yet", false, 1, 9, true}, RunCase{"done", false, 1, 11, false},
                                         RunCase{"looping", true, 1, 35, true}, RunCase{"paused_time", false, 0, 30, true},
                                         RunCase{"double_speed", false, 2, 6, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RenderParticlesControl, PlayWhilePlayingKeepsTheRunAndStopThenPlayRestarts) {
    Engine engine;
    auto* ps = engine.CreateObject("fx")->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->duration = 1.0f;
    engine.Step(0.1f);
    ps->Play();
    for (int i = 0; i < 6; ++i) engine.Step(0.1f);
    ps->Play();
    EXPECT_EQ(ps->playCount(), 1u);
    // 0.6 s + 0.5 s = 1.1 s since the first Play but only 0.5 s since the second, so a restarted
    // clock would still be running here.
    for (int i = 0; i < 5; ++i) engine.Step(0.1f);
    EXPECT_FALSE(ps->isPlaying()) << "a second Play must not restart the clock";
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FLOAT_EQ(ps->time(), 0.0f);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
}

}  // namespace
