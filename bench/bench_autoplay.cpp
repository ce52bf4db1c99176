// Headless frames of `cafe --headless --autoplay`: the bot plays day after day (pouring, result
// windows, the menu, the shop, the room improvements) while each frame is timed and its heap
// allocations counted. The settings live in memory, so a frame's cost is the game's, not SQLite's.
#include "AllocCounter.h"

#include "app/runner/Runner.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/Screen.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsStore.h"
#include "framework/save/SaveManager.h"
#include "scene/Scenes.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmupFrames = 600;  // the loading screen and the first cup's one-off work

// The thread's own CPU time: on a shared machine the wall-clock tail is mostly the time the thread
// was not running, which this leaves out. Its reads (system calls of about a microsecond each) are
// made outside the wall-clock interval, so that they do not count in the frame's wall time.
double ThreadCpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Each iteration is one frame of the headless loop: the bot's input, Engine::Step, the statistics.
// Counters: per-frame p50/p99/p99.9/max (µs) of wall time, p99/p99.9 of the thread's CPU time, allocations per frame (all of it, and Engine::Step alone),
// and the share of frames whose Step allocated at all.
void BM_AutoplayFrame(benchmark::State& state) {
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
    Brelk::Save::SaveManager::ResetSharedStateForTests();
    engine::Random::Seed(1);
    engine::Screen::SetSize(1080, 1920);
    {
        engine::Engine engine;
        scenes::RegisterScenes(engine);
        engine.GetOrAddSystem<engine::AdNetwork>().settings.viewer = engine::AdNetworkSettings::Viewer::Watch;
        engine.LoadScene(scenes::kStartScene);
        cafe::RunOptions options;
        options.autoplayLevels = 100000;  // never done within the benchmark
        cafe::RunSession session(engine, options);
        long frame = 0;
        for (; frame < kWarmupFrames; ++frame) {
            session.BeforeFrame(frame);
            engine.Step(kFrame);
            session.AfterFrame();
        }
        std::vector<float> micros;
        std::vector<float> cpuMicros;
        micros.reserve(static_cast<size_t>(state.max_iterations));
        cpuMicros.reserve(static_cast<size_t>(state.max_iterations));
        std::uint64_t stepAllocs = 0;
        std::uint64_t framesAllocating = 0;
        bench::AllocationScope all;
        for (auto _ : state) {
            const double c0 = ThreadCpuMicros();
            const auto t0 = std::chrono::steady_clock::now();
            session.BeforeFrame(frame);
            const std::uint64_t before = bench::AllocationCount();
            engine.Step(kFrame);
            const std::uint64_t made = bench::AllocationCount() - before;
            session.AfterFrame();
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = ThreadCpuMicros();
            micros.push_back(std::chrono::duration<float, std::micro>(t1 - t0).count());
            cpuMicros.push_back(static_cast<float>(c1 - c0));
            stepAllocs += made;
            framesAllocating += made > 0;
            ++frame;
        }
        const std::uint64_t allAllocs = all.Count();
        const auto frames = static_cast<double>(state.iterations());
        auto at = [](std::vector<float>& values, double q) {
            const auto k = static_cast<size_t>(q * static_cast<double>(values.size() - 1));
            std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
            return static_cast<double>(values[k]);
        };
        state.counters["p50_us"] = at(micros, 0.5);
        state.counters["p99_us"] = at(micros, 0.99);
        state.counters["p999_us"] = at(micros, 0.999);
        state.counters["cpu_p99_us"] = at(cpuMicros, 0.99);
        state.counters["cpu_p999_us"] = at(cpuMicros, 0.999);
        state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
        state.counters["allocs_per_frame"] = static_cast<double>(allAllocs) / frames;
        state.counters["step_allocs_per_frame"] = static_cast<double>(stepAllocs) / frames;
        state.counters["frames_allocating"] = static_cast<double>(framesAllocating) / frames;
        state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
        state.counters["levels_won"] = session.Summary()["levelsWon"].get<double>();
    }
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
}
BENCHMARK(BM_AutoplayFrame)->Unit(benchmark::kMicrosecond)->Iterations(60000);

}  // namespace
