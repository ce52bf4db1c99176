// Stepped routines and delayed calls: the frame on which each wait resumes.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

// Notes what happened and in which frame, as "what@frame". The tests compare the whole list, so
// order and timing are checked together.
class Host : public Component {
public:
    std::vector<std::string> marks;
    // Makes Ping callable by name through Invoke; a name that is not registered, such as "Nope",
    // is refused.
    Host() { RegisterMethod("Ping", &Host::Ping); }
    void Ping() { marks.push_back("ping@" + std::to_string(engine().time().frameCount)); }
    void Mark(const std::string& s) { marks.push_back(s + "@" + std::to_string(engine().time().frameCount)); }
};

// The coroutine keeps the reference and not a copy of the host, so the host must live as long as
// the routine can resume.
Routine Waits(Host& h) {
    h.Mark("start");
    co_await NextFrame{};
    h.Mark("next");
    co_await WaitForSeconds{0.1f};
    h.Mark("seconds");
    co_await WaitForSecondsRealtime{0.1f};
    h.Mark("real");
    co_await WaitForEndOfFrame{};
    h.Mark("eof");
}

Routine Child(Host& h) {
    h.Mark("child");
    co_await NextFrame{};
    h.Mark("child-done");
}

Routine Parent(Host& h) {
    // The child starts at once, and the parent goes on in the same frame in which the child ends:
    // both mark frame 1.
    co_await Child(h);
    h.Mark("parent");
}

struct Fixture : ::testing::Test {
    Engine engine;
    // Initialised from engine, so it must stay declared after it.
    Host* host = engine.CreateObject("host")->AddComponent<Host>();
    void Run(int frames, float dt = 0.05f) {
        for (int i = 0; i < frames; ++i) engine.Step(dt);
    }
};

}  // namespace

TEST_F(Fixture, WaitsResumeOnTheExpectedFrames) {
    engine.SetTimeScale(0.5f);
    host->StartRoutine(Waits(*host));
    Run(10);
    // Started before frame 1; NextFrame resumes at frame 1. 0.1 s of game time at 0.025 s per frame
    // takes 4 frames (5); 0.1 s of real time at 0.05 s takes 2 frames (7); end of frame 7.
    EXPECT_EQ(host->marks, (std::vector<std::string>{"start@0", "next@1", "seconds@5", "real@7", "eof@7"}));
}

TEST_F(Fixture, NestedRoutineResumesItsParent) {
    host->StartRoutine(Parent(*host));
    Run(3);
    EXPECT_EQ(host->marks, (std::vector<std::string>{"child@0", "child-done@1", "parent@1"}));
}

TEST_F(Fixture, RoutinesStopWhenStoppedDeactivatedOrDestroyed) {
    // Starting a routine runs it up to its first wait, which is why "start@0" is there although it
    // is stopped straight away.
    RoutineId id = host->StartRoutine(Waits(*host));
    host->StopRoutine(id);
    Run(10);
    EXPECT_EQ(host->marks, (std::vector<std::string>{"start@0"}));

    host->marks.clear();
    host->StartRoutine(Waits(*host));
    // Deactivation ends the routine for good. Activating the object again does not resume it, so
    // "start" stays the sole mark.
    host->gameObject().SetActive(false);
    host->gameObject().SetActive(true);
    Run(10);
    EXPECT_EQ(host->marks, (std::vector<std::string>{"start@10"}));

    EXPECT_NE(host->StartRoutine(Waits(*host)), RoutineId{0});
    engine.DestroyImmediate(&host->gameObject());
    Run(10);  // under the sanitizer: the routine's frame is gone, nothing touches the host
}

TEST_F(Fixture, InvokeByNameWithCancel) {
    host->Invoke("Ping", 0.1f);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    // 0.1 s at 0.05 s a frame is due on frame 2; the third frame shows that it does not repeat.
    Run(3);
    EXPECT_EQ(host->marks, (std::vector<std::string>{"ping@2"}));
    EXPECT_FALSE(host->IsInvoking("Ping"));

    host->marks.clear();
    host->Invoke("Ping", 0.1f);
    host->CancelInvoke("Ping");
    Run(5);
    EXPECT_TRUE(host->marks.empty());

    // Eight frames have passed. The delay of 0.05 s ends on frame 9, then the interval of 0.1 s
    // repeats every two frames: 11 and 13.
    host->Invoke("Ping", 0.05f, 0.1f);
    Run(5);
    EXPECT_EQ(host->marks, (std::vector<std::string>{"ping@9", "ping@11", "ping@13"}));
    host->CancelInvoke();

    LogCapture capture;
    host->Invoke("Nope", 0.1f);
    EXPECT_TRUE(capture.Contains("Nope"));
    EXPECT_FALSE(host->IsInvoking("Nope"));
}
