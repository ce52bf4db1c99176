// The interface of the assembled "Main" scene during play: laying its canvases out when nothing
// changed and when one element moved, and a pointer ray cast.
#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"
#include "framework/save/SaveManager.h"
#include "gameplay/GameManager.h"
#include "scene/Scenes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// "Main" with the first cup started, as the player sees it.
struct MainInPlay {
    // Members are destroyed after the destructor body has run, so the engine and its scene go
    // last, with the replacement settings store already installed.
    engine::Engine engine;
    // Stays false when no cup starts within the frame limit; each benchmark checks it before
    // touching the scene.
    bool ok = false;

    // Settings, shared save state and the random seed are put in place before the scene loads, so
    // start-up code sees empty in-memory settings and the same random sequence on each
    // construction.
    MainInPlay() {
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Random::Seed(3);
        scenes::RegisterScenes(engine);
        engine.LoadScene(scenes::kStartScene);
        GameManager* gm = nullptr;
        // Gives the game up to 600 steps of 1/60 s, ten simulated seconds. The manager is looked
        // up again after each step, so a null result just means another step.
        for (int i = 0; i < 600 && !(gm && gm->isGame); ++i) {
            engine.Step(kFrame);
            gm = engine.FindFirstActive<GameManager>();
        }
        ok = gm && gm->isGame;
        // One more simulated second of play, skipped when the cup never started.
        for (int i = 0; ok && i < 60; ++i) engine.Step(kFrame);
    }
    ~MainInPlay() { engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>()); }

    // The first active, interactable button: a typical element the player taps.
    engine::Button* SomeButton() const {
        engine::Button* found = nullptr;
        // The visit has no early exit, so the null check is what keeps the first match; with no
        // match the result stays null.
        engine.ForEachActive<engine::Button>([&found](engine::Button& b) {
            if (!found && b.IsInteractable()) found = &b;
        });
        return found;
    }
};

// What the frame start and the frontend do to get the current interface.
const std::vector<engine::UIDrawItem>& LayOut(engine::Engine& engine) { return engine::CurrentDrawList(engine); }

// The allocation scope must be opened right before the timed loop, because its whole count is
// divided by the iterations: 200 allocations over 100 iterations report 2 per operation.
void Finish(benchmark::State& state, const bench::AllocationScope& allocs, size_t items) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["allocs_per_op"] = static_cast<double>(allocs.Count()) / n;
    state.counters["items"] = static_cast<double>(items);
}

void BM_UiLayoutUnchanged(benchmark::State& state) {
    MainInPlay scene;
    if (!scene.ok) return state.SkipWithError("the first cup never started");
    // This layout comes before the allocation scope and the loop, so work left over from the setup
    // is not measured.
    size_t items = LayOut(scene.engine).size();
    bench::AllocationScope allocs;
    for (auto _ : state) benchmark::DoNotOptimize(LayOut(scene.engine).data());
    Finish(state, allocs, items);
}
BENCHMARK(BM_UiLayoutUnchanged)->Unit(benchmark::kMicrosecond);

void BM_UiLayoutOneMoved(benchmark::State& state) {
    MainInPlay scene;
    if (!scene.ok) return state.SkipWithError("the first cup never started");
    engine::Button* b = scene.SomeButton();
    auto* rt = b ? b->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) return state.SkipWithError("no button on the canvas");
    const engine::Vec2 at = rt->anchoredPosition();
    size_t items = LayOut(scene.engine).size();
    bench::AllocationScope allocs;
    float dx = 1;
    for (auto _ : state) {
        // Moves around the saved position instead of adding to the current one: the offset goes
        // +1, -1, +1, so every iteration is a real change and the button never drifts away.
        rt->SetAnchoredPosition(at + engine::Vec2(dx, 0));
        dx = -dx;
        benchmark::DoNotOptimize(LayOut(scene.engine).data());
    }
    Finish(state, allocs, items);
}
BENCHMARK(BM_UiLayoutOneMoved)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
    MainInPlay scene;
    if (!scene.ok) return state.SkipWithError("the first cup never started");
    engine::Button* b = scene.SomeButton();
    auto* rt = b ? b->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) return state.SkipWithError("no button on the canvas");
    // Taken once: the engine is not stepped in the loop, so each ray is cast at the same point,
    // the button's centre.
    const engine::Vec2 pixel = rt->PixelRect().center();
    engine::EventSystem* es = engine::EventSystem::Current();
    size_t items = LayOut(scene.engine).size();
    bench::AllocationScope allocs;
    for (auto _ : state) benchmark::DoNotOptimize(es->RaycastUI(pixel));
    Finish(state, allocs, items);
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace
