// cafe_soak: the long reliability round of `make soak` (not part of CI).
//   1. The monkey: `cafe --headless --monkey` for several seeds, a million events in all; every run
//      must end with exit code 0.
//   2. Kills: a playing game (the bot, or the monkey, on alternate runs) on one data folder, killed
//      with SIGKILL at a random moment and started again, a thousand times. Each run writes its
//      commits (`--commit-log`); after each kill the settings file must open sound (no file moved
//      aside as unreadable), hold every commit that finished (none lost), and its level must not be
//      behind the last committed one.
//   3. A full disk: the data folder on a small filesystem of its own (a tmpfs), filled by another
//      file until a run finds no room left, then freed, then played on; after each run every commit
//      that finished must be in the file, and the last run must save again.
//   4. Two instances: two games started at once on one data folder, again and again; exactly one
//      plays and the other exits at once with code 4, and what the one that played committed is kept.
// Prints one summary line; exit code 0 when nothing failed, 1 otherwise, 2 for bad arguments.
#include "engine/core/Log.h"
#include "engine/storage/SqliteSettingsStore.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <map>
#include <optional>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Args {
    std::string cafe;
    fs::path dir = "build/soak";
    long monkeyEvents = 1000000;
    int monkeySeeds = 10;
    int kills = 1000;
    int fullDiskCycles = 5;
    int twoInstanceRounds = 40;
    std::uint64_t seed = 1;
};

// Starts cafe with `args`, its output into `log`; the child's pid, or -1.
pid_t Spawn(const std::string& cafe, const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> all = {cafe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, cafe.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return rc == 0 ? pid : -1;
}

int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string Tail(const fs::path& file, size_t lines) {
    std::ifstream in(file);
    std::vector<std::string> all;
    for (std::string l; std::getline(in, l);) all.push_back(l);
    std::string out;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) out += "    " + all[i] + "\n";
    return out;
}

// What the soak knows the settings file holds: every finished commit, in order.
using Model = std::map<std::string, json>;

// Whether the store holds `value` under `key` (null: no such key).
bool Holds(const engine::SettingsStore& store, const std::string& key, const json& value) {
    if (value.is_null()) return !store.HasKey(key);
    if (value.is_number_integer()) return store.GetInt(key) == value.get<std::int32_t>();
    if (value.is_number_float()) return store.GetFloat(key) == value.get<float>();
    if (value.is_string()) return store.GetString(key) == value.get<std::string>();
    return false;
}

void Apply(Model& model, const json& begin) {
    if (begin.value("clear", false)) model.clear();
    for (const auto& [key, value] : begin["writes"].items()) model[key] = value;
}

int CorruptFiles(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
    return n;
}

// What the soak knows of one data folder: the commits that finished, and what checking found.
struct Ledger {
    Model model;
    int unreadable = 0, lost = 0, behind = 0;
    long commitsChecked = 0;
    int highestLevel = 0;
    int storedLevel = 0;  // the level the file held at the last check
    bool Sound() const { return unreadable == 0 && lost == 0 && behind == 0; }
};

// After a run on `data` that wrote `commits`: the settings file opens sound (nothing moved aside as
// unreadable), holds every commit that finished (perhaps the one under way too), and its level is
// not behind the committed one. Without `open`, only takes the run's finished commits in, to be
// checked after a later run (a full disk, where opening the file reads it without its log).
void CheckFolder(Ledger& ledger, const fs::path& data, const fs::path& commits, const fs::path& dir, const std::string& run,
                 bool open = true) {
    std::error_code ec;
    std::vector<json> finished;
    std::optional<json> underWay;
    {
        std::ifstream in(commits);
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line, nullptr, false);
            if (j.is_discarded()) continue;  // a line cut short cannot be: each is one write
            if (j.contains("begin")) underWay = j;
            else if (j.contains("end") && underWay && (*underWay)["begin"] == j["end"]) {
                finished.push_back(*underWay);
                underWay.reset();
            }
        }
    }
    Model& model = ledger.model;
    for (const json& c : finished) Apply(model, c);
    ledger.commitsChecked += static_cast<long>(finished.size());
    if (!open) return;
    const int corrupt = CorruptFiles(data);
    if (corrupt > 0) {
        ledger.unreadable += corrupt;
        (void)std::fprintf(stderr, "soak: after %s the settings file was moved aside as unreadable\n", run.c_str());
        for (const auto& e : fs::directory_iterator(data, ec))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos)
                fs::rename(e.path(), dir / fmt::format("unreadable-{}-{}", ledger.unreadable, e.path().filename().string()), ec);
    }
    auto store = engine::SqliteSettingsStore::Open(data.string());
    auto matches = [&](const Model& m) {
        for (const auto& [key, value] : m)
            if (!Holds(*store, key, value)) return false;
        return true;
    };
    Model ahead = model;
    if (underWay) Apply(ahead, *underWay);
    if (matches(model)) {
    } else if (underWay && matches(ahead)) {
        model = ahead;  // the commit under way made it to the disk before the run ended
    } else {
        ++ledger.lost;
        for (const auto& [key, value] : model)
            if (!Holds(*store, key, value))
                (void)std::fprintf(stderr, "soak: after %s %s should hold %s\n", run.c_str(), key.c_str(), value.dump().c_str());
        // Go on from what the file holds.
        for (auto& [key, value] : model)
            if (value.is_number_integer()) value = store->GetInt(key) ? json(*store->GetInt(key)) : json(nullptr);
    }
    ledger.storedLevel = store->GetInt("cafe_CurrentLevel").value_or(1);
    const auto level = model.find("cafe_CurrentLevel");
    if (level != model.end() && level->second.is_number_integer()) {
        if (ledger.storedLevel < level->second.get<int>()) ++ledger.behind;
        ledger.highestLevel = std::max(ledger.highestLevel, ledger.storedLevel);
    }
}

