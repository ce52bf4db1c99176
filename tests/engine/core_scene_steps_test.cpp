// Scenes built in steps: an asynchronous load runs one step a frame and reports the share done; the
// built scene replaces the active one once, when every step has run.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Where every Probe writes. It is global because scene builders receive only the Engine. Set by
// the fixture for the length of a test and null otherwise.
std::vector<std::string>* gEvents = nullptr;

// Records its callbacks as "<object name>:<callback>", for example "s0:Awake", so that one list
// shows both which objects were called and in what order.
class Probe : public Component {
protected:
    void Awake() override { Add("Awake"); }
    void OnDestroy() override { Add("OnDestroy"); }
    void OnApplicationQuit() override { Add("Quit"); }

private:
    void Add(const std::string& _what) {
        // The fixture's engine is destroyed after TearDown has cleared the pointer, so probes
        // destroyed with it must find null and write nothing.
        if (gEvents) gEvents->push_back(gameObject().Name() + ":" + _what);
    }
};

// `_yields` + 1 steps; step i makes "s<i>" (with a child from step 1 on, found by name), and a
// step listed in `_throwAt` throws before making anything.
SceneBuild Steps(Engine& _e, int _yields, int _throwAt = -1) {
    // With `_yields` 2 the steps make s0, then s1 and c1, then s2 and c2: three steps separated by
    // two yields.
    for (int i = 0;; ++i) {
        if (i == _throwAt) throw std::runtime_error("no oven");
        GameObject* go = _e.CreateObject("s" + std::to_string(i));
        go->AddComponent<Probe>();
        // c<i> goes under s<i-1>, found by name: during its own step the build must see the
        // unfinished scene, though Find does not show it from outside.
        if (i > 0) _e.CreateObject("c" + std::to_string(i), _e.Find("s" + std::to_string(i - 1)))->AddComponent<Probe>();
        // Leaves without yielding, so the build ends in the same step that makes its last objects
        // and needs no empty one after it.
        if (i == _yields) break;
        co_yield "next";
    }
}

class SceneSteps : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents = &events;
        engine.RegisterScene("Old", [](Engine& _e) { _e.CreateObject("old")->AddComponent<Probe>(); });
        ASSERT_TRUE(engine.LoadScene("Old"));
        // Drops the Awake of "old", so that a test sees only what its own loads cause.
        events.clear();
    }
    void TearDown() override { gEvents = nullptr; }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        engine.VisitAll([&](GameObject& _g) { out.push_back(_g.Name()); });
        return out;
    }

    // Declared before the engine and therefore destroyed after it.
    std::vector<std::string> events;
    Engine engine;
};

TEST_F(SceneSteps, ProgressRisesByTheStepsAndTheSceneSwitchesOnce) {
    // The builder returns the stepwise build; the last argument is the number of steps the
    // progress is measured against, here 3 yields + 1.
    engine.RegisterScene("New", [](Engine& _e) { return Steps(_e, 3); }, 4);
    auto load = engine.LoadSceneAsync("New");
    std::vector<float> progress;
    std::vector<std::string> active;
    for (int i = 0; i < 4; ++i) {
        engine.Step(0.016f);
        progress.push_back(load->progress);
        active.push_back(engine.activeScene().name());
        if (i < 3) {
            EXPECT_FALSE(load->isDone);
            EXPECT_EQ(engine.Find("s0"), nullptr) << "a half-built scene is out of sight";
            EXPECT_TRUE(events.empty()) << "nothing wakes before the last step";
        }
    }
    // Quarters are exact in binary, so the floats can be compared for equality.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(active, (std::vector<std::string>{"Old", "Old", "Old", "New"}));
    EXPECT_TRUE(load->isDone);
    EXPECT_TRUE(load->error.empty());
    // The old scene is destroyed before anything new wakes. Awake follows the order of creation,
    // s1 before c1, although c1 sits under s0 and comes earlier in the hierarchy.
    EXPECT_EQ(events, (std::vector<std::string>{"old:OnDestroy", "s0:Awake", "s1:Awake", "c1:Awake", "s2:Awake",
                                                "c2:Awake", "s3:Awake", "c3:Awake"}));
    for (int i = 0; i < 5; ++i) engine.Step(0.016f);
    EXPECT_EQ(events.size(), 8u) << "the scene is replaced once";
    EXPECT_EQ(engine.Find("s1/c2"), engine.Find("c2"));
}

