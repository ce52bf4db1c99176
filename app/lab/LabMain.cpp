// cafe-lab: a balance study of simulated players. Each player (its skill, its way with adverts, its
// spending habit) is drawn from the study's seed and its index; its days are played by the bot in
// headless sessions of the game. Players are shared out to worker processes (this program started
// again with --worker), whose lines are put together in player order: the results are the same byte
// for byte whatever the number of jobs. Writes DIR/players.jsonl and DIR/report.html.
#include "app/lab/Population.h"
#include "app/lab/Report.h"
#include "app/lab/Study.h"
#include "app/runner/FlagValues.h"
#include "app/runner/TuningFile.h"
#include "engine/core/Log.h"
#include "scene/MainSceneData.h"
#include "scene/Scenes.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Run reads the flags and takes one of three paths: a worker plays its range of players into one
// part file, a merge joins finished line files, and otherwise the study itself runs. For a study,
// RunStudy cuts the players into chunks, keeps up to `jobs` workers going through StartWorker, and
// joins their part files in chunk order. Run then reads the joined lines back and hands them to
// WriteReport, as Merge does with its own. The processes share no memory: a worker gets its orders
// as arguments and answers with its part file and exit code.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The command line as read. The number flags arrive in the text fields below and are converted
// into the typed ones by Run, so a number field keeps the default given here (or the one Run sets
// for `jobs`) when its flag is absent.
struct Options {
    long players = 0;
    int days = 0;
    int jobs = 0;
    std::uint64_t seed = 1;
    long first = 0;
    std::string out;
    std::string tuning;
    std::vector<std::string> compare;
    std::vector<std::string> merge;
    // The worker's own.
    bool worker = false;
    long count = 0;
    std::string part;
    // The raw text of the number flags, kept so that cafe::ReadWholeFlag can check the whole text
    // and its range, and word the error, instead of the argument parser.
    std::string playersText, daysText, jobsText, seedText, firstText, countText;
};

void Say(const std::string& _line) { (void)std::fprintf(stderr, "cafe-lab: %s\n", _line.c_str()); }

// Loads a tuning file into the scene data (the built-in values without one). Empty when taken.
std::string UseTuning(const std::string& _path) {
    // Starting from the built-in values each time means that nothing of a tuning loaded earlier
    // carries over into this one.
    MainSceneData::Balance balance = MainSceneData::BuiltInBalance();
    if (!_path.empty())
        if (std::string why = cafe::LoadTuningFile(_path, balance); !why.empty()) return cafe::Printable(why, 200);
    // Reached only when the file was taken, so a refused file leaves the scene data as it was.
    MainSceneData::SetBalance(balance);
    return {};
}

// --worker: plays players [first, first + count) into the part file. The exit code says how it went.
int RunWorker(const Options& _opt) {
    // The tuning has to be in place before the first player is played. The parent has loaded the
    // same file already, but scene data set there does not reach a process started afresh.
    if (std::string why = UseTuning(_opt.tuning); !why.empty()) {
        Say("--tuning: " + why);
        return 2;
    }
    // What every session would make alike at its launch (the sounds, the stickers) is made once here,
    // and each session's process starts with it.
    scenes::DrawArtAhead();
    std::ofstream part(_opt.part, std::ios::binary | std::ios::trunc);
    if (!part) {
        Say("cannot write " + cafe::Quote(_opt.part, 64));
        return 3;
    }
    // The index `i` counts over the whole study, not from the start of this chunk, because
    // DrawPlayer makes the player from the seed and this index. That is what lets the chunk size
    // and the number of jobs change without changing a player.
    for (long i = _opt.first; i < _opt.first + _opt.count; ++i) {
        std::vector<lab::DayLine> lines;
        std::string error;
        // On a failure the part file stays incomplete. The exit code 5 makes RunStudy give up the
        // whole study, so those lines are not joined.
        if (!lab::PlayPlayer(lab::DrawPlayer(_opt.seed, i), _opt.days, lines, error)) {
            Say(error);
            return 5;
        }
        for (const lab::DayLine& l : lines) part << l.dump() << '\n';
    }
    // The stream buffers its writes, so a full disk may show only at the flush. Testing the stream
    // afterwards turns any earlier write error into exit code 3 as well.
    part.flush();
    return part ? 0 : 3;
}

// A run of neighbouring players for one worker process, and the file its lines go to. `first` is
// the index in the study, so it already includes --first.
struct Chunk {
    long first = 0;
    long count = 0;
    fs::path part;
};

