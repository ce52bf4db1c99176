#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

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
        const float expect = i < 8 ? 0.05f * static_cast<float>(i) : 0.0f;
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
    EXPECT_NEAR(Mix(4)[2], 0.05f, 1e-6f);  // picks up where it stood: the paused mix did not advance
}

}  // namespace
}  // namespace engine
