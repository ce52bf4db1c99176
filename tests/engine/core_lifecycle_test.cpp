// Lifecycle order, mid-frame creation and destruction, references to destroyed objects.
#include "engine/core/Engine.h"
#include "engine/core/Signal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Null outside a test body. The fixture's engine is destroyed after TearDown, and the calls its
// components get then must write nothing.
std::vector<std::string>* gLog = nullptr;

// Writes each lifecycle call as "tag:call" into the shared log, so the order across several
// components can be compared as one list.
class Recorder : public Component {
public:
    std::string tag = "r";
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onStart;

protected:
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override {
        Add("Start");
        // Unlike onUpdate, this handler is called in place and not through a copy, so it must not
        // clear or replace itself while it runs.
        if (onStart) onStart(*this);
    }
    void Update() override {
        Add("Update");
        if (auto f = onUpdate) f(*this);  // a copy: the handler may clear itself
    }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnGUI() override { Add("OnGUI"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
    void OnApplicationPause(bool p) override { Add(p ? "Pause" : "Resume"); }

private:
    void Add(const std::string& what) {
        if (gLog) gLog->push_back(tag + ":" + what);
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    // Hands over the lines and leaves the log empty, so each check covers only what happened since
    // the last Take().
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    // The tag is set in the callback, which runs before Awake; set after a plain add, the first
    // lines would carry the default "r".
    Recorder* Make(GameObject* go, const std::string& tag) {
        return go->AddComponentWith<Recorder>([&](Recorder& r) { r.tag = tag; });
    }
    // Declared before the engine, so it is destroyed after it.
    std::vector<std::string> log;
    Engine engine;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(LifecycleTest, OrderWithinAFrame) {
    GameObject* go = engine.CreateObject("a");
    Make(go, "a");
    // Awake and OnEnable run at once when the component is added to an active object, before any
    // step; Start waits for the first frame and is not repeated in the second.
    EXPECT_EQ(Take(), (Lines{"a:Awake", "a:OnEnable"}));
    engine.Step(0.016f);
    EXPECT_EQ(Take(), (Lines{"a:Start", "a:Update", "a:LateUpdate", "a:OnGUI"}));
    engine.Step(0.016f);
    EXPECT_EQ(Take(), (Lines{"a:Update", "a:LateUpdate", "a:OnGUI"}));
    engine.SetPaused(true);
    engine.SetPaused(false);
    EXPECT_EQ(Take(), (Lines{"a:Pause", "a:Resume"}));
}

TEST_F(LifecycleTest, CreatedDuringUpdateStartsNextFrame) {
    GameObject* go = engine.CreateObject("a");
    Recorder* a = Make(go, "a");
    engine.Step(0.016f);
    Take();
    a->onUpdate = [&](Recorder& self) {
        // The handler clears itself so that only one "b" is made; Update runs a copy, so the
        // captures stay valid for the next line.
        self.onUpdate = nullptr;
        Make(engine.CreateObject("b"), "b");
    };
    engine.Step(0.016f);
    // The new component wakes inside a's Update but gets no LateUpdate or OnGUI in that frame,
    // because it has not started yet.
    EXPECT_EQ(Take(), (Lines{"a:Update", "b:Awake", "b:OnEnable", "a:LateUpdate", "a:OnGUI"}));
    engine.Step(0.016f);
    // Waiting Starts run before the first Update of the frame, which is why b:Start comes ahead of
    // a:Update although "a" is older.
    EXPECT_EQ(Take(), (Lines{"b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate", "a:OnGUI", "b:OnGUI"}));
}

TEST_F(LifecycleTest, CreatedDuringStartStartsInTheSameFrame) {
    Recorder* a = Make(engine.CreateObject("a"), "a");
    // The Start pass also takes in components added while it runs, so "b" is started and updated
    // in this very frame, unlike one made during Update.
    a->onStart = [&](Recorder&) { Make(engine.CreateObject("b"), "b"); };
    Take();
    engine.Step(0.016f);
    Lines got = Take();
    Lines want{"a:Start", "b:Awake", "b:OnEnable", "b:Start", "a:Update", "b:Update"};
    // Only the opening lines are compared, as the later passes are not the point here; the size
    // check keeps the range below from running past the end.
    ASSERT_GE(got.size(), want.size());
    EXPECT_EQ(Lines(got.begin(), got.begin() + static_cast<long>(want.size())), want);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Recorder* a = Make(engine.CreateObject("a"), "a");
    Recorder* b = Make(engine.CreateObject("b"), "b");
    Ref<Recorder> refB(b);
    engine.Step(0.016f);
    Take();
    a->onUpdate = [&](Recorder& self) {
        self.onUpdate = nullptr;
        // Destroy only queues the object, so "b" still goes through Update, LateUpdate and OnGUI
        // before its OnDisable and OnDestroy close the frame.
        engine.Destroy(&b->gameObject());
        EXPECT_TRUE(refB) << "still alive until the end of the frame";
    };
    engine.Step(0.016f);
    EXPECT_EQ(Take(), (Lines{"a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate", "a:OnGUI", "b:OnGUI", "b:OnDisable",
                             "b:OnDestroy"}));
    // A Ref follows the object's life: it turns false and compares equal to nullptr once the
    // object is destroyed, with nobody resetting it.
    EXPECT_FALSE(refB);
    EXPECT_TRUE(refB == nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateDuringUpdateSkipsTheRestOfTheFrame) {
    Recorder* a = Make(engine.CreateObject("a"), "a");
    Recorder* b = Make(engine.CreateObject("b"), "b");
    Ref<GameObject> goB(&b->gameObject());
    engine.Step(0.016f);
    Take();
    a->onUpdate = [&](Recorder& self) {
        self.onUpdate = nullptr;
        // "b" is younger and would be updated after "a", so destroying it here must also take it
        // out of the Update pass already under way.
        engine.DestroyImmediate(&b->gameObject());
        // The Ref is empty at once, though the frame is still running; code that holds a Ref need
        // not wait for the frame to end.
        EXPECT_FALSE(goB);
    };
    engine.Step(0.016f);
    EXPECT_EQ(Take(), (Lines{"a:Update", "b:OnDisable", "b:OnDestroy", "a:LateUpdate", "a:OnGUI"}));
}

TEST_F(LifecycleTest, SelfDestructionInsideUpdateIsSafe) {
    Recorder* a = Make(engine.CreateObject("a"), "a");
    a->onUpdate = [&](Recorder& self) {
        engine.DestroyImmediate(&self.gameObject());
        self.tag = "after";  // memory stays valid until the end of the frame
    };
    Take();
    engine.Step(0.016f);
    engine.Step(0.016f);
    // After its own destruction the component gets no LateUpdate or OnGUI, and the second step
    // adds nothing.
    EXPECT_EQ(Take(), (Lines{"a:Start", "a:Update", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(LifecycleTest, ActivationOrderAndInactiveCreation) {
    GameObject* parent = engine.CreateObject("p");
    GameObject* child = parent->CreateChild("c");
    Make(parent, "p");
    Make(child, "c");
    Take();
    parent->SetActive(false);
    // Switching off goes from child to parent; switching on, further down, goes from parent to
    // child.
    EXPECT_EQ(Take(), (Lines{"c:OnDisable", "p:OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched by the parent, which is how it comes back without being
    // switched on itself.
    EXPECT_TRUE(child->activeSelf());

    GameObject* late = parent->CreateChild("late");
    Make(late, "l");
    EXPECT_TRUE(Take().empty()) << "no Awake on an inactive object";
    parent->SetActive(true);
    // Components that were awake before get only OnEnable; the one added while the parent was off
    // gets the Awake it was still owed, just before its OnEnable.
    EXPECT_EQ(Take(), (Lines{"p:OnEnable", "c:OnEnable", "l:Awake", "l:OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsAwakeButNoStartOrUpdate) {
    GameObject* go = engine.CreateObject("a");
    // Disabled in the setup callback, before Awake would run. Awake depends on the object being
    // active and not on the component being enabled, so it still comes.
    Recorder* r = go->AddComponentWith<Recorder>([](Recorder& x) {
        x.tag = "a";
        x.SetEnabled(false);
    });
    engine.Step(0.016f);
    EXPECT_EQ(Take(), (Lines{"a:Awake"}));
    r->SetEnabled(true);
    engine.Step(0.016f);
    // OnEnable comes straight from SetEnabled, and the delayed Start follows in the next frame,
    // before the first Update.
    EXPECT_EQ(Take(), (Lines{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:OnGUI"}));
}

TEST_F(LifecycleTest, DestroyingAParentDestroysChildrenFirst) {
    GameObject* parent = engine.CreateObject("p");
    GameObject* child = parent->CreateChild("c");
    Make(parent, "p");
    Make(child, "c");
    Ref<GameObject> childRef(child);
    Take();
    engine.DestroyImmediate(parent);
    // The whole tree is disabled before any part of it is destroyed, children first in both
    // rounds, so an OnDisable can still reach the rest of the tree.
    EXPECT_EQ(Take(), (Lines{"c:OnDisable", "p:OnDisable", "c:OnDestroy", "p:OnDestroy"}));
    EXPECT_FALSE(childRef);
    EXPECT_EQ(engine.Find("c"), nullptr);
}

TEST_F(LifecycleTest, DestroyingAnObjectDestroysEveryComponent) {
    GameObject* go = engine.CreateObject("a");
    // Three components of one class on one object, so a removal that skips an entry while walking
    // the list would leave one of the references set.
    Ref<Recorder> refs[] = {Make(go, "1"), Make(go, "2"), Make(go, "3")};
    engine.Step(0.016f);
    engine.Destroy(go);
    engine.Step(0.016f);
    for (auto& r : refs) EXPECT_FALSE(r);
    engine.Step(0.016f);  // under the sanitizer: nothing left in the update list
}

TEST_F(LifecycleTest, AHandlerGuardedByAComponentStopsWhenItIsDestroyed) {
    Signal<> clicked;
    Recorder* a = Make(engine.CreateObject("a"), "a");
    Recorder* b = Make(engine.CreateObject("b"), "b");
    int calls = 0;
    // Passing the component ties the handler to its life: the first Raise counts, the second comes
    // after "b" is destroyed and does not, so calls ends at 1.
    clicked.Subscribe(*b, [&calls] { ++calls; });
    engine.Step(0.016f);
    a->onUpdate = [&](Recorder& self) {
        self.onUpdate = nullptr;
        clicked.Raise();
        engine.DestroyImmediate(&b->gameObject());
        clicked.Raise();  // the memory is still there until the frame ends; the handler must not run
    };
    engine.Step(0.016f);
    EXPECT_EQ(calls, 1);
    // The entry of the destroyed component is no longer counted as a subscriber either.
    EXPECT_FALSE(clicked.HasSubscribers());
}

TEST_F(LifecycleTest, ComponentDestroyLeavesTheObject) {
    GameObject* go = engine.CreateObject("a");
    Recorder* r = Make(go, "a");
    Ref<Recorder> ref(r);
    // Given a component, Destroy removes that component alone; its object and the object's other
    // parts stay.
    engine.Destroy(r);  // outside a frame: at once
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(go));
}

TEST_F(LifecycleTest, InstantiateCopiesComponentsAndChildren) {
    GameObject* tmpl = engine.CreateObject("tmpl");
    tmpl->transform().SetLocalPosition({1, 2, 3});
    Make(tmpl, "t");
    tmpl->CreateChild("kid");
    // Switched off before copying so that the copy starts inactive too and its Awake can be
    // watched separately.
    tmpl->SetActive(false);
    Take();
    GameObject* copy = engine.Instantiate(*tmpl);
    EXPECT_TRUE(Take().empty()) << "the copy keeps the original's inactive flag";
    copy->SetActive(true);
    // The copy has its own Awake although the template had already had one, and the tag "t" shows
    // that the field values were copied along.
    EXPECT_EQ(Take(), (Lines{"t:Awake", "t:OnEnable"}));
    EXPECT_NE(copy, tmpl);
    EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3));
    ASSERT_NE(copy->FindChild("kid"), nullptr);
    EXPECT_NE(copy->GetComponent<Recorder>(), tmpl->GetComponent<Recorder>());
}

TEST_F(LifecycleTest, SceneLoadDefersAwakeUntilBuiltAndKeepsSurvivors) {
    engine.RegisterScene("One", [&](Engine& e) {
        GameObject* a = e.CreateObject("a");
        Make(a, "a");
        // Awake is held back until the builder returns, so a component's Awake can find objects
        // that the scene creates later.
        EXPECT_TRUE(log.empty()) << "no Awake while the scene is being built";
        GameObject* keep = e.CreateObject("keep");
        Make(keep, "k");
    });
    engine.RegisterScene("Two", [&](Engine& e) { Make(e.CreateObject("b"), "b"); });
    ASSERT_TRUE(engine.LoadScene("One"));
    EXPECT_EQ(Take(), (Lines{"a:Awake", "a:OnEnable", "k:Awake", "k:OnEnable"}));
    engine.DontDestroyOnLoad(engine.Find("keep"));
    engine.LoadScene("Two");
    // The old scene is torn down before the new one wakes. "k" adds no lines at all: a survivor is
    // neither disabled nor woken again.
    EXPECT_EQ(Take(), (Lines{"a:OnDisable", "a:OnDestroy", "b:Awake", "b:OnEnable"}));
    EXPECT_NE(engine.Find("keep"), nullptr);
    EXPECT_EQ(engine.Find("a"), nullptr);
    EXPECT_EQ(engine.activeScene().name(), "Two");
    // An unregistered name is refused with false.
    EXPECT_FALSE(engine.LoadScene("Missing"));
}

TEST_F(LifecycleTest, AsyncLoadReportsProgressAndFinishes) {
    engine.RegisterScene("Main", [&](Engine& e) { Make(e.CreateObject("m"), "m"); });
    engine.asyncLoadFrames = 4;
    auto load = engine.LoadSceneAsync("Main");
    std::vector<float> progress;
    // The bound of 10 makes a load that never finishes fail the comparison below instead of
    // hanging the test.
    while (!load->isDone && progress.size() < 10) {
        engine.Step(0.016f);
        progress.push_back(load->progress);
    }
    // With asyncLoadFrames at 4, each step adds a quarter, and isDone is set in the same step that
    // reaches 1.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_TRUE(load->isDone);
    EXPECT_NE(engine.Find("m"), nullptr);
}

TEST_F(LifecycleTest, FindFirstActiveSkipsInactiveObjects) {
    GameObject* off = engine.CreateObject("off");
    Make(off, "off");
    off->SetActive(false);
    // The only Recorder sits on an inactive object, so the search returns null; callers have to be
    // ready for that.
    EXPECT_EQ(engine.FindFirstActive<Recorder>(), nullptr);
    GameObject* on = engine.CreateObject("on");
    Recorder* r = Make(on, "on");
    EXPECT_EQ(engine.FindFirstActive<Recorder>(), r);
    EXPECT_EQ(engine.Find("on"), on);
    EXPECT_EQ(engine.Find("off"), nullptr);
}

namespace {
// Components with only one of the per-frame calls of their own (the engine leaves the class out of
// the passes it has none for), logging as "tag:call".
template <int Phase>
class OnlyOne : public Component {
public:
    std::string tag;
    // Runs after the line is logged, so what it changes shows up behind its own component's entry.
    std::function<void()> then;

protected:
    // The choice is made at compile time: the one matching override logs, and the other two fall
    // through to the Component version.
    void Update() override {
        if constexpr (Phase == 0) Note("update");
        else Component::Update();
    }
    void LateUpdate() override {
        if constexpr (Phase == 1) Note("late");
        else Component::LateUpdate();
    }
    void OnGUI() override {
        if constexpr (Phase == 2) Note("gui");
        else Component::OnGUI();
    }

private:
    void Note(const char* what) {
        if (gLog) gLog->push_back(tag + ":" + what);
        // Called through a copy, since the handler below clears `then` while it is running.
        if (auto f = then) f();
    }
};
using OnlyUpdate = OnlyOne<0>;
using OnlyLate = OnlyOne<1>;
using OnlyGui = OnlyOne<2>;
}  // namespace

TEST_F(LifecycleTest, EachPassCallsTheClassesThatHaveItsCallInCreationOrder) {
    // The pointer argument only carries the type T; it is null and is not dereferenced.
    auto make = [&]<typename T>(T*, const char* tag) {
        return engine.CreateObject(tag)->AddComponentWith<T>([tag](T& c) { c.tag = tag; });
    };
    OnlyUpdate* a = make(static_cast<OnlyUpdate*>(nullptr), "a");
    OnlyLate* b = make(static_cast<OnlyLate*>(nullptr), "b");
    make(static_cast<OnlyGui*>(nullptr), "c");
    OnlyUpdate* d = make(static_cast<OnlyUpdate*>(nullptr), "d");
    // Grouped by pass first and by creation order within a pass, so "d" comes before "b" although
    // it was made later.
    const Lines steady = {"a:update", "d:update", "b:late", "c:gui"};
    for (int frame = 0; frame < 3; ++frame) {
        engine.Step(0.016f);
        EXPECT_EQ(Take(), steady) << "frame " << frame + 1;
    }

    // Mid-frame: b is destroyed and e made during a's Update; d is disabled, then enabled again.
    OnlyLate* e = nullptr;
    a->then = [&] {
        a->then = nullptr;
        // All three changes hit the frame in progress: "b" loses its LateUpdate, "e" has not
        // started and gets none yet, and "d", next in the same Update pass, is skipped.
        engine.DestroyImmediate(b);
        e = make(static_cast<OnlyLate*>(nullptr), "e");
        d->SetEnabled(false);
    };
    engine.Step(0.016f);
    EXPECT_EQ(Take(), (Lines{"a:update", "c:gui"}));
    engine.Step(0.016f);
    EXPECT_EQ(Take(), (Lines{"a:update", "e:late", "c:gui"}));
    d->SetEnabled(true);
    engine.Step(0.016f);
    // Once enabled again, "d" is back in its old place behind "a", and "e" has taken part in the
    // LateUpdate pass since the frame after its creation.
    EXPECT_EQ(Take(), (Lines{"a:update", "d:update", "e:late", "c:gui"}));
    ASSERT_NE(e, nullptr);
}
