// Benchmarks of the engine and the game. Run with `make bench`.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
