// GetComponent<T> on an object of five components, against the dynamic_cast scan it replaced
// (BM_LookupByDynamicCast walks the same list the way GetComponent did before).
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

namespace {

class Pressable {
public:
    virtual ~Pressable() = default;
    virtual int Presses() const = 0;
};
class Shape : public engine::Component {};
class RoundShape final : public Shape, public Pressable {
public:
    int Presses() const override { return 1; }
};
class A : public engine::Component {};
class B : public engine::Component {};
class C : public engine::Component {};
class Missing : public engine::Component {};

// What each argument asks for: 0 the last component by its own class, 1 a base class, 2 an
// interface, 3 a class none of them is.
template <typename Lookup>
void RunLookups(benchmark::State& state, Lookup lookup) {
    engine::Engine engine;
    engine::GameObject* go = engine.CreateObject("five");
    go->AddComponent<A>();
    go->AddComponent<B>();
    go->AddComponent<C>();
    go->AddComponent<A>();
    go->AddComponent<RoundShape>();
    const auto kind = state.range(0);
    for (auto _ : state) {
        const void* found = nullptr;
        switch (kind) {
            case 0: found = lookup.template operator()<RoundShape>(*go); break;
            case 1: found = lookup.template operator()<Shape>(*go); break;
            case 2: found = lookup.template operator()<Pressable>(*go); break;
            default: found = lookup.template operator()<Missing>(*go); break;
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_GetComponent(benchmark::State& state) {
    RunLookups(state, []<typename T>(const engine::GameObject& go) { return go.GetComponent<T>(); });
}

void BM_LookupByDynamicCast(benchmark::State& state) {
    RunLookups(state, []<typename T>(const engine::GameObject& go) -> T* {
        for (int i = 0; i < go.componentCount(); ++i) {
            engine::Component* c = go.GetComponentAt(i);
            if (c->IsDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    });
}

BENCHMARK(BM_GetComponent)->ArgName("kind")->DenseRange(0, 3);
BENCHMARK(BM_LookupByDynamicCast)->ArgName("kind")->DenseRange(0, 3);

}  // namespace
