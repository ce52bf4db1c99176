// Frame cost of N running float tweens: our TweenSystem (through Engine::Step) against tweeny.
#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>

// tweeny uses uint16_t without including <cstdint>.
#include <cstdint>
#include <tweeny/tweeny.h>

#include <vector>

namespace {

constexpr float kFrame = 0.001f;  // 1 ms frames, the same for both
constexpr int kFrameMs = 1;
constexpr std::uint16_t kTweenyDurationMs = 60000;

void BM_TweenSystem(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    engine::Engine engine;
    std::vector<float> values(n, 0.0f);
    for (size_t i = 0; i < n; ++i)
        engine::Tweens::To(&values[i], 1.0f, 60.0f).SetEase(engine::Ease::InOutQuad).SetLoops(-1, engine::LoopType::Yoyo);
    engine.Step(kFrame);  // first frame: the tweens start and read their start values
    engine.Step(kFrame);

    bench::AllocationScope allocs;
    for (auto _ : state) {
        engine.Step(kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs.Count()) / frames;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
    if (engine.FindSystem<engine::TweenSystem>()->ActiveCount() != static_cast<int>(n))
        state.SkipWithError("tweens finished during the benchmark");
}
BENCHMARK(BM_TweenSystem)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_Tweeny(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(n);
    for (size_t i = 0; i < n; ++i)
        tweens.push_back(tweeny::from(0.f).to(1.f).during(kTweenyDurationMs).via(tweeny::easing::quadraticInOut));

    int steps = 0;
    for (auto _ : state) {
        for (auto& t : tweens) benchmark::DoNotOptimize(t.step(kFrameMs));
        // Rewind long before the end so that no tween finishes (outside the timing).
        if (++steps * kFrameMs >= kTweenyDurationMs / 2) {
            state.PauseTiming();
            for (auto& t : tweens) t.seek(0);
            steps = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_Tweeny)->Arg(1000)->Arg(10000)->Arg(100000);

// Destroying objects that carry tweens, among many tweens of other objects: the cost of the
// per-object lookup (it must not scan every tween).
void BM_TweenDestroyTarget(benchmark::State& state) {
    engine::Engine engine;
    std::vector<float> values(100000, 0.0f);
    for (auto& v : values) engine::Tweens::To(&v, 1.0f, 1000.0f);
    engine.Step(kFrame);
    int destroyed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (++destroyed % 1024 == 0) engine.Step(kFrame);  // frees the dead objects and tween slots
        engine::GameObject* go = engine.CreateObject("target");
        engine::Tweens::MoveLocal(go->transform(), engine::Vec3(1, 0, 0), 1.0f);
        engine::Tweens::Scale(go->transform(), 2.0f, 1.0f);
        state.ResumeTiming();
        engine.DestroyImmediate(go);
    }
}
BENCHMARK(BM_TweenDestroyTarget);

}  // namespace
