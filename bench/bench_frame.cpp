// Headless frames of the assembled "Main" scene while coffee pours, and the heap allocations of a
// steady-state frame.
#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"
#include "gameplay/GameManager.h"
#include "scene/Scenes.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Runs until the first cup is being poured, then holds coffee through the tap flag. Each poured cup
// is scored, sent off and replaced by the next, so the loop covers every stage of play.
void BM_MainScenePouring(benchmark::State& state) {
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    engine::Random::Seed(3);
    engine::Engine engine;
    scenes::RegisterScenes(engine);
    engine.LoadScene(scenes::kStartScene);
    GameManager* gm = nullptr;
    for (int i = 0; i < 600 && !(gm && gm->isGame); ++i) {
        engine.Step(kFrame);
        gm = engine.FindFirstActive<GameManager>();
    }
    if (!gm || !gm->isGame) {
        state.SkipWithError("the first cup never started");
        return;
    }
    // Slow the pour so that the measured frames are mostly pouring frames.
    gm->bottlingSpeed = 0.001f;
    gm->SetIsTapCoffee(true);
    for (int i = 0; i < 120; ++i) engine.Step(kFrame);  // past the first pour's one-off work

    bench::AllocationScope allocs;
    for (auto _ : state) {
        engine.Step(kFrame);
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs.Count()) / frames;
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    if (!gm->isGame) state.SkipWithError("the cup stopped pouring during the benchmark");
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
}
BENCHMARK(BM_MainScenePouring)->Unit(benchmark::kMicrosecond);

}  // namespace
