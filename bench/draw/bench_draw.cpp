// The café's frame against a reference scene, both drawn offscreen by the same build at 540 x 960,
// one frame at a time and finished with glFinish (SwapWindow + glFinish, as the offscreen window
// presents). Run pinned to see a small machine, e.g.
//   taskset -c 10,11 env LP_NUM_THREADS=2 build/h/bench/cafe_draw_bench --benchmark_repetitions=9
// BM_CafeAgainstReference alternates the two frame by frame, so that a change in the machine's load
// touches both alike; its `ratio` counter is the figure docs/PERFORMANCE.md records (a fresh game's
// cup, the mug). BM_CafeInGlassAgainstReference does the same with the cup in the tall glass, whose
// far half and front are blended glass.
#include "ReferenceScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"
#include "frontend/Window.h"
#include "gameplay/GameManager.h"
#include "progression/shop/ShopManager.h"
#include "scene/Scenes.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 540, kHeight = 960;

using Clock = std::chrono::steady_clock;

// The CPU time of every thread of the process (the driver's rasterizer threads included): the work a
// frame takes, which other programs on the same cores disturb less than its wall time.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct FrameTime {
    double wall = 0, cpu = 0;
};

// One offscreen window for the whole run (SDL is process-wide), the café's engine on the game
// screen with coffee pouring, and the reference scene's GL objects in the same context.
struct Rig {
    frontend::Window window;
    engine::Engine engine;
    std::unique_ptr<bench::ReferenceScene> reference;
    GameManager* game = nullptr;
    float referenceTime = 0;
    bool ok = false;

    Rig() {
        engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
        Brelk::Save::SaveManager::ResetSharedStateForTests();
        engine::Random::Seed(3);
        frontend::WindowOptions o;
        o.offscreen = true;
        o.audio = false;
        o.width = kWidth;
        o.height = kHeight;
        o.keepPrograms = false;
        if (!window.Open(o)) return;
        reference = std::make_unique<bench::ReferenceScene>();
        scenes::RegisterScenes(engine);
        engine.LoadScene(scenes::kStartScene);
        for (int i = 0; i < 600 && !(game && game->isGame); ++i) {
            engine.Step(kFrame);
            game = engine.FindFirstActive<GameManager>();
        }
        if (!game || !game->isGame) return;
        // A slow pour, so that the measured frames show the stream and a filling cup.
        game->bottlingSpeed = 0.001f;
        game->SetIsTapCoffee(true);
        // Past the first frames' one-off work (programs built, textures and labels uploaded).
        for (int i = 0; i < 60; ++i) CafeFrame();
        for (int i = 0; i < 10; ++i) ReferenceFrame();
        ok = true;
    }
    ~Rig() {
        reference.reset();
        window.Close();
    }

    // Each returns the seconds the frame took: drawing, presenting and glFinish (the engine's step
    // before the café's frame is not counted).
    FrameTime CafeFrame() {
        engine.Step(kFrame);
        const double c0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        window.Render(engine);
        window.Present();
        return {std::chrono::duration<double>(Clock::now() - t0).count(), ProcessCpuSeconds() - c0};
    }
    FrameTime ReferenceFrame() {
        referenceTime += kFrame;
        const double c0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        reference->Draw(kWidth, kHeight, referenceTime);
        window.Present();
        return {std::chrono::duration<double>(Clock::now() - t0).count(), ProcessCpuSeconds() - c0};
    }
};

std::unique_ptr<Rig> rig;

Rig* TheRig(benchmark::State& state) {
    if (!rig) rig = std::make_unique<Rig>();
    if (!rig->ok) {
        state.SkipWithError("no offscreen window, or the café never reached its first cup");
        return nullptr;
    }
    return rig.get();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) * 0.5;
}

void BM_ReferenceFrame(benchmark::State& state) {
    Rig* r = TheRig(state);
    if (!r) return;
    for (auto _ : state) state.SetIterationTime(r->ReferenceFrame().wall);
}
BENCHMARK(BM_ReferenceFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CafeFrame(benchmark::State& state) {
    Rig* r = TheRig(state);
    if (!r) return;
    for (auto _ : state) state.SetIterationTime(r->CafeFrame().wall);
    if (!r->game->isGame) state.SkipWithError("the cup stopped pouring during the benchmark");
}
BENCHMARK(BM_CafeFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Dresses the pouring cup in design `_id` (opened first when it is locked).
bool Wear(Rig& _r, int _id) {
    ShopManager* shop = _r.engine.FindFirstActive<ShopManager>();
    if (!shop) return false;
    shop->OpenItem(_id);
    shop->SelectItem(_id);
    shop->SetCup();
    return shop->CurrentSelectedItem() == _id;
}

// One reference frame and one café frame per iteration, the cup in design `_design`; the counters
// are the medians of each (wall time, and the CPU time of all the process's threads) and café /
// reference of the wall times.
void AgainstReference(benchmark::State& state, int _design) {
    Rig* r = TheRig(state);
    if (!r) return;
    if (!Wear(*r, _design)) {
        state.SkipWithError("the cup could not wear the design");
        return;
    }
    for (int i = 0; i < 10; ++i) r->CafeFrame();  // the design's first frames upload its mesh
    std::vector<double> ref, cafe, refCpu, cafeCpu;
    for (auto _ : state) {
        const FrameTime a = r->ReferenceFrame();
        const FrameTime b = r->CafeFrame();
        ref.push_back(a.wall);
        cafe.push_back(b.wall);
        refCpu.push_back(a.cpu);
        cafeCpu.push_back(b.cpu);
        state.SetIterationTime(a.wall + b.wall);
    }
    Wear(*r, 0);
    const double mr = Median(ref), mc = Median(cafe);
    state.counters["reference_ms"] = mr * 1e3;
    state.counters["cafe_ms"] = mc * 1e3;
    state.counters["ratio"] = mr > 0 ? mc / mr : 0;
    state.counters["reference_cpu_ms"] = Median(refCpu) * 1e3;
    state.counters["cafe_cpu_ms"] = Median(cafeCpu) * 1e3;
}

void BM_CafeAgainstReference(benchmark::State& state) { AgainstReference(state, 0); }
BENCHMARK(BM_CafeAgainstReference)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CafeInGlassAgainstReference(benchmark::State& state) { AgainstReference(state, 1); }
BENCHMARK(BM_CafeInGlassAgainstReference)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig.reset();  // the GL objects go while their context is still there
    return 0;
}