// Starts this program as a worker on `chunk`. The process id, or -1 with a line said.
pid_t StartWorker(const Options& _opt, const Chunk& _chunk) {
    // These flags must stay in step with the ones Run declares and RunWorker uses: whatever a
    // worker needs to know has to be passed here, or it plays with the default.
    std::vector<std::string> args = {"cafe-lab", "--worker", "--first", std::to_string(_chunk.first), "--count",
                                     std::to_string(_chunk.count), "--days", std::to_string(_opt.days), "--seed",
                                     std::to_string(_opt.seed), "--part", _chunk.part.string()};
    if (!_opt.tuning.empty()) args.insert(args.end(), {"--tuning", _opt.tuning});
    std::vector<char*> argv;
    // The pointers are taken once `args` has its final size, since a vector that grows moves its
    // strings and would leave them dangling. The closing null marks the end of the list for
    // posix_spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // /proc/self/exe is the running program itself, wherever it was started from and whatever its
    // name. posix_spawn returns the error number instead of setting errno, so `rc` is what gets
    // printed.
    const int rc = ::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Say("cannot start a worker: " + engine::ErrnoText(rc));
        return -1;
    }
    return pid;
}

// Plays the study's players over `_opt.jobs` workers and writes `_dir`/players.jsonl. False, with a
// line said, when it could not.
bool RunStudy(const Options& _opt, const fs::path& _dir, long& _playerDays) {
    std::error_code ec;
    const fs::path work = _dir / ".work";
    // Part files left by a run that was cut short are cleared first. The error code is overwritten
    // by the next call, so what decides is whether the folder could be made.
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    if (ec) {
        Say(fmt::format("cannot make {}: {}", cafe::Quote(work.string(), 64), ec.message()));
        return false;
    }
    // Small chunks keep every job busy to the end; each is one worker process.
    const long size = std::clamp<long>(_opt.players / (static_cast<long>(_opt.jobs) * 8), 1, 64);
    // With 1000 players and 4 jobs the size is 1000 / 32 = 31, which gives 32 chunks of 31 players
    // and a last one of 8. Part files are named by the offset within this run, so no two chunks
    // share one.
    std::vector<Chunk> chunks;
    for (long f = 0; f < _opt.players; f += size)
        chunks.push_back({_opt.first + f, std::min(size, _opt.players - f), work / fmt::format("part-{}.jsonl", f)});
    // Process id to index in `chunks`, for the workers started and not yet waited for.
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    bool ok = true;
    // Each round first fills the free job slots, then waits for one worker to end, so at most
    // `jobs` of them run at a time. The first failure clears `ok`, which stops new starts and ends
    // the loop.
    while (ok && (next < chunks.size() || !running.empty())) {
        while (ok && next < chunks.size() && static_cast<int>(running.size()) < _opt.jobs) {
            const pid_t pid = StartWorker(_opt, chunks[next]);
            if (pid < 0) ok = false;
            else running[pid] = next++;
        }
        if (running.empty()) break;
        int status = 0;
        // Waits for whichever child ends first, since chunks take different times. A signal can
        // interrupt the wait without any child having ended, and then the round is simply
        // repeated.
        const pid_t done = ::waitpid(-1, &status, 0);
        if (done < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Taken out before its status is looked at, so that the clean-up below does not signal or
        // wait for a process already reaped, whose id the system may have given to another.
        running.erase(done);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            Say(fmt::format("a worker failed ({})", WIFEXITED(status) ? fmt::format("exit code {}", WEXITSTATUS(status))
                                                                      : fmt::format("signal {}", WTERMSIG(status))));
            ok = false;
        }
    }
    // After a failure the other workers are stopped and waited for, so none is left writing into
    // the work folder while it is being removed.
    for (const auto& [pid, index] : running) {
        (void)::kill(pid, SIGTERM);
        int status = 0;
        (void)::waitpid(pid, &status, 0);
    }
    _playerDays = 0;
    if (ok) {
        const fs::path out = _dir / "players.jsonl";
        std::ofstream joined(out, std::ios::binary | std::ios::trunc);
        // Joined in chunk order, not in the order the workers finished. The chunks run upwards
        // through the player indices, which puts the players in the same order whatever the number
        // of jobs.
        for (const Chunk& c : chunks) {
            std::ifstream in(c.part, std::ios::binary);
            for (std::string line; std::getline(in, line);) {
                joined << line << '\n';
                // One line is one player-day, so counting lines gives the total for the speed
                // figures at the end.
                ++_playerDays;
            }
        }
        joined.flush();
        if (!joined) {
            Say("cannot write " + cafe::Quote(out.string(), 64));
            ok = false;
        }
    }
    fs::remove_all(work, ec);
    return ok;
}

// Writes the whole text over any file already there. A file that cannot be opened and a write that
// fails both leave the stream in a failed state, so the single test after the flush covers them.
bool WriteFile(const fs::path& _path, const std::string& _text) {
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    out << _text;
    out.flush();
    if (!out) Say("cannot write " + cafe::Quote(_path.string(), 64));
    return static_cast<bool>(out);
}

