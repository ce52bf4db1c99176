// Single-instance lookup: cached, found, created, replaced after destruction.
#include "framework/Singleton.h"

#include <gtest/gtest.h>

namespace Brelk::UI {
// Checks how a single instance is obtained: from the cache, from an active component in the
// scenes, or by creating a named object. Instances belong to the engine of the test, so each test
// builds its own before the first lookup. Destroying the object or unloading its scene must make
// the next lookup search again.
class FakeManager : public Brelk::Singleton<FakeManager> {};
}  // namespace Brelk::UI

class Wallet : public Brelk::ProtectedSingleton<Wallet> {
public:
    static Wallet* Get() { return Instance(); }
};

using Brelk::UI::FakeManager;

TEST(Singleton, CreatesOneNamedObjectWhenTheScenesHoldNone) {
    engine::Engine engine;
    FakeManager* m = FakeManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gameObject().Name(), "(singleton) Brelk.UI.FakeManager");
    EXPECT_EQ(FakeManager::Instance(), m);
    int named = 0;
    // Adds 1 for each object with that name; a second lookup that created another one would make
    // the total 2.
    engine.VisitAll([&](engine::GameObject& g) { named += g.Name() == "(singleton) Brelk.UI.FakeManager"; });
    EXPECT_EQ(named, 1);
    EXPECT_EQ(Wallet::Get()->gameObject().Name(), "(protectedSingleton) Wallet");
}

TEST(Singleton, FirstActiveFoundServesEveryCallerAndInactiveIsSkipped) {
    engine::Engine engine;
    // Made first, so it would be the one found if inactive objects counted.
    engine::GameObject* off = engine.CreateObject("off");
    off->AddComponent<FakeManager>();
    off->SetActive(false);
    FakeManager* first = engine.CreateObject("first")->AddComponent<FakeManager>();
    engine.CreateObject("second")->AddComponent<FakeManager>();
    EXPECT_EQ(FakeManager::Instance(), first);
    EXPECT_EQ(FakeManager::Instance(), first);
}

TEST(Singleton, DestroyedInstanceIsReplaced) {
    engine::Engine engine;
    FakeManager* first = engine.CreateObject("first")->AddComponent<FakeManager>();
    ASSERT_EQ(FakeManager::Instance(), first);
    // The cached pointer refers to a destroyed component from here on, so the next lookup must not
    // return it.
    engine.DestroyImmediate(&first->gameObject());
    FakeManager* next = FakeManager::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->IsDestroyed());
    EXPECT_EQ(next->gameObject().Name(), "(singleton) Brelk.UI.FakeManager");
}

TEST(Singleton, SceneUnloadDropsTheInstance) {
    engine::Engine engine;
    engine.RegisterScene("A", [](engine::Engine& e) { e.CreateObject("m")->AddComponent<FakeManager>(); });
    engine.LoadScene("A");
    FakeManager* a = FakeManager::Instance();
    EXPECT_EQ(a->gameObject().Name(), "m");
    engine.LoadScene("A");
    FakeManager* b = FakeManager::Instance();
    // The old pointer is compared but no longer dereferenced, as its scene is gone. The name "m"
    // shows the new instance was found in the reloaded scene, not created.
    EXPECT_NE(a, b);
    EXPECT_EQ(b->gameObject().Name(), "m");
}
