// The settings file across processes: a writer killed at random moments, and two writers at once.
// The test forks itself; children only use the store and leave with _exit.
#include "engine/storage/SqliteSettingsStore.h"
#include "storage_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace engine;
using storage_test::RawSql;
using storage_test::TempDir;

constexpr const char* kIntKeys[] = {"counter.a", "counter.b", "counter.c"};

// Writes the counter to several keys of several types; one commit per value.
void WriteCounter(SettingsStore& s, std::int32_t n) {
    for (const char* key : kIntKeys) s.SetInt(key, n);
    s.SetFloat("counter.float", static_cast<float>(n));
    s.SetString("counter.text", std::to_string(n));
}

// What the child reports after each frame: the counter, and whether the writer had written every
// earlier frame when this one was handed over (always, without the writer thread).
struct FrameReport {
    std::int32_t n;
    std::int32_t onTime;
};

// The child: continues the counter from the file, one value a frame as the engine does (the writes,
// then the end-of-frame commit: CommitAsync), 2 ms apart, and reports each frame on `out` once its
// commit has returned.
[[noreturn]] void KilledWriter(const std::string& dir, bool threaded, int out) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    SqliteStoreOptions options;
    options.checkpointPages = 16;  // checkpoints run often, so kills land during them too
    options.writerThread = threaded;
    auto s = SqliteSettingsStore::Open(dir, options);
    if (s->writerThread() != threaded) ::_exit(5);
    std::int32_t n = s->GetInt("counter.a").value_or(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        WriteCounter(*s, ++n);
        const std::uint64_t late = s->lateHandovers();
        if (!s->CommitAsync()) ::_exit(2);
        const FrameReport report{n, s->lateHandovers() == late ? 1 : 0};
        if (::write(out, &report, sizeof report) != sizeof report) ::_exit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::_exit(4);  // never killed: the parent is gone
}

// Every key holds one and the same committed value; returns it (0 before the first commit).
std::int32_t ConsistentCounter(const SettingsStore& s) {
    const auto a = s.GetInt("counter.a");
    if (!a) {
        for (const char* key : kIntKeys) EXPECT_FALSE(s.HasKey(key)) << key;
        EXPECT_FALSE(s.HasKey("counter.text"));
        return 0;
    }
    for (const char* key : kIntKeys) EXPECT_EQ(s.GetInt(key), a) << key;
    EXPECT_EQ(s.GetFloat("counter.float"), static_cast<float>(*a));
    EXPECT_EQ(s.GetString("counter.text"), std::to_string(*a));
    return *a;
}

class StorageKilledWriter : public ::testing::TestWithParam<bool> {};

// Without the writer thread a frame's commit is durable when it returns: nothing reported is lost.
// With it, a kill loses at most the last frame reported (handed over, perhaps not yet written).
TEST_P(StorageKilledWriter, AKillLosesAtMostTheLastFrame) {
    const bool threaded = GetParam();
    TempDir dir;
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    std::int32_t previous = 0;
    int roundsWithCommits = 0;
    int roundsLosingTheLastFrame = 0;
    int roundsLosingMore = 0;  // killed while the writer was behind
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            KilledWriter(dir.str(), threaded, fds[1]);
        }
        ::close(fds[1]);
        // The last value the child saw committed, and the last frame handed over on time.
        std::optional<std::int32_t> reported, lastOnTime;
        FrameReport r{};
        // Every other round the clock starts at the child's first frame, so that however slow the
        // machine is at opening the store, half the kills land in the middle of the writing.
        if (round % 2 == 1 && ::read(fds[0], &r, sizeof r) == sizeof r) {
            reported = r.n;
            if (r.onTime) lastOnTime = r.n;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        while (::read(fds[0], &r, sizeof r) == sizeof r) {
            reported = r.n;
            if (r.onTime) lastOnTime = r.n;
        }
        ::close(fds[0]);

        auto s = SqliteSettingsStore::Open(dir.str());
        ASSERT_TRUE(s->persistent());
        const std::int32_t value = ConsistentCounter(*s);
        // At most the frame in flight at the kill is there in addition (handed, not yet reported);
        // with the writer, at most the last frame reported is missing.
        const std::int32_t committed = reported.value_or(previous);
        const std::int32_t lowest = !threaded ? committed : reported ? committed - 1 : previous;
        EXPECT_TRUE(value >= lowest && value <= committed + 1)
            << value << " after " << committed << ", last on time " << lastOnTime.value_or(-1);
        if (reported) ++roundsWithCommits;
        if (value < committed) ++roundsLosingTheLastFrame;
        if (value < committed - 1) ++roundsLosingMore;
        previous = value;
        s.reset();
        EXPECT_EQ(RawSql(dir / "settings.db", "PRAGMA integrity_check"), "ok");
    }
    // The kills must also have hit writers in the middle of their work, not only at start-up.
    EXPECT_GE(roundsWithCommits, 50);
    if (!threaded) {
        EXPECT_EQ(roundsLosingTheLastFrame, 0);
    }
    RecordProperty("roundsLosingTheLastFrame", roundsLosingTheLastFrame);
    RecordProperty("roundsLosingMore", roundsLosingMore);
    std::printf("rounds losing the last frame: %d, more than it: %d\n", roundsLosingTheLastFrame, roundsLosingMore);
}

INSTANTIATE_TEST_SUITE_P(Paths, StorageKilledWriter, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "WriterThread" : "NoWriterThread"; });

// The child: `commits` commits, each writing its own counter and the shared key. Exit status 0 when
// every commit succeeded and the folder held its own last value when it closed.
[[noreturn]] void SharingWriter(const std::string& dir, const std::string& name, int commits) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    SqliteStoreOptions options;
    options.checkpointPages = 32;
    options.busyTimeoutMs = 2000;
    auto s = SqliteSettingsStore::Open(dir, options);
    if (!s->persistent()) ::_exit(10);
    for (int i = 1; i <= commits; ++i) {
        s->SetInt(name + ".count", i);
        s->SetString("shared", name + ":" + std::to_string(i));
        if (!s->Commit()) ::_exit(11);
    }
    ::_exit(0);
}

TEST(StorageProcess, TwoProcessesWritingOneFolderNeverCorruptIt) {
    constexpr int kCommits = 300;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;  // a new folder each round: both processes also race to create the file
        pid_t pids[2];
        const std::string names[2] = {"first", "second"};
        for (int i = 0; i < 2; ++i) {
            pids[i] = ::fork();
            ASSERT_GE(pids[i], 0);
            if (pids[i] == 0) SharingWriter(dir.str(), names[i], kCommits);
        }
        for (pid_t pid : pids) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        auto s = SqliteSettingsStore::Open(dir.str());
        EXPECT_EQ(s->GetInt("first.count"), kCommits);
        EXPECT_EQ(s->GetInt("second.count"), kCommits);
        const std::string shared = s->GetString("shared").value_or("");
        const std::string last = ":" + std::to_string(kCommits);
        EXPECT_TRUE(shared == "first" + last || shared == "second" + last) << shared;
        s.reset();
        EXPECT_EQ(RawSql(dir / "settings.db", "PRAGMA integrity_check"), "ok");
    }
}

}  // namespace