// The report of `series` into `_dir`: report.html and each chart as an SVG file of its own.
bool WriteReport(const fs::path& _dir, const std::vector<lab::Series>& _series, const std::string& _about) {
    const lab::Report report = lab::MakeReport(_series, _about);
    bool ok = WriteFile(_dir / "report.html", report.html);
    // WriteFile stands before `&& ok` so that it is called for every chart: one that fails does
    // not keep the rest from being written, and the result is still false.
    for (const lab::Chart& c : report.charts) ok = WriteFile(_dir / (c.id + ".svg"), c.svg) && ok;
    return ok;
}

// The name shown in the report's keys and table: the file name without its folders, so
// `tunings/fast.txt` becomes `fast.txt`.
std::string SeriesName(const std::string& _tuning) {
    return _tuning.empty() ? std::string("built-in values") : fs::path(_tuning).filename().string();
}

// --merge: the lines of several shards' players.jsonl in player and day order, one study.
int Merge(const Options& _opt) {
    std::vector<lab::Line> all;
    for (const std::string& path : _opt.merge) {
        std::string error;
        if (!lab::ReadLines(path, all, error)) {
            Say("--merge: " + error);
            return 2;
        }
    }
    // Shards may be named in any order on the command line. Sorting by player, then day, restores
    // the order of a single run and puts any repeated player-day side by side, which the check
    // below relies on.
    std::stable_sort(all.begin(), all.end(), [](const lab::Line& a, const lab::Line& b) {
        return std::pair(a["player"].get<long>(), a["day"].get<int>()) < std::pair(b["player"].get<long>(), b["day"].get<int>());
    });
    // Comparing each line with the one before it is enough after the sort. A repeated player-day
    // would count twice in every figure, so the merge is refused before anything is written.
    for (std::size_t i = 1; i < all.size(); ++i)
        if (all[i]["player"] == all[i - 1]["player"] && all[i]["day"] == all[i - 1]["day"]) {
            Say(fmt::format("--merge: player {} day {} is in more than one file (shards must hold different players)",
                            all[i]["player"].get<long>(), all[i]["day"].get<int>()));
            return 2;
        }
    std::error_code ec;
    fs::create_directories(_opt.out, ec);
    std::string text;
    for (const lab::Line& l : all) text += l.dump() + "\n";
    if (!WriteFile(fs::path(_opt.out) / "players.jsonl", text)) return 3;
    // The lines are moved into the series, so the text for players.jsonl has to be built from them
    // before this point.
    lab::Series s{"merged", std::move(all)};
    return WriteReport(_opt.out, {s}, fmt::format("merged from {} files", _opt.merge.size())) ? 0 : 3;
}

