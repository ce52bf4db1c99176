// Component lookups by type: derived classes, interfaces, several of a kind, destruction during a
// frame, inactive objects; and finding objects by name.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace engine;

namespace {

// An interface that is no component; found through the classes that implement it.
class Clickable {
public:
    virtual ~Clickable() = default;
    virtual int Clicks() const = 0;
};

// Component that carries no interface, so a lookup for Clickable must pass over it even where a
// lookup for Base finds it.
class Base : public Component {
public:
    int tag = 0;
};
// The interface is the second base, so a Clickable pointer to this object differs from its
// Component pointer. A lookup that handed back the component's address unchanged would give a
// wrong pointer.
class Derived : public Base, public Clickable {
public:
    // The result depends on the object's own `tag`, so a call through a found interface also shows
    // which object was reached: tag 1 gives 11, tag 2 gives 12.
    int Clicks() const override { return 10 + tag; }
};
// Adds nothing of its own; it puts one more level between the object and the Base or Clickable
// asked for.
class Leaf final : public Derived {};
class Other : public Component {};
// The interface first: here the Component part is not at the start of the object.
class ClickFirst : public Clickable, public Component {
public:
    int Clicks() const override { return 99; }
};

// Runs a function in its Update.
class Runner : public Component {
public:
    // Left empty until a test has something to run, and usually assigned after the component was
    // added.
    std::function<void()> onUpdate;

protected:
    void Update() override {
        // Calling an empty std::function throws, and frames do run while none is set.
        if (onUpdate) onUpdate();
    }
};

class LookupTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the objects of one test are never found by
    // another.
    Engine engine;
};

TEST_F(LookupTest, BaseTypesAndInterfacesFindDerivedComponentsInOrder) {
    GameObject* go = engine.CreateObject("go");
    // The order of the three AddComponent calls matters: lookups answer with the first match in
    // the order added, here Other, Derived, Base.
    Other* other = go->AddComponent<Other>();
    Derived* derived = go->AddComponent<Derived>();
    derived->tag = 1;
    Base* base = go->AddComponent<Base>();
    GameObject* clicky = engine.CreateObject("clicky");
    ClickFirst* first = clicky->AddComponent<ClickFirst>();
    GameObject* leafy = engine.CreateObject("leafy");
    Leaf* leaf = leafy->AddComponent<Leaf>();
    leaf->tag = 2;

    // Twice: the first pass learns each class's answers, the second reads them back.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first lookups" : "learnt lookups");
        EXPECT_EQ(go->GetComponent<Other>(), other);
        EXPECT_EQ(go->GetComponent<Base>(), derived);  // the first Base is the Derived
        EXPECT_EQ(go->GetComponent<Derived>(), derived);
        // Being a Base or a Derived is not enough: no component here is a Leaf, so the lookup must
        // not match downwards.
        EXPECT_EQ(go->GetComponent<Leaf>(), nullptr);
        // Every component is a Component, so the one added first is the answer.
        EXPECT_EQ(go->GetComponent<Component>(), other);
        EXPECT_EQ(go->GetComponents<Base>(), (std::vector<Base*>{derived, base}));
        EXPECT_EQ(go->GetComponents<Component>().size(), 3u);
        EXPECT_EQ(go->GetComponents<Leaf>(), std::vector<Leaf*>{});

        Clickable* c = go->GetComponent<Clickable>();
        // The cast moves the pointer to the interface part, so this compares the adjusted address
        // and not just the identity of the object.
        EXPECT_EQ(c, static_cast<Clickable*>(derived));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Clicks(), 11);
        Clickable* f = clicky->GetComponent<Clickable>();
        // Covers the opposite layout from Derived: the interface comes first and the Component
        // part behind it, so the adjustment goes the other way.
        EXPECT_EQ(f, static_cast<Clickable*>(first));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Clicks(), 99);
        EXPECT_EQ(clicky->GetComponent<ClickFirst>(), first);
        // ClickFirst derives from Component directly; sharing the Clickable interface with Derived
        // does not make it a Base.
        EXPECT_EQ(clicky->GetComponent<Base>(), nullptr);

        EXPECT_EQ(leafy->GetComponent<Base>(), leaf);
        EXPECT_EQ(leafy->GetComponent<Derived>(), leaf);
        ASSERT_NE(leafy->GetComponent<Clickable>(), nullptr);
        // 10 + tag 2, read through the interface that Leaf inherits from Derived.
        EXPECT_EQ(leafy->GetComponent<Clickable>()->Clicks(), 12);
    }
    const Component* asConst = derived;
    // The cast has to work from a const pointer as well, and keep the result const.
    EXPECT_EQ(ComponentCast<Clickable>(asConst), static_cast<const Clickable*>(derived));
    EXPECT_EQ(ComponentCast<Other>(asConst), nullptr);
    // Building the expected vector converts each pointer to its Clickable part. The order is that
    // in which the three root objects were created.
    EXPECT_EQ(engine.FindAllActive<Clickable>(), (std::vector<Clickable*>{derived, first, leaf}));
    EXPECT_EQ(engine.FindFirstActive<Derived>(), derived);
}

