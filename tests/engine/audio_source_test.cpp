#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

// A source started in a frame plays while the real time since then is below the clip's length,
// whatever the time scale, and reports not playing from the first frame that reaches it.
TEST(AudioSource, EndsAfterTheClipLengthOfRealTime) {
    struct Case {
        float timeScale;
        float pitch;
        int lastPlayingFrame;  // frames after the one Play was called in; 0.1 s each, clip of 0.5 s
    };
    for (const Case c : {Case{1, 1, 4}, Case{0.5f, 1, 4}, Case{0, 1, 4}, Case{2, 1, 4}, Case{1, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << " pitch " << c.pitch);
        Engine e;
        e.SetTimeScale(c.timeScale);
        auto* src = e.CreateObject("sfx")->AddComponent<AudioSource>();
        src->clip = AudioClip::CreateSilent("Luck", 0.5f, 1, 1000);
        src->pitch = c.pitch;
        e.Step(0.1f);
        src->Play();
        int frames = 0;
        while (src->isPlaying() && frames < 100) {
            e.Step(0.1f);
            if (src->isPlaying()) ++frames;
        }
        EXPECT_EQ(frames, c.lastPlayingFrame);
        EXPECT_FLOAT_EQ(src->time(), 0);
        EXPECT_TRUE(AudioSystem::Current()->Sources().empty());
    }
}

TEST(AudioSource, PauseLoopAndDestroy) {
    Engine e;
    TraceCapture trace;
    GameObject* go = e.CreateObject("music");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = AudioClip::CreateSilent("Background", 0.3f, 2, 1000);
    src->loop = true;
    src->Play();
    for (int f = 0; f < 5; ++f) e.Step(0.1f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.2f, 1e-4f);  // 0.5 s into a 0.3 s loop
    src->Pause();
    e.Step(0.1f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.2f, 1e-4f);
    src->UnPause();
    e.Step(0.1f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(AudioSystem::Current()->mixer()->Snapshot().size(), 1u);
    e.Destroy(go);
    e.Step(0.1f);
    EXPECT_TRUE(AudioSystem::Current()->mixer()->Snapshot().empty());
    const auto plays = trace.Of("audio-play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["clip"], "Background");
}

TEST(AudioSource, BadClipsAndPlaysAreRefusedWithALogLine) {
    Engine e;
    LogCapture log;
    EXPECT_EQ(AudioClip::Create("x", 3, 44100, {0, 0, 0}), nullptr);
    EXPECT_EQ(AudioClip::Create("x", 2, 44100, {0, 0, 0}), nullptr);
    EXPECT_EQ(AudioClip::Create("x", 1, 0, {0}), nullptr);
    auto* src = e.CreateObject("s")->AddComponent<AudioSource>();
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(log.Count("not created"), 3u);
    EXPECT_TRUE(log.Contains("no clip"));
}

class AudioMix : public ::testing::Test {
protected:
    void SetUp() override {
        // A stereo clip at the output rate: left 0.1 * i, right -0.1 * i.
        std::vector<float> samples;
        for (int i = 0; i < 8; ++i) {
            samples.push_back(0.1f * static_cast<float>(i));
            samples.push_back(-0.1f * static_cast<float>(i));
        }
        src = engine.CreateObject("s")->AddComponent<AudioSource>();
        src->clip = AudioClip::Create("tone", 2, 48000, samples);
        src->volume = 0.5f;
        src->Play();
    }
    std::vector<float> Mix(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
        AudioSystem::Current()->mixer()->MixInto(out.data(), frames, 2, 48000);
        return out;
    }
    Engine engine;
    AudioSource* src = nullptr;
};

TEST_F(AudioMix, ProducesTheClipsSamplesAtVolumeThenSilence) {
    const auto out = Mix(10);
    for (int i = 0; i < 10; ++i) {
        const float expect = i < 8 ? 0.05f * static_cast<float>(i) * AudioMixer::kHeadroom : 0.0f;
        EXPECT_NEAR(out[static_cast<size_t>(i) * 2], expect, 1e-6f) << i;
        EXPECT_NEAR(out[static_cast<size_t>(i) * 2 + 1], -expect, 1e-6f) << i;
    }
}

TEST_F(AudioMix, GlobalVolumeZeroMuteAndListenerPauseAreSilent) {
    struct Case {
        const char* name;
        std::function<void(AudioSource&)> set;
    };
    const Case cases[] = {
        {"listener volume 0", [](AudioSource&) { AudioListener::SetVolume(0); }},
        {"muted source", [](AudioSource& s) { s.mute = true; }},
        {"listener paused", [](AudioSource&) { AudioListener::SetPause(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        src->Stop();
        src->mute = false;
        AudioListener::SetVolume(1);
        AudioListener::SetPause(false);
        src->Play();
        c.set(*src);
        engine.Step(0.0f);  // the frame's changes reach the mixer at its end
        for (float v : Mix(4)) EXPECT_EQ(v, 0.0f);
    }
    AudioListener::SetVolume(1);
    AudioListener::SetPause(false);
    src->mute = false;
    engine.Step(0.0f);
    EXPECT_NEAR(Mix(4)[2], 0.05f * AudioMixer::kHeadroom, 1e-6f);  // picks up where it stood: the paused mix did not advance
}

}  // namespace
}  // namespace engine


namespace engine {
namespace {

// The limiter: voices that sum past full scale come out within the ceiling at every sample, the
// gain recovers once the loud moment has passed, and a broken sample does not poison the mix.
TEST(AudioLimiter, LoudSumsStayUnderTheCeilingAndTheGainRecovers) {
    constexpr int kRate = 48000;
    // A full-scale square wave, 100 Hz.
    std::vector<float> square;
    for (int i = 0; i < kRate / 100; ++i) square.push_back(i < kRate / 200 ? 1.0f : -1.0f);
    auto loud = AudioClip::Create("square", 1, kRate, square);
    auto quiet = AudioClip::Create("quiet", 1, kRate, std::vector<float>(kRate / 100, 0.5f));

    AudioMixer mixer;
    for (std::uint64_t id = 1; id <= 3; ++id) mixer.SetVoice({id, 1, loud, 0, 1.0f, true, 1.0f});
    std::vector<float> out(480 * 2);
    float peak = 0;
    for (int block = 0; block < 20; ++block) {
        mixer.MixInto(out.data(), 480, 2, kRate);
        for (float v : out) peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LE(peak, AudioMixer::kCeiling);
    EXPECT_NEAR(peak, AudioMixer::kCeiling, 1e-4f) << "the limiter should bring the peak to the ceiling, not below";
    EXPECT_LT(mixer.limiterGain(), 0.5f);

    // The loud voices stop; a quiet one plays. Within a second it is back at its own level.
    for (std::uint64_t id = 1; id <= 3; ++id) mixer.RemoveVoice(id);
    mixer.SetVoice({4, 1, quiet, 0, 1.0f, true, 1.0f});
    for (int block = 0; block < 100; ++block) mixer.MixInto(out.data(), 480, 2, kRate);
    EXPECT_NEAR(out.back(), 0.5f * AudioMixer::kHeadroom, 1e-3f);
    EXPECT_NEAR(mixer.limiterGain(), 1.0f, 1e-3f);

    // A clip holding NaN and infinity: silence where it plays, and the limiter state unharmed.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    mixer.SetVoice({5, 1, AudioClip::Create("bad", 1, kRate, {nan, inf, -inf, nan}), 0, 1.0f, true, 1.0f});
    mixer.MixInto(out.data(), 480, 2, kRate);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(mixer.limiterGain(), 1.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
