// Start-up cost of synthesizing every clip of the sound bank (goal: under 50 ms in all).
#include "scene/SoundBank.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SoundBankBuild(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    std::size_t samples = 0;
    for (auto _ : state) {
        SoundBank::Bank bank = SoundBank::Build(rate);
        benchmark::DoNotOptimize(bank.sounds.data());
        samples = 0;
        for (const auto& a : bank.sounds) samples += a.clip->samples().size();
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["MB"] = static_cast<double>(samples * sizeof(float)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SoundBankBuild)->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);

}  // namespace
