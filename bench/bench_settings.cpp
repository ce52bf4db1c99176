// Stored settings: the cost of a frame that writes settings (the writes plus the end-of-frame commit),
// on the SQLite file (with and without the store's writer thread) and in memory, and the worst single
// frame over long runs.
#include "AllocCounter.h"

#include "engine/core/Engine.h"
#include "engine/storage/MemorySettingsStore.h"
#include "engine/storage/SettingsCommitSystem.h"
#include "engine/storage/SqliteSettingsStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A fresh folder for one benchmark, removed afterwards.
class BenchDir {
public:
    BenchDir() {
        const char* root = std::getenv("CAFE_TEST_TMP");
        fs::path base = (root && *root) ? fs::path(root) : fs::temp_directory_path();
        std::string pattern = (base / "bench-settings-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) path_ = buf.data();
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("Brelk.Setting" + std::to_string(i));
    return keys;
}

// One frame as the game sees it: `keys.size()` writes, then the engine's end-of-frame tick.
void Frame(engine::SettingsCommitSystem& commits, const std::vector<std::string>& keys, std::int32_t value) {
    for (const auto& key : keys) engine::PlayerPrefs::SetInt(key, value);
    commits.Tick(engine::FramePhase::EndOfFrame, engine::Time{});
}

// Frame times of one run, for the worst and the 99.9th percentile.
class FrameTimes {
public:
    explicit FrameTimes(benchmark::State& state) { us_.reserve(static_cast<size_t>(state.max_iterations)); }
    void Add(Clock::time_point start) {
        if (us_.size() < us_.capacity()) us_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    void Report(benchmark::State& state) {
        if (us_.empty()) return;
        std::sort(us_.begin(), us_.end());
        double total = 0;
        for (double v : us_) total += v;
        state.counters["mean_us"] = total / static_cast<double>(us_.size());
        state.counters["p99_us"] = us_[us_.size() * 99 / 100];
        state.counters["p999_us"] = us_[us_.size() * 999 / 1000];
        state.counters["worst_us"] = us_.back();
        state.counters["over_1ms"] = static_cast<double>(us_.end() - std::upper_bound(us_.begin(), us_.end(), 1000.0));
    }

private:
    std::vector<double> us_;
};

// Runs frames of `writes` writes each; `gap` is idle time between frames (not measured), as a game
// leaves between its commits.
void RunFrames(benchmark::State& state, engine::SettingsStore& store, int writes,
               std::chrono::microseconds gap = std::chrono::microseconds(0)) {
    const auto keys = Keys(writes);
    engine::SettingsCommitSystem commits;
    std::int32_t value = 0;
    Frame(commits, keys, value++);  // the keys exist from here on
    FrameTimes times(state);
    bench::AllocationScope allocations;
    for (auto _ : state) {
        const auto start = Clock::now();
        Frame(commits, keys, value++);
        times.Add(start);
        if (gap.count() > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(gap);
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(store.HasPendingWrites());
    times.Report(state);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
}

std::uintmax_t FileKiB(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    return ec ? 0 : size / 1024;
}

// range(0): writes a frame; range(1): 1 with the store's writer thread (the frame's commit is handed
// over), 0 without (committed on the main thread, as before the writer thread).
void SqliteFrames(benchmark::State& state, std::chrono::microseconds gap) {
    BenchDir dir;
    engine::SqliteStoreOptions options;
    options.writerThread = state.range(1) != 0;
    auto store = engine::SqliteSettingsStore::Open(dir.str(), options);
    engine::PlayerPrefs::Install(store);
    RunFrames(state, *store, static_cast<int>(state.range(0)), gap);
    state.counters["late_handovers"] = static_cast<double>(store->lateHandovers());
    state.counters["handover_waits"] = static_cast<double>(store->handoverWaits());
    engine::PlayerPrefs::Store().Commit();
    state.counters["checkpoints"] = static_cast<double>(store->checkpointCount());
    state.counters["wal_kib"] = static_cast<double>(FileKiB(store->path() + "-wal"));
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
}

void BM_SettingsFrame_Sqlite(benchmark::State& state) { SqliteFrames(state, std::chrono::microseconds(0)); }
BENCHMARK(BM_SettingsFrame_Sqlite)
    ->ArgNames({"writes", "thread"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

// The long runs: frames of one write each, 1 ms apart, through many background checkpoints; the
// main thread's cost of each frame (its writes and its end-of-frame commit or handover).
void BM_SettingsFrame_Sqlite_5000Frames(benchmark::State& state) { SqliteFrames(state, std::chrono::milliseconds(1)); }
BENCHMARK(BM_SettingsFrame_Sqlite_5000Frames)
    ->ArgNames({"writes", "thread"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

void BM_SettingsFrame_Sqlite_100kFrames(benchmark::State& state) { SqliteFrames(state, std::chrono::milliseconds(1)); }
BENCHMARK(BM_SettingsFrame_Sqlite_100kFrames)
    ->ArgNames({"writes", "thread"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_SettingsFrame_Memory(benchmark::State& state) {
    auto store = std::make_shared<engine::MemorySettingsStore>();
    engine::PlayerPrefs::Install(store);
    RunFrames(state, *store, static_cast<int>(state.range(0)));
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
}
BENCHMARK(BM_SettingsFrame_Memory)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// A frame that writes nothing: only the pending check.
void BM_SettingsFrame_NoWrites(benchmark::State& state) {
    BenchDir dir;
    auto store = engine::SqliteSettingsStore::Open(dir.str());
    engine::PlayerPrefs::Install(store);
    RunFrames(state, *store, 0);
    engine::PlayerPrefs::Install(std::make_shared<engine::MemorySettingsStore>());
}
BENCHMARK(BM_SettingsFrame_NoWrites);

// For comparison: the same 5,000 one-write commits, 1 ms apart, with SQLite's automatic checkpoint
// running on the committing thread (what the store avoids). The worst frame shows the stall.
void BM_SettingsFrame_AutoCheckpointReference(benchmark::State& state) {
    BenchDir dir;
    sqlite3* db = nullptr;
    sqlite3_open((fs::path(dir.str()) / "settings.db").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings VALUES('Brelk.Setting0', 0, ?1)", -1, &put, nullptr);
    FrameTimes times(state);
    int value = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int(put, 1, value++);
        sqlite3_step(put);
        sqlite3_reset(put);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        times.Add(start);
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.ResumeTiming();
    }
    sqlite3_finalize(put);
    sqlite3_close(db);
    times.Report(state);
}
BENCHMARK(BM_SettingsFrame_AutoCheckpointReference)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