// After its first lookup a class answers from its table (no dynamic_cast): the offset of the part
// asked for, or that it is none.
TEST_F(LookupTest, AClassLearnsItsAnswersOnTheFirstLookup) {
    // Declared inside the test, so no other test can have looked it up and filled its table before
    // the first check. With the interface ahead of Base, the way from the Component part to it is
    // not zero.
    class Fresh : public Clickable, public Base {
    public:
        int Clicks() const override { return 1; }
    };
    // Never passed to a component lookup; its entry in the table has to stay unknown from start to
    // end.
    class Unasked : public Component {};
    GameObject* go = engine.CreateObject("go");
    Fresh* fresh = go->AddComponent<Fresh>();
    const ComponentType& type = ComponentTypeOf<Fresh>();
    // The component points at the one table of its class, the same object that ComponentTypeOf
    // returns, so what a lookup learns can be read through `type` below.
    ASSERT_EQ(fresh->componentType(), &type);
    const std::uint32_t clickable = ComponentTypeOf<Clickable>().id();
    const std::uint32_t other = ComponentTypeOf<Other>().id();
    // Must come before the lookups: kUnknown means not asked yet, which is a different answer from
    // kNotA, asked and found not to be one.
    EXPECT_EQ(type.OffsetOf(ComponentTypeOf<Unasked>().id()), ComponentType::kUnknown);
    // These two lookups fill the table, one with a hit and one with a miss.
    ASSERT_NE(go->GetComponent<Clickable>(), nullptr);
    EXPECT_EQ(go->GetComponent<Other>(), nullptr);
    // Offsets count from the Component part and not from the start of the object, so the pointer
    // is converted before its bytes are compared.
    const Component* asComponent = fresh;
    EXPECT_EQ(type.OffsetOf(clickable), reinterpret_cast<const char*>(static_cast<const Clickable*>(fresh)) -
                                            reinterpret_cast<const char*>(asComponent));
    EXPECT_EQ(type.OffsetOf(other), ComponentType::kNotA);
    // Learning about two types leaves the entries of the others untouched.
    EXPECT_EQ(type.OffsetOf(ComponentTypeOf<Unasked>().id()), ComponentType::kUnknown);
    // Asked again after the answer was learnt: the stored offset must lead to a pointer that
    // virtual calls work through.
    EXPECT_EQ(go->GetComponent<Clickable>()->Clicks(), 1);
    // A copy is made by another route than AddComponent, yet must point at the same table. Index 0
    // is the copied Fresh, the only component on the object.
    EXPECT_EQ(engine.Instantiate(*go)->GetComponentAt(0)->componentType(), &type);
}

