// cafe_soak: the long reliability round of `make soak` (not part of CI).
//   1. The monkey: `cafe --headless --monkey` for several seeds, a million events in all; every run
//      must end with exit code 0.
//   2. Kills: a playing game (the bot, or the monkey, on alternate runs) on one data folder, killed
//      with SIGKILL at a random moment and started again, a thousand times. Each run writes its
//      commits (`--commit-log`); after each kill the settings file must open sound (no file moved
//      aside as unreadable), hold every commit that finished (none lost), and its level must not be
//      behind the last committed one.
// Prints one summary line; exit code 0 when nothing failed, 1 otherwise, 2 for bad arguments.
#include "engine/core/Log.h"
#include "engine/storage/SqliteSettingsStore.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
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
            else if (flag == "--seed") a.seed = std::stoull(value);
            else return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return !a.cafe.empty() && a.monkeyEvents >= 0 && a.monkeySeeds > 0 && a.kills >= 0;
}

// The whole soak; its value is the exit code. Lines on stderr are cast to void: one that cannot be
// written has nowhere else to go, and the summary and the exit code still tell.
int Run(int argc, char** argv) {
    Args args;
    if (!ReadArgs(argc, argv, args)) {
        (void)std::fprintf(stderr, "usage: cafe_soak --cafe PATH [--dir DIR] [--monkey-events N] [--monkey-seeds N] "
                                   "[--kills N] [--seed S]\n");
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
    Model model;
    int unreadable = 0, lost = 0, behind = 0, exitedEarly = 0;
    long commitsChecked = 0;
    int highestLevel = 0;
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
        // What the run's log says was committed: finished commits, and perhaps the one under way.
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
        for (const json& c : finished) Apply(model, c);
        commitsChecked += static_cast<long>(finished.size());
        const int corrupt = CorruptFiles(data);
        if (corrupt > 0) {
            unreadable += corrupt;
            (void)std::fprintf(stderr, "soak: after run %d the settings file was moved aside as unreadable\n", i);
            for (const auto& e : fs::directory_iterator(data, ec))
                if (e.path().filename().string().find(".corrupt-") != std::string::npos)
                    fs::rename(e.path(), args.dir / fmt::format("unreadable-{}-{}", i, e.path().filename().string()), ec);
        }
        {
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
                model = ahead;  // the commit under way made it to the disk before the kill
            } else {
                ++lost;
                for (const auto& [key, value] : model)
                    if (!Holds(*store, key, value))
                        (void)std::fprintf(stderr, "soak: after run %d %s should hold %s\n", i, key.c_str(), value.dump().c_str());
                // Go on from what the file holds.
                for (auto& [key, value] : model)
                    if (value.is_number_integer()) value = store->GetInt(key) ? json(*store->GetInt(key)) : json(nullptr);
            }
            const auto level = model.find("cafe_CurrentLevel");
            if (level != model.end() && level->second.is_number_integer()) {
                const int committed = level->second.get<int>();
                const int stored = store->GetInt("cafe_CurrentLevel").value_or(1);
                if (stored < committed) ++behind;
                highestLevel = std::max(highestLevel, stored);
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const bool ok = monkeyBroken == 0 && unreadable == 0 && lost == 0 && behind == 0 && exitedEarly == 0;
    std::printf("soak: %s: monkey %ld events over %d seeds, %d broken; %d kills: %d unreadable settings files, %d lost "
                "commits, %d times the level behind the committed one, %d runs ended by themselves; %ld commits "
                "checked, level %d reached; %.0f s\n",
                ok ? "ok" : "FAILED", perSeed * args.monkeySeeds, args.monkeySeeds, monkeyBroken, args.kills, unreadable,
                lost, behind, exitedEarly, commitsChecked, highestLevel, seconds);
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