TEST_F(SceneSteps, AStepwiseLoadBuildsWhatAPlainLoadBuilds) {
    engine.RegisterScene("New", [](Engine& _e) { return Steps(_e, 2); }, 3);
    ASSERT_TRUE(engine.LoadScene("New"));
    const std::vector<std::string> plainNames = Names();
    const std::vector<std::string> plainEvents = events;
    // Depth first: c1 follows its parent s0, and c2 its parent s1.
    EXPECT_EQ(plainNames, (std::vector<std::string>{"s0", "c1", "s1", "c2", "s2"}));

    // Both loads have to start from the same scene, since the events compared include the
    // destruction of "old".
    ASSERT_TRUE(engine.LoadScene("Old"));
    events.clear();
    auto load = engine.LoadSceneAsync("New");
    for (int i = 0; i < 3; ++i) engine.Step(0.016f);
    ASSERT_TRUE(load->isDone);
    EXPECT_EQ(Names(), plainNames);
    EXPECT_EQ(events, plainEvents);
}

// A load whose activation is held builds, reports 1 and waits, stepped or paced, until it is let go.
TEST_F(SceneSteps, AHeldLoadWaitsBuiltUntilItIsLetGo) {
    engine.RegisterScene("New", [](Engine& _e) { return Steps(_e, 1); }, 2);
    // This builder returns nothing, so it has no steps to spread over frames; `asyncLoadFrames`
    // paces its load instead.
    engine.RegisterScene("Paced", [](Engine& _e) { _e.CreateObject("paced"); });
    engine.asyncLoadFrames = 2;
    for (const char* name : {"New", "Paced"}) {
        ASSERT_TRUE(engine.LoadScene("Old"));
        auto load = engine.LoadSceneAsync(name);
        load->allowSceneActivation = false;
        // Both loads need only two frames; the others show that a finished build keeps waiting.
        for (int i = 0; i < 5; ++i) engine.Step(0.016f);
        EXPECT_FLOAT_EQ(load->progress, 1.0f) << name;
        EXPECT_FALSE(load->isDone) << name;
        EXPECT_EQ(engine.activeScene().name(), "Old") << name;
        load->allowSceneActivation = true;
        engine.Step(0.016f);
        EXPECT_TRUE(load->isDone) << name;
        EXPECT_EQ(engine.activeScene().name(), name);
    }
}

// A build may have more or fewer steps than registered: the progress stays below 1 until it ends.
struct StepCountCase {
    // The count given to RegisterScene. The build really takes `yields` + 1 steps, and `progress`
    // lists the value expected after each frame.
    int registered;
    int yields;
    std::vector<float> progress;
};

// SceneSteps is already a Test, so only the parameter interface is added to it.
class SceneStepCount : public SceneSteps, public ::testing::WithParamInterface<StepCountCase> {};

TEST_P(SceneStepCount, ProgressIsOneOnlyWhenTheBuildHasEnded) {
    const StepCountCase& c = GetParam();
    engine.RegisterScene("New", [&](Engine& _e) { return Steps(_e, c.yields); }, c.registered);
    LogCapture log;
    auto load = engine.LoadSceneAsync("New");
    std::vector<float> progress;
    // The limit of 10 frames keeps a load that never ends from hanging the test.
    for (int i = 0; i < 10 && !load->isDone; ++i) {
        engine.Step(0.016f);
        progress.push_back(load->progress);
        // The load is done in the very frame in which the scene switches, neither earlier nor
        // later.
        EXPECT_EQ(load->isDone, engine.activeScene().name() == "New");
    }
    EXPECT_EQ(progress, c.progress);
    EXPECT_EQ(log.Contains("more steps than"), c.yields + 1 > c.registered);
}

// With 2 registered and 4 steps run, progress reaches 1/2 and is held there until the build ends.
// With 4 registered and 2 run, it jumps from 1/4 to 1.
INSTANTIATE_TEST_SUITE_P(Counts, SceneStepCount,
                         ::testing::Values(StepCountCase{1, 0, {1.0f}}, StepCountCase{2, 1, {0.5f, 1.0f}},
                                           StepCountCase{4, 1, {0.25f, 1.0f}},
                                           StepCountCase{2, 3, {0.5f, 0.5f, 0.5f, 1.0f}}));