// Uses no fixture, since it needs two engines one after the other: the inner block destroys the
// first before the second is made.
TEST(Lookup, CopiesAndLaterEnginesAnswerTheSame) {
    {
        Engine engine;
        GameObject* go = engine.CreateObject("original");
        go->AddComponent<Other>();
        go->AddComponent<Derived>()->tag = 5;
        GameObject* copy = engine.Instantiate(*go);
        Derived* copied = copy->GetComponent<Derived>();
        ASSERT_NE(copied, nullptr);
        // The copy must answer with its own component, not with that of the original.
        EXPECT_NE(copied, go->GetComponent<Derived>());
        EXPECT_EQ(copy->GetComponent<Base>(), copied);
        ASSERT_NE(copy->GetComponent<Clickable>(), nullptr);
        // 10 + 5: the copy took over the value of `tag` too.
        EXPECT_EQ(copy->GetComponent<Clickable>()->Clicks(), 15);
    }
    // What was learnt about the classes holds for the objects of the next engine.
    Engine second;
    GameObject* there = second.CreateObject("there");
    Derived* d = there->AddComponent<Derived>();
    EXPECT_EQ(there->GetComponent<Base>(), d);
    EXPECT_EQ(there->GetComponent<Clickable>(), static_cast<Clickable*>(d));
    // The first engine's object did hold an Other. What carries over is knowledge about classes,
    // not about which components an object has.
    EXPECT_EQ(there->GetComponent<Other>(), nullptr);
}

TEST_F(LookupTest, ComponentsDestroyedOrAddedDuringAFrame) {
    GameObject* go = engine.CreateObject("go");
    Runner* runner = go->AddComponent<Runner>();
    Base* deferred = go->AddComponent<Base>();
    Derived* immediate = go->AddComponent<Derived>();
    // One frame with an empty Runner, so that all three components have already been through a
    // frame before any is destroyed.
    engine.Step(0.016f);

    std::vector<std::vector<Base*>> seen;
    Other* added = nullptr;
    // Captures the locals by reference; they outlive the call because the function runs inside the
    // Step below.
    runner->onUpdate = [&] {
        engine.Destroy(deferred);
        seen.push_back(go->GetComponents<Base>());  // Destroy waits for the frame's end
        engine.DestroyImmediate(immediate);
        seen.push_back(go->GetComponents<Base>());  // DestroyImmediate is seen at once
        added = go->AddComponent<Other>();
        EXPECT_EQ(go->GetComponent<Other>(), added);
        // The Derived was the only Clickable here. The Base still waiting for its destruction does
        // not implement the interface.
        EXPECT_EQ(go->GetComponent<Clickable>(), nullptr);
        runner->onUpdate = nullptr;
    };
    engine.Step(0.016f);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<Base*>{deferred, immediate}));
    EXPECT_EQ(seen[1], std::vector<Base*>{deferred});
    // By now the frame has ended and the deferred Base is gone as well.
    EXPECT_EQ(go->GetComponent<Base>(), nullptr);
    EXPECT_EQ(go->GetComponent<Other>(), added);
    // Runner and the added Other remain: three components, plus one added, minus two destroyed.
    EXPECT_EQ(go->componentCount(), 2);
}