// Returns the exit code: 0 when done, 2 for arguments or input that are refused, 3 for results
// that cannot be written or read back, 5 when the study could not be played.
int Run(int argc, char** argv) {
    Options opt;
    CLI::App app{"cafe-lab: a balance study of simulated players; writes DIR/players.jsonl and DIR/report.html"};
    app.add_option("--players", opt.playersText, "players to simulate (1 to 1000000)");
    app.add_option("--days", opt.daysText, "days each player may play (1 to 365); a player may stop coming back before");
    app.add_option("--out", opt.out, "the folder the lines and the report are written to");
    app.add_option("--jobs", opt.jobsText, "worker processes (default: the core count)");
    app.add_option("--seed", opt.seedText, "the study's seed (default 1): the same seed, the same players");
    app.add_option("--first", opt.firstText,
                   "the index of the first player (default 0): shards of one study on many machines take different ranges");
    app.add_option("--tuning", opt.tuning, "a tuning file (cafe --print-tuning writes the built-in values) for every player");
    app.add_option("--compare", opt.compare, "two tuning files: the study is run with each, the report shows both")->expected(2);
    app.add_option("--merge", opt.merge, "players.jsonl files of shards of one study: one players.jsonl and report in --out")
        ->expected(1, 100000);
    // The empty group keeps these three flags out of the help text. StartWorker passes them.
    app.add_flag("--worker", opt.worker)->group("");
    app.add_option("--count", opt.countText)->group("");
    app.add_option("--part", opt.part)->group("");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The parser throws for --help too, with exit code 0; app.exit then prints the help and
        // returns that code.
        if (e.get_exit_code() == 0) return app.exit(e);
        Say(cafe::Printable(e.what(), 100));
        return 2;
    }
    std::string error;
    std::uint64_t whole = 0;
    // Converts one number flag into its field. An absent flag counts as fine and leaves the
    // field's default. `hi` must fit the type of `out`, because the checked value is cast straight
    // to it.
    auto number = [&](const char* flag, const std::string& text, std::uint64_t lo, std::uint64_t hi, auto& out) {
        if (app.count(flag) == 0) return true;
        if (!cafe::ReadWholeFlag(flag, text, lo, hi, whole, error)) return false;
        out = static_cast<std::remove_reference_t<decltype(out)>>(whole);
        return true;
    };
    // Set before the flags are converted so that --jobs can replace it. hardware_concurrency may
    // return 0 when the count is unknown, hence at least 1.
    opt.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!number("--players", opt.playersText, 1, 1000000, opt.players) || !number("--days", opt.daysText, 1, 365, opt.days) ||
        !number("--jobs", opt.jobsText, 1, 1024, opt.jobs) || !number("--seed", opt.seedText, 0, UINT64_MAX, opt.seed) ||
        !number("--first", opt.firstText, 0, 1000000000, opt.first) || !number("--count", opt.countText, 1, 1000000, opt.count)) {
        Say(error);
        return 2;
    }
    // A worker leaves here, before the checks on --out and the player count, since it is given
    // neither.
    if (opt.worker) return RunWorker(opt);
    if (opt.out.empty()) {
        Say("--out needs a folder to write to");
        return 2;
    }
    if (!opt.merge.empty()) {
        // A merge takes its players and days from the lines themselves, so flags that would
        // describe a new study are refused rather than ignored.
        if (app.count("--players") + app.count("--days") + app.count("--compare") + app.count("--tuning") > 0) {
            Say("--merge takes only --out: the shards' lines hold the study");
            return 2;
        }
        return Merge(opt);
    }
    if (opt.players <= 0 || opt.days <= 0) {
        Say("--players and --days are needed (or --merge)");
        return 2;
    }
    if (!opt.compare.empty() && !opt.tuning.empty()) {
        Say("--compare and --tuning cannot be combined: --compare names both tuning files");
        return 2;
    }
    // Every tuning file is read before anything runs.
    std::vector<std::string> tunings = opt.compare.empty() ? std::vector<std::string>{opt.tuning} : opt.compare;
    // A dry read: each study's workers load their file again. A mistake in the second file of a
    // comparison thus shows at once and not after the first study has been played.
    for (const std::string& t : tunings)
        if (std::string why = UseTuning(t); !why.empty()) {
            Say("--tuning: " + why);
            return 2;
        }
    std::error_code ec;
    fs::create_directories(opt.out, ec);
    if (ec || ::access(opt.out.c_str(), W_OK) != 0) {
        Say(fmt::format("--out: cannot write to {}", cafe::Quote(opt.out, 64)));
        return 2;
    }
    std::vector<lab::Series> series;
    long playerDays = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < tunings.size(); ++i) {
        // Both studies of a comparison get the same seed, first index and count, so the same
        // players meet each tuning and the difference between the charts comes from the tuning.
        Options one = opt;
        one.tuning = tunings[i];
        // A single study writes straight into --out. A comparison keeps its two sets of lines
        // apart in the folders a and b, while the joint report goes into --out.
        const fs::path dir = tunings.size() == 1 ? fs::path(opt.out) : fs::path(opt.out) / (i == 0 ? "a" : "b");
        fs::create_directories(dir, ec);
        long days = 0;
        if (!RunStudy(one, dir, days)) return 5;
        playerDays += days;
        lab::Series s{SeriesName(tunings[i]), {}};
        if (!lab::ReadLines((dir / "players.jsonl").string(), s.lines, error)) {
            Say(error);
            return 3;
        }
        series.push_back(std::move(s));
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // RUSAGE_CHILDREN counts children that have ended and been waited for, which holds for the
    // workers by now. It gives processor time summed over all of them, so it can be well above the
    // wall time.
    rusage usage{};
    (void)::getrusage(RUSAGE_CHILDREN, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    const std::string about = fmt::format("{} players, up to {} days each, seed {}{}", opt.players, opt.days, opt.seed,
                                          opt.first > 0 ? fmt::format(", from player {}", opt.first) : std::string());
    if (!WriteReport(opt.out, series, about)) return 3;
    // Per second divides by wall time, per core by processor time. 6000 player-days in 10 s of
    // wall time and 40 s of processor time read as 600 and 150.
    std::printf("cafe-lab: %ld player-days in %.1f s with %d jobs: %.0f player-days/s, %.0f per core (%.1f CPU s)\n",
                playerDays, wall, opt.jobs, wall > 0 ? playerDays / wall : 0.0, cpu > 0 ? playerDays / cpu : 0.0, cpu);
    return 0;
}

}  // namespace

// An exception that escapes Run ends in exit code 6, which Run itself does not return, so a script
// can tell it from a refused flag or a failed study.
int main(int argc, char** argv) {
    (void)::signal(SIGPIPE, SIG_IGN);
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        (void)std::fprintf(stderr, "cafe-lab: unexpected error: %.200s\n", e.what());
    }
    return 6;
}