// Fills the filesystem of `dir` with a file ("filler") until at most `leave` bytes are free.
void FillLeaving(const fs::path& dir, std::uint64_t leave) {
    const int fd = ::open((dir / "filler").c_str(), O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(4096, 'f');
    auto freeBytes = [&] {
        struct statvfs st{};
        return ::statvfs(dir.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize : 0;
    };
    while (freeBytes() > leave && ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
    }
    ::close(fd);
}

bool ReadArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        try {
            if (flag == "--cafe") a.cafe = value;
            else if (flag == "--dir") a.dir = value;
            else if (flag == "--monkey-events") a.monkeyEvents = std::stol(value);
            else if (flag == "--monkey-seeds") a.monkeySeeds = std::stoi(value);
            else if (flag == "--kills") a.kills = std::stoi(value);
            else if (flag == "--full-disk-cycles") a.fullDiskCycles = std::stoi(value);
            else if (flag == "--two-instance-rounds") a.twoInstanceRounds = std::stoi(value);
            else if (flag == "--seed") a.seed = std::stoull(value);
            else return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return !a.cafe.empty() && a.monkeyEvents >= 0 && a.monkeySeeds > 0 && a.kills >= 0 && a.fullDiskCycles >= 0 &&
           a.twoInstanceRounds >= 0;
}

// The whole soak; its value is the exit code. Lines on stderr are cast to void: one that cannot be
// written has nowhere else to go, and the summary and the exit code still tell.
int Run(int argc, char** argv) {
    Args args;
    if (!ReadArgs(argc, argv, args)) {
        (void)std::fprintf(stderr, "usage: cafe_soak --cafe PATH [--dir DIR] [--monkey-events N] [--monkey-seeds N] "
                                   "[--kills N] [--full-disk-cycles N] [--two-instance-rounds N] [--seed S]\n");
        return 2;
    }
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    std::error_code ec;
    fs::remove_all(args.dir, ec);
    fs::create_directories(args.dir, ec);
    const auto began = std::chrono::steady_clock::now();

    // 1. The monkey.
    int monkeyBroken = 0;
    const long perSeed = args.monkeyEvents / args.monkeySeeds;
    for (int i = 0; i < args.monkeySeeds && perSeed > 0; ++i) {
        const std::uint64_t seed = args.seed + static_cast<std::uint64_t>(i);
        const fs::path log = args.dir / fmt::format("monkey-{}.log", seed);
        const pid_t pid = Spawn(args.cafe,
                                {"--headless", "--monkey", std::to_string(perSeed), "--seed", std::to_string(seed),
                                 "--data-dir", (args.dir / fmt::format("monkey-{}", seed)).string(), "--repro",
                                 (args.dir / fmt::format("monkey-{}.txt", seed)).string()},
                                log);
        const int rc = pid < 0 ? -1 : Wait(pid);
        if (rc != 0) {
            ++monkeyBroken;
            (void)std::fprintf(stderr, "soak: monkey seed %llu: exit code %d\n%s", static_cast<unsigned long long>(seed), rc,
                               Tail(log, 4).c_str());
        }
    }

    // 2. Kills on one data folder.
    const fs::path data = args.dir / "killed";
    std::mt19937_64 random(args.seed);
    Ledger ledger;
    int exitedEarly = 0;
    for (int i = 0; i < args.kills; ++i) {
        const fs::path commits = args.dir / "commits.jsonl";
        const fs::path log = args.dir / "killed.log";
        std::vector<std::string> flags = {"--headless", "--data-dir", data.string(), "--commit-log", commits.string(),
                                          "--seed", std::to_string(args.seed + static_cast<std::uint64_t>(i))};
        if (i % 2 == 0) flags.insert(flags.end(), {"--autoplay", "100000"});
        else flags.insert(flags.end(), {"--monkey", "100000000"});
        const pid_t pid = Spawn(args.cafe, flags, log);
        if (pid < 0) {
            (void)std::fprintf(stderr, "soak: cannot start %s\n", args.cafe.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(20000, 600000)(random)));
        ::kill(pid, SIGKILL);
        const int rc = Wait(pid);
        // A killed monkey leaves the copy of the settings it began with.
        fs::remove_all(fs::temp_directory_path(ec) / fmt::format("cafe-monkey-{}-{}", pid, args.seed + static_cast<std::uint64_t>(i)), ec);
        if (rc != 128 + SIGKILL) {
            ++exitedEarly;
            (void)std::fprintf(stderr, "soak: run %d ended by itself with exit code %d\n%s", i, rc, Tail(log, 4).c_str());
        }
        CheckFolder(ledger, data, commits, args.dir, fmt::format("run {}", i));
    }

    // 3. A full disk.
    Ledger diskLedger;
    int diskFailures = 0;
    bool diskSkipped = false;
    if (args.fullDiskCycles > 0) {
        const fs::path disk = args.dir / "small-disk";
        fs::create_directories(disk, ec);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
            diskSkipped = true;
            (void)std::fprintf(stderr, "soak: cannot mount a small filesystem here (%s): the full-disk round is left out\n",
                               engine::ErrnoText(errno).c_str());
        } else {
            const fs::path diskData = disk / "data";
            const fs::path commits = args.dir / "disk-commits.jsonl";
            const fs::path log = args.dir / "disk.log";
            int run = 0;
            auto play = [&](std::initializer_list<int> allowed, const char* what, bool room) {
                const pid_t pid = Spawn(args.cafe,
                                        {"--headless", "--autoplay", "4", "--data-dir", diskData.string(), "--commit-log",
                                         commits.string(), "--seed", std::to_string(args.seed + static_cast<std::uint64_t>(run))},
                                        log);
                const int rc = pid < 0 ? -1 : Wait(pid);
                if (std::find(allowed.begin(), allowed.end(), rc) == allowed.end()) {
                    ++diskFailures;
                    (void)std::fprintf(stderr, "soak: full disk, run %d (%s): exit code %d\n%s", run, what, rc, Tail(log, 4).c_str());
                }
                CheckFolder(diskLedger, diskData, commits, args.dir, fmt::format("full-disk run {}", run), room);
                ++run;
                return rc;
            };
            for (int cycle = 0; cycle < args.fullDiskCycles; ++cycle) {
                play({0}, "room", true);
                // Less and less room beside the game's files, down to none: the runs save while they can.
                for (std::uint64_t leave : {64u << 10, 44u << 10, 36u << 10, 0u}) {
                    FillLeaving(disk, leave);
                    play({0, 4}, "filling", false);
                }
                fs::remove(disk / "filler", ec);
                const int levelBefore = diskLedger.storedLevel;
                play({0}, "freed", true);
                if (diskLedger.storedLevel <= levelBefore) {
                    ++diskFailures;
                    (void)std::fprintf(stderr, "soak: full disk, cycle %d: the level did not move on once freed (%d)\n", cycle,
                                       diskLedger.storedLevel);
                }
            }
            (void)::umount2(disk.c_str(), MNT_DETACH);
        }
    }

    // 4. Two instances on one folder, started at once.
    Ledger twoLedger;
    int twoFailures = 0;
    {
        const fs::path twoData = args.dir / "two";
        std::vector<fs::path> commitFiles = {args.dir / "two-commits-a.jsonl", args.dir / "two-commits-b.jsonl"};
        for (int round = 0; round < args.twoInstanceRounds; ++round) {
            pid_t pids[2];
            for (int k = 0; k < 2; ++k) {
                fs::remove(commitFiles[static_cast<size_t>(k)], ec);
                pids[k] = Spawn(args.cafe,
                                {"--headless", "--autoplay", "100000", "--data-dir", twoData.string(), "--commit-log",
                                 commitFiles[static_cast<size_t>(k)].string(), "--seed",
                                 std::to_string(args.seed + static_cast<std::uint64_t>(round * 2 + k))},
                                args.dir / fmt::format("two-{}.log", k));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(100000, 500000)(random)));
            int exited[2] = {-1, -1};
            for (int k = 0; k < 2; ++k) {
                int status = 0;
                if (pids[k] > 0 && ::waitpid(pids[k], &status, WNOHANG) == pids[k])
                    exited[k] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            const int players = (exited[0] < 0) + (exited[1] < 0);
            const int refused = (exited[0] == 4) + (exited[1] == 4);
            if (players != 1 || refused != 1) {
                ++twoFailures;
                (void)std::fprintf(stderr, "soak: two instances, round %d: %d playing, %d refused (exit codes %d, %d)\n", round,
                                   players, refused, exited[0], exited[1]);
            }
            for (int k = 0; k < 2; ++k) {
                if (exited[k] >= 0) continue;
                ::kill(pids[k], SIGKILL);
                (void)Wait(pids[k]);
                CheckFolder(twoLedger, twoData, commitFiles[static_cast<size_t>(k)], args.dir, fmt::format("two-instance round {}", round));
            }
        }
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const bool ok = monkeyBroken == 0 && ledger.Sound() && exitedEarly == 0 && diskLedger.Sound() && diskFailures == 0 &&
                    twoLedger.Sound() && twoFailures == 0;
    const std::string diskSummary =
        diskSkipped ? std::string("full disk left out (no small filesystem)")
                    : fmt::format("{} full-disk cycles: {} failures, {} unreadable, {} lost commits, {} commits checked",
                                  args.fullDiskCycles, diskFailures, diskLedger.unreadable, diskLedger.lost,
                                  diskLedger.commitsChecked);
    std::printf("soak: %s: monkey %ld events over %d seeds, %d broken; %d kills: %d unreadable settings files, %d lost "
                "commits, %d times the level behind the committed one, %d runs ended by themselves; %ld commits "
                "checked, level %d reached; %s; %d two-instance rounds: %d failures, %d lost commits; %.0f s\n",
                ok ? "ok" : "FAILED", perSeed * args.monkeySeeds, args.monkeySeeds, monkeyBroken, args.kills,
                ledger.unreadable, ledger.lost, ledger.behind, exitedEarly, ledger.commitsChecked, ledger.highestLevel,
                diskSummary.c_str(), args.twoInstanceRounds, twoFailures, twoLedger.lost + twoLedger.unreadable, seconds);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // What the soak does not handle itself (no memory left, a file system error) is a failure.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        (void)std::fprintf(stderr, "soak: unexpected error: %.200s\n", e.what());
    } catch (...) {
        (void)std::fprintf(stderr, "soak: unexpected error\n");
    }
    return 1;
}