TEST_F(LookupTest, InactiveObjectsAndDisabledComponents) {
    GameObject* root = engine.CreateObject("root");
    GameObject* off = root->CreateChild("off");
    GameObject* deep = off->CreateChild("deep");
    GameObject* on = root->CreateChild("on");
    Derived* inOff = off->AddComponent<Derived>();
    Base* inDeep = deep->AddComponent<Base>();
    Base* inOn = on->AddComponent<Base>();
    // Only the component is disabled; its object stays active, so the searches for active objects
    // below still find it.
    inOn->SetEnabled(false);
    // Takes `deep` out of the active objects too, although its own flag was never changed.
    off->SetActive(false);

    // On the object itself activity does not matter, nor does a component's enabled flag.
    EXPECT_EQ(off->GetComponent<Base>(), inOff);
    EXPECT_EQ(deep->GetComponent<Base>(), inDeep);
    EXPECT_EQ(on->GetComponent<Base>(), inOn);
    // The search climbs from `deep`, whose Base is not Clickable, to `off`, and finds the Derived
    // there although both objects are inactive.
    EXPECT_EQ(deep->GetComponentInParent<Clickable>(), static_cast<Clickable*>(inOff));

    struct Case {
        const char* name;
        bool includeInactive;
        Base* first;
        std::vector<Base*> all;
    };
    // Without inactive objects the whole branch below `off` drops out. With them the order is
    // depth first: `off`, then `deep` inside it, then `on`.
    const Case cases[] = {
        {"active only", false, inOn, {inOn}},
        {"inactive included", true, inOff, {inOff, inDeep, inOn}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(root->GetComponentInChildren<Base>(c.includeInactive), c.first);
        EXPECT_EQ(root->GetComponentsInChildren<Base>(c.includeInactive), c.all);
    }
    // By default inactive objects are left out, and that includes the one the search starts from,
    // even though it holds a Derived.
    EXPECT_EQ(off->GetComponentInChildren<Base>(), nullptr);
    EXPECT_EQ(engine.FindFirstActive<Base>(), inOn);
    EXPECT_EQ(engine.FindAllActive<Base>(), std::vector<Base*>{inOn});
    EXPECT_EQ(engine.FindFirstActive<Clickable>(), nullptr);
}

TEST_F(LookupTest, FindSkipsInactiveRootsAndWhatIsBelowThem) {
    // Created before the other "twin", so it comes first in scene order and would be the answer if
    // inactive roots were not skipped.
    GameObject* hidden = engine.CreateObject("twin");
    GameObject* child = hidden->CreateChild("child");
    child->CreateChild("grandchild");
    hidden->SetActive(false);
    EXPECT_EQ(engine.Find("twin"), nullptr);
    EXPECT_EQ(engine.Find("child"), nullptr);
    EXPECT_EQ(engine.Find("twin/child"), nullptr);
    // Two levels below the inactive root and itself never deactivated: activity is judged over the
    // whole chain of parents.
    EXPECT_EQ(engine.Find("grandchild"), nullptr);

    GameObject* shown = engine.CreateObject("twin");
    GameObject* shownChild = shown->CreateChild("child");
    GameObject* off = shownChild->CreateChild("off");
    off->CreateChild("below");
    off->SetActive(false);
    EXPECT_EQ(engine.Find("twin"), shown);
    EXPECT_EQ(engine.Find("child"), shownChild);
    // The first root named "twin" is inactive, so the path has to be followed from the second one.
    EXPECT_EQ(engine.Find("twin/child"), shownChild);
    EXPECT_EQ(engine.Find("off"), nullptr);
    EXPECT_EQ(engine.Find("below"), nullptr);
    EXPECT_EQ(engine.Find("twin/child/off"), nullptr);

    hidden->SetActive(true);
    // Asked earlier with the answer null; activating the root has to replace that answer.
    EXPECT_EQ(engine.Find("grandchild"), hidden->FindChild("child/grandchild"));
}

}  // namespace

namespace {

// What Find answers, found the long way: the first active object in scene order with this name,
// or for "root/child", the first active root of that name whose child of that name is active.
GameObject* FindTheLongWay(Engine& engine, const std::string& nameOrPath) {
    const size_t slash = nameOrPath.find('/');
    GameObject* found = nullptr;
    engine.VisitAll([&](GameObject& g) {
        // The visit goes on after a match, so `found` is tested first to keep the earliest object
        // in scene order.
        if (found || !g.activeInHierarchy() || g.IsDestroyed()) return;
        if (slash == std::string::npos) {
            if (g.Name() == nameOrPath) found = &g;
        } else if (!g.parent() && g.Name() == nameOrPath.substr(0, slash)) {
            // For "c/late" the slash is at 1: the root must be named "c" and the child "late". If
            // that child is missing or inactive, the next root of the name gets its turn.
            GameObject* child = g.FindChild(nameOrPath.substr(slash + 1));
            if (child && child->activeInHierarchy()) found = child;
        }
    });
    return found;
}

}  // namespace

