// Painting the cup designs' surfaces, open and locked (once each when "Main" is built, before its
// first frame).
#include "scene/CupLooks.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_PaintCupLooks(benchmark::State& state) {
    const std::vector<scenes::CupLookShape> shapes(scenes::kCupLookDesigns);
    for (auto _ : state) benchmark::DoNotOptimize(scenes::PaintCupLooks(shapes));
}
BENCHMARK(BM_PaintCupLooks)->Unit(benchmark::kMillisecond);

}  // namespace
