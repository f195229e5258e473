// The game's benchmarks, all in one run.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
