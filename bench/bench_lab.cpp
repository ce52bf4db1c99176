// The balance lab's speed: simulated player-days a second, on 1, 2 and every core. Each job is a
// process of its own (as the lab's workers are) playing its own players, each day a forked session;
// the wall time from the first fork to the last exit is the figure.
// Counters: player_days_per_s (all jobs), per_core (that over the jobs), per_cpu_s (player-days a
// second of the processes' own CPU time: what a core gives when nothing else wants it) and, once the
// one-job run has been measured in this process, speedup (against it) and efficiency (speedup over
// the jobs).
#include "app/lab/Population.h"
#include "app/lab/Study.h"
#include "scene/Scenes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPlayersPerJob = 4;
constexpr int kDays = 5;

// CPU seconds (user and system) of the waited-for children so far.
double ChildrenCpu() {
    rusage u{};
    (void)::getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double& OneJobRate() {
    static double rate = 0;
    return rate;
}

// Plays job `_job`'s players; the player-days played are the exit code (none on a failure).
[[noreturn]] void PlayJob(int _job) {
    int days = 0;
    for (int i = 0; i < kPlayersPerJob; ++i) {
        std::vector<lab::DayLine> lines;
        std::string error;
        if (!lab::PlayPlayer(lab::DrawPlayer(1, _job * kPlayersPerJob + i), kDays, lines, error)) {
            (void)std::fprintf(stderr, "bench_lab: %s\n", error.c_str());
            std::_Exit(0);
        }
        days += static_cast<int>(lines.size());
    }
    std::_Exit(days);
}

void BM_LabPlayerDays(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    static const bool drawn = [] {
        scenes::DrawArtAhead();
        return true;
    }();
    (void)drawn;
    double days = 0, seconds = 0;
    const double cpuBefore = ChildrenCpu();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<pid_t> pids;
        for (int j = 0; j < jobs; ++j) {
            const pid_t pid = ::fork();
            if (pid == 0) PlayJob(j);
            if (pid > 0) pids.push_back(pid);
        }
        for (pid_t pid : pids) {
            int status = 0;
            (void)::waitpid(pid, &status, 0);
            days += WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds += s;
        state.SetIterationTime(s);
    }
    const double rate = seconds > 0 ? days / seconds : 0;
    state.counters["player_days_per_s"] = rate;
    state.counters["per_core"] = rate / jobs;
    const double cpu = ChildrenCpu() - cpuBefore;
    if (cpu > 0) state.counters["per_cpu_s"] = days / cpu;
    if (jobs == 1) OneJobRate() = rate;
    if (OneJobRate() > 0 && jobs > 1) {
        state.counters["speedup"] = rate / OneJobRate();
        state.counters["efficiency"] = rate / OneJobRate() / jobs;
    }
}

void LabJobs(benchmark::internal::Benchmark* b) {
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    b->Arg(1)->Arg(2);
    if (all > 2) b->Arg(all);
}

}  // namespace

BENCHMARK(BM_LabPlayerDays)->Apply(LabJobs)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