TEST_F(SceneSteps, APlainLoadRunsEveryStepAtOnce) {
    engine.RegisterScene("New", [](Engine& _e) { return Steps(_e, 3); }, 4);
    ASSERT_TRUE(engine.LoadScene("New"));
    EXPECT_EQ(engine.activeScene().name(), "New");
    EXPECT_NE(engine.Find("c3"), nullptr);
    EXPECT_EQ(events.back(), "c3:Awake");
}

TEST_F(SceneSteps, ALoadAskedForWhileOneRunsWaitsForIt) {
    engine.RegisterScene("A", [](Engine& _e) { return Steps(_e, 1); }, 2);
    engine.RegisterScene("B", [](Engine& _e) { return Steps(_e, 1); }, 2);
    auto a = engine.LoadSceneAsync("A");
    engine.Step(0.016f);
    auto b = engine.LoadSceneAsync("B");
    LogCapture log;
    // Asking for the scene that is being loaded gives back the same handle and a log line, not
    // another load.
    EXPECT_EQ(engine.LoadSceneAsync("A"), a) << "the load under way";
    EXPECT_TRUE(log.Contains("already being loaded"));
    engine.Step(0.016f);
    EXPECT_TRUE(a->isDone);
    EXPECT_EQ(engine.activeScene().name(), "A");
    // The frame that finishes A does not also run a step of B, which starts in the next one.
    EXPECT_EQ(b->progress, 0.0f);
    engine.Step(0.016f);
    EXPECT_EQ(b->progress, 0.5f);
    EXPECT_EQ(engine.activeScene().name(), "A");
    engine.Step(0.016f);
    EXPECT_TRUE(b->isDone);
    EXPECT_EQ(engine.activeScene().name(), "B");
    // One s0 from A and one from B; a second load of A would have added a third.
    EXPECT_EQ(std::count(events.begin(), events.end(), "s0:Awake"), 2) << "each scene built once";
}

TEST_F(SceneSteps, AStepThatThrowsEndsTheLoadWithALogLine) {
    // Step 2 throws, so s0, s1 and c1 have been made by then and have to disappear with the failed
    // build.
    engine.RegisterScene("Bad", [](Engine& _e) { return Steps(_e, 3, 2); }, 4);
    LogCapture log;
    auto load = engine.LoadSceneAsync("Bad");
    for (int i = 0; i < 10 && !load->isDone; ++i) engine.Step(0.016f);
    ASSERT_TRUE(load->isDone);
    // `isDone` says only that the load has ended. Failure shows in `error` and in a progress that
    // stays below 1.
    EXPECT_LT(load->progress, 1.0f);
    EXPECT_NE(load->error.find("no oven"), std::string::npos) << load->error;
    EXPECT_EQ(log.Count("no oven"), 1u);
    EXPECT_EQ(engine.activeScene().name(), "Old");
    EXPECT_NE(engine.Find("old"), nullptr);
    EXPECT_EQ(engine.Find("s0"), nullptr);
    EXPECT_TRUE(events.empty()) << "what was built never woke, and the old scene stays";

    engine.RegisterScene("Good", [](Engine& _e) { return Steps(_e, 1); }, 2);
    // A failed load must not block the queue: the next one runs its two steps and switches as
    // usual.
    auto next = engine.LoadSceneAsync("Good");
    engine.Step(0.016f);
    engine.Step(0.016f);
    EXPECT_TRUE(next->isDone);
    EXPECT_EQ(engine.activeScene().name(), "Good");
}

TEST_F(SceneSteps, AHalfBuiltSceneHearsNothingAndGoesWithTheEngine) {
    // An engine of its own, so that the test can destroy it in the middle of a load.
    auto other = std::make_unique<Engine>();
    other->RegisterScene("New", [](Engine& _e) { return Steps(_e, 3); }, 4);
    auto load = other->LoadSceneAsync("New");
    other->Step(0.016f);
    other->Step(0.016f);
    other->SetPaused(true);
    // A probe in the active scene would record "Quit" here; s0, s1 and c1 exist but belong to a
    // scene that is not active yet.
    other->Quit();
    EXPECT_TRUE(events.empty());
    other.reset();
    // The handle outlives its engine and still reports a load that was never finished.
    EXPECT_FALSE(load->isDone);
}

}  // namespace