// Find keeps its answers between changes of the scenes: after every kind of change it answers as a
// search of the whole scene would, for names asked before the change and for new ones.
TEST(Lookup, FindAnswersFollowEveryChangeOfTheScenes) {
    // Handles the changes work on: the three roots, and `b1`, the "target" below `b`, which is
    // what Find("target") answers at first.
    struct Objects {
        GameObject *a, *b, *b1, *c;
    };
    struct Case {
        const char* name;
        std::function<void(Engine&, Objects&)> change;
    };
    // At the start the "target" under `a` is inactive, so `b1` is found. Several changes take `b1`
    // out of the running, others put another "target" ahead of it in scene order.
    const Case cases[] = {
        {"nothing", [](Engine&, Objects&) {}},
        {"renamed to a name looked for", [](Engine&, Objects& s) { s.a->SetName("target"); }},
        {"the found one renamed", [](Engine&, Objects& s) { s.b1->SetName("other"); }},
        {"the found one deactivated", [](Engine&, Objects& s) { s.b1->SetActive(false); }},
        {"its parent deactivated", [](Engine&, Objects& s) { s.b->SetActive(false); }},
        {"an earlier one activated", [](Engine&, Objects& s) { s.a->GetChild(0)->SetActive(true); }},
        {"moved under an earlier parent", [](Engine&, Objects& s) { s.c->GetChild(1)->SetParent(s.a); }},
        {"a root moved first", [](Engine&, Objects& s) { s.c->SetSiblingIndex(0); }},
        {"a child moved first", [](Engine&, Objects& s) { s.b->GetChild(1)->SetSiblingIndex(0); }},
        {"the found one destroyed", [](Engine& e, Objects& s) { e.DestroyImmediate(s.b1); }},
        {"created under an earlier parent", [](Engine&, Objects& s) { s.a->CreateChild("target"); }},
        {"copied under an earlier parent", [](Engine& e, Objects& s) { e.Instantiate(*s.b, s.a); }},
        {"the holder kept across loads", [](Engine& e, Objects& s) { e.DontDestroyOnLoad(s.b); }},
        {"the scene loaded again", [](Engine& e, Objects&) { e.LoadScene("empty"); }},
    };
    // Mixes a name held by several objects, single ones, a path, and one that no object has, so
    // that a remembered null is checked as well.
    const char* names[] = {"target", "other", "b", "c/late", "late", "missing"};
    for (const Case& c : cases) {
        for (const bool midFrame : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (midFrame ? " (during a frame)" : ""));
            Engine e;
            e.RegisterScene("empty", [](Engine&) {});
            // a / "target" (inactive) ; b / "target", "other" / "target" ; c / "late", "target"
            Objects s{};
            s.a = e.CreateObject("a");
            s.a->CreateChild("target")->SetActive(false);
            s.b = e.CreateObject("b");
            s.b1 = s.b->CreateChild("target");
            s.b->CreateChild("other")->CreateChild("target");
            s.c = e.CreateObject("c");
            s.c->CreateChild("late");
            s.c->CreateChild("target");
            // Compares with a fresh search and not with fixed pointers, so it holds for every
            // case, whatever the change did and whether it took effect at once or at the end of
            // the frame.
            auto expectAnswers = [&] {
                for (const char* name : names) EXPECT_EQ(e.Find(name), FindTheLongWay(e, name)) << name;
            };
            expectAnswers();  // every name asked once before the change
            bool done = false;  // outlives every frame the runner may still see
            if (midFrame) {
                auto* runner = e.CreateObject("runner")->AddComponent<Runner>();
                runner->onUpdate = [&] {
                    // Update runs again in the later Step. Without this the change would be made
                    // twice, for instance on a `b1` that is already destroyed.
                    if (done) return;
                    done = true;
                    c.change(e, s);
                    expectAnswers();
                };
                e.Step(0.016f);
            } else {
                c.change(e, s);
            }
            // Asked with no frame in between when the change was made directly, so the answers may
            // not wait for a Step to be renewed.
            expectAnswers();
            e.Step(0.016f);
            expectAnswers();
        }
    }
}
