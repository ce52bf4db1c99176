// The cafe executable: parses the flags, opens the stored settings, loads the start scene and runs
// the game headless (a window comes with the frontend).
#include "app/runner/AdFaults.h"
#include "app/runner/CommitLog.h"
#include "app/runner/FlagValues.h"
#include "app/runner/InputScript.h"
#include "app/runner/Replay.h"
#include "app/runner/Runner.h"
#include "app/runner/TuningFile.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Application.h"
#include "engine/platform/CrashReports.h"
#include "engine/platform/DataFiles.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/storage/DataDir.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "effects/FPSDisplay.h"
#include "framework/notch/SafeAreaSimulation.h"
#include "frontend/Window.h"
#include "scene/MainAds.h"
#include "scene/MainSceneData.h"
#include "services/ads/AdConsent.h"
#include "services/ads/AdsManager.h"
#include "scene/Scenes.h"

#include "BuildInfo.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Lines on stderr are written with (void)std::fprintf: one that cannot be written has nowhere else
// to go, and the exit code still says how the run ended.

struct Options {
    bool headless = false;
    float dt = 1.0f / 60.0f;
    long frames = -1;
    double seconds = -1;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string events;
    std::string input;
    std::string record;
    int autoplay = 0;
    float botSkill = 1.0f;
    bool offscreen = false;
    std::string screenshot;
    std::string size;
    bool fullscreen = false;
    std::string lang;
    bool untilPlay = false;
    std::string safeArea;      // "x,y,w,h", pixels of the window (headless: of the screen)
    std::string osDescription;
    bool fps = false;
    std::string ads;       // google, max or none; empty: the scene's choice
    std::string adViewer;  // watch, close or person; empty: watch headless, person in the window
    std::string adPacing;  // on or off; empty: on (the scene's pacing of interstitials)
    std::string consent;   // ask, personalised or non-personalised; empty: ask
    // The numbers as given, read strictly once the flags are parsed.
    std::string dtText, framesText, secondsText, seedText, autoplayText, botSkillText;
    std::string adFillText, adLatencyText, monkeyText;
    long monkey = 0;           // random events of the seeded monkey
    bool invariants = false;   // check the invariants every frame
    std::string repro;         // where the monkey writes the shortest failing script
    std::string commitLog;     // where every commit of the stored settings is written down
    double adFill = 0.9;
    double adLatency = 1.0;
    std::string adFaultsText;  // --ad-faults, read strictly into adFaults
    engine::AdFaultMix adFaults;
    bool noOpen = false;       // links and folders are only traced, in the window too
    std::string symbolize;     // a crash report to turn into names and lines
    std::string tuning;        // a tuning file over the scene's built-in values
};

// Ends a windowed run once the frame in which "Main" replaced the start scene has been presented:
// the window's frame count is set to that frame at its end.
class UntilPlay : public engine::EngineSystem {
public:
    // Neither pointer is owned. Run sets both right after the system is added; the window options
    // are declared before the engine, so they outlive this system.
    engine::Engine* engine = nullptr;
    frontend::WindowOptions* window = nullptr;
    void Tick(engine::FramePhase _phase, const engine::Time& _time) override {
        // A tick without both pointers does nothing, so the system may exist before Run has filled
        // them in.
        if (_phase != engine::FramePhase::EndOfFrame || !engine || !window || done) return;
        if (engine->activeScene().name() != scenes::kMainScene) return;
        done = true;
        const long frame = static_cast<long>(_time.frameCount);
        // A negative count means no limit. The limit is lowered and not raised: if "Main" appears
        // at frame 240, a limit of 600 becomes 240, while a limit of 100 stays.
        if (window->frames < 0 || frame < window->frames) window->frames = frame;
    }

private:
    // Set at the first frame of "Main", so later frames leave the window's limit alone.
    bool done = false;
};

// Reads the numeric flags strictly into `opt`, and refuses a file or folder flag given empty.
// Empty when all is well, else the one line to show.
std::string ReadNumbers(const CLI::App& app, Options& opt) {
    for (const char* flag : {"--data-dir", "--events", "--input", "--record", "--screenshot", "--size", "--repro", "--commit-log",
                             "--tuning"}) {
        const std::string& value = app.get_option(flag)->as<std::string>();
        if (app.count(flag) > 0 && value.empty()) return std::string(flag) + " needs a non-empty value";
    }
    std::string error;
    double real = 0;
    std::uint64_t whole = 0;
    auto given = [&](const char* flag) { return app.count(flag) > 0; };
    if (given("--dt")) {
        if (!cafe::ReadRealFlag("--dt", opt.dtText, 0.0001, 1.0, real, error)) return error;
        opt.dt = static_cast<float>(real);
    }
    if (given("--frames")) {
        if (!cafe::ReadWholeFlag("--frames", opt.framesText, 0, cafe::kMaxRunFrames, whole, error)) return error;
        opt.frames = static_cast<long>(whole);
    }
    if (given("--seconds")) {
        if (!cafe::ReadRealFlag("--seconds", opt.secondsText, 0.0, cafe::kMaxRunSeconds, real, error)) return error;
        opt.seconds = real;
    }
    if (given("--seed")) {
        if (!cafe::ReadWholeFlag("--seed", opt.seedText, 0, UINT64_MAX, whole, error)) return error;
        opt.seed = whole;
    }
    if (given("--autoplay")) {
        if (!cafe::ReadWholeFlag("--autoplay", opt.autoplayText, 1, 100000, whole, error)) return error;
        opt.autoplay = static_cast<int>(whole);
    }
    if (given("--bot-skill")) {
        if (!cafe::ReadRealFlag("--bot-skill", opt.botSkillText, 0.0, 1.0, real, error)) return error;
        opt.botSkill = static_cast<float>(real);
    }
    if (given("--monkey")) {
        if (!cafe::ReadWholeFlag("--monkey", opt.monkeyText, 1, 100000000, whole, error)) return error;
        opt.monkey = static_cast<long>(whole);
    }
    if (given("--ad-fill")) {
        if (!cafe::ReadRealFlag("--ad-fill", opt.adFillText, 0.0, 1.0, real, error)) return error;
        opt.adFill = real;
    }
    if (given("--ad-latency")) {
        if (!cafe::ReadRealFlag("--ad-latency", opt.adLatencyText, 0.0, 60.0, real, error)) return error;
        opt.adLatency = real;
    }
    if (given("--ad-faults") && !cafe::ReadAdFaultsFlag(opt.adFaultsText, opt.adFaults, error)) return error;
    return {};
}

// Whether every output file can be written, and no two of the files (the script among them) are one.
std::string CheckOutputs(const Options& opt) {
    // The files the run writes. --input is missing here because it is read, but it joins the list
    // below, where names are compared.
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--events", &opt.events}, {"--record", &opt.record}, {"--screenshot", &opt.screenshot}, {"--repro", &opt.repro},
        {"--commit-log", &opt.commitLog}};
    for (const auto& [flag, path] : outputs) {
        if (path->empty()) continue;
        if (std::string why = cafe::CheckOutputPath(*path); !why.empty())
            return fmt::format("{}: cannot write {}: {}", flag, cafe::Quote(*path, 48), why);
    }
    const std::pair<const char*, const std::string*> files[] = {{"--input", &opt.input},
                                                                 {"--events", &opt.events},
                                                                 {"--record", &opt.record},
                                                                 {"--screenshot", &opt.screenshot},
                                                                 {"--repro", &opt.repro},
                                                                 {"--commit-log", &opt.commitLog}};
    // j starts after i, so each pair is compared once and no file with itself: six names make 15
    // pairs. Empty names are skipped, since two absent flags are not a clash. --input a.txt
    // --record a.txt is refused, as the recording would land on the script being played.
    for (std::size_t i = 0; i < std::size(files); ++i)
        for (std::size_t j = i + 1; j < std::size(files); ++j)
            if (!files[i].second->empty() && !files[j].second->empty() && cafe::SameFile(*files[i].second, *files[j].second))
                return fmt::format("{} and {} name the same file", files[i].first, files[j].first);
    return {};
}

// 2027-01-01 00:00 UTC.
constexpr double kHeadlessEpoch = 1798761600.0;

// The advert flags, before any scene is built: the provider override and the simulated network.
void ApplyAdFlags(engine::Engine& _engine, const Options& _opt) {
    scenes::AdProvider provider = scenes::AdProvider::None;
    if (!_opt.ads.empty() && scenes::ParseAdProvider(_opt.ads, provider)) scenes::SetAdProviderOverride(provider);
    scenes::SetAdPacing(_opt.adPacing != "off");
    AdConsent::Answer answer = AdConsent::Answer::None;
    if (AdConsent::Parse(_opt.consent, answer)) scenes::SetAskConsent(true, answer);
    else scenes::SetAskConsent(true);
    // Headless, the adverts' wall clock (a first start, an advert's age) is the run's own time from a
    // fixed date, so a seed replays the same run.
    if (_opt.headless) {
        engine::Engine* engine = &_engine;
        AdsManager::SetWallClock([engine] { return kHeadlessEpoch + engine->time().unscaledTime; });
    }
    engine::AdNetworkSettings& net = _engine.GetOrAddSystem<engine::AdNetwork>().settings;
    net.fillRate = _opt.adFill;
    net.latency = _opt.adLatency;
    net.faults = _opt.adFaults;
    using Viewer = engine::AdNetworkSettings::Viewer;
    if (_opt.adViewer.empty()) net.viewer = _opt.headless ? Viewer::Watch : Viewer::Person;
    else net.viewer = _opt.adViewer == "close" ? Viewer::Close : _opt.adViewer == "person" ? Viewer::Person : Viewer::Watch;
}

namespace fs = std::filesystem;

// The stored settings' files of a data folder (the file and its log) copied into `_to`, which is
// made afresh. False, with a line on stderr, when they could not be.
bool CopySettingsFiles(const fs::path& _from, const fs::path& _to) {
    std::error_code ec;
    // Clearing the folder first matters because a missing source file is skipped below: an old
    // settings.db-wal left in the target would otherwise end up beside a newer settings.db. The
    // error code tested is that of create_directories, which overwrites this one.
    fs::remove_all(_to, ec);
    fs::create_directories(_to, ec);
    if (ec) {
        (void)std::fprintf(stderr, "cafe: monkey: cannot make %s: %s\n", cafe::Quote(_to.string(), 64).c_str(), ec.message().c_str());
        return false;
    }
    // SQLite's write-ahead log can hold commits that have not yet been moved into the main file,
    // so copying settings.db alone could lose the newest settings.
    for (const char* name : {"settings.db", "settings.db-wal"}) {
        // A data folder without stored settings is no failure: the copy is then an empty folder,
        // and a run begun from it starts without settings too.
        if (!fs::is_regular_file(_from / name, ec)) continue;
        fs::copy_file(_from / name, _to / name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            (void)std::fprintf(stderr, "cafe: monkey: cannot copy %s: %s\n", name, ec.message().c_str());
            return false;
        }
    }
    return true;
}

// The flags a replay needs besides the script, as typed.
std::string ReplayFlags(const Options& _opt) {
    std::string flags = fmt::format("--headless --invariants --seed {}", _opt.seed);
    if (!_opt.dtText.empty()) flags += " --dt " + _opt.dtText;
    if (!_opt.ads.empty()) flags += " --ads " + _opt.ads;
    if (!_opt.adFillText.empty()) flags += " --ad-fill " + _opt.adFillText;
    if (!_opt.adLatencyText.empty()) flags += " --ad-latency " + _opt.adLatencyText;
    if (!_opt.adViewer.empty()) flags += " --ad-viewer " + _opt.adViewer;
    if (!_opt.adPacing.empty()) flags += " --ad-pacing " + _opt.adPacing;
    if (!_opt.consent.empty()) flags += " --consent " + _opt.consent;
    if (!_opt.adFaultsText.empty()) flags += " --ad-faults " + _opt.adFaultsText;
    if (!_opt.lang.empty()) flags += " --lang " + _opt.lang;
    if (!_opt.safeArea.empty()) flags += " --safe-area " + _opt.safeArea;
    if (!_opt.tuning.empty()) flags += " --tuning " + _opt.tuning;
    return flags;
}

// A broken invariant: the seed and the invariant, then (from the monkey) the shortest script found
// that breaks it again, written with a copy of the stored settings the run began with.
void ReportFailure(const Options& _opt, const std::string& _dataDir, const cafe::RunOutcome& _outcome,
                   const fs::path& _snapshot, const std::function<void(engine::Engine&)>& _configure) {
    const cafe::InvariantFailure& f = *_outcome.failure;
    (void)std::fprintf(stderr, "cafe: seed %llu: invariant %s broken at frame %llu (%.3f s): %s\n",
                       static_cast<unsigned long long>(_opt.seed), f.invariant.c_str(),
                       static_cast<unsigned long long>(f.frame), f.time, f.detail.c_str());
    if (_opt.monkey <= 0) return;
    cafe::ReplaySetup setup;
    setup.seed = _opt.seed;
    setup.dt = _opt.dt;
    setup.configure = _configure;
    int made = 0;
    const fs::path replays = _snapshot.parent_path() / "replay";
    setup.store = [&]() -> std::shared_ptr<engine::SettingsStore> {
        const fs::path dir = replays / std::to_string(made++);
        if (!CopySettingsFiles(_snapshot, dir)) return nullptr;
        return engine::SqliteSettingsStore::Open(dir.string());
    };
    const cafe::Reproduction found = cafe::Reproduce(setup, f, _outcome.fed, 300.0, 2000);
    const std::vector<cafe::ScriptAction>& script = found.script;
    const fs::path path = cafe::ReproductionPath(_opt.repro, _dataDir, _opt.seed);
    fs::path data = path;
    data.replace_extension(".data");
    const bool written = cafe::WriteReproduction(path, cafe::ReproductionText(_opt.seed, f, script, data.filename().string()),
                                                 _opt.repro.empty()) &&
                         CopySettingsFiles(_snapshot, data);
    if (!found.reproduced)
        (void)std::fprintf(stderr, "cafe: monkey: a replay of the %zu events did not break it again (timing?); the whole "
                                   "run is written\n", script.size());
    else
        (void)std::fprintf(stderr, "cafe: monkey: shrunk to %zu of %zu lines in %d replays\n", script.size(), _outcome.fed.size(), found.replays);
    if (!written) {
        (void)std::fprintf(stderr, "cafe: monkey: cannot write the script %s\n", cafe::Quote(path.string(), 64).c_str());
        return;
    }
    (void)std::fprintf(stderr, "cafe: monkey: the script is %s; replay it with:\ncafe %s --input %s --data-dir %s\n",
                       path.string().c_str(), ReplayFlags(_opt).c_str(), path.string().c_str(), data.string().c_str());
}

// --symbolize: the report with its frames looked up in this program. Its value is the exit code.
int Symbolize(const std::string& _path) {
    std::string why;
    std::string text;
    // A report is a few kilobytes of a regular file: anything else is refused unread.
    const engine::UniqueFd fd(::open(_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    std::vector<std::uint8_t> data;
    if (!fd) why = "cannot be read: " + engine::ErrnoText(errno);
    else switch (engine::DataFiles::ReadBounded(fd.get(), 1u << 20, data)) {
        case engine::DataFiles::Read::Ok: text.assign(data.begin(), data.end()); break;
        case engine::DataFiles::Read::TooLarge: why = "is larger than a crash report can be"; break;
        case engine::DataFiles::Read::Failed: why = "is not a file that can be read"; break;
    }
    std::optional<std::string> out;
    if (why.empty()) out = engine::CrashReports::Symbolize(text, why);
    if (!out) {
        (void)std::fprintf(stderr, "cafe: --symbolize: %s: %s\n", cafe::Quote(_path, 48).c_str(), why.c_str());
        return 2;
    }
    (void)std::fwrite(out->data(), 1, out->size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        (void)std::fprintf(stderr, "cafe: --symbolize: the report could not be written to the standard output: %s\n",
                           engine::ErrnoText(errno ? errno : EIO).c_str());
        return 3;
    }
    return 0;
}

// The whole run; its value is the exit code.
int Run(int argc, char** argv) {
    Options opt;
    CLI::App app{"cafe: a coffee-machine game"};
    app.footer("Exit codes: 0 done; 1 no window, or the bot did not win its levels; 2 bad flags or input script; "
               "3 an output (--events, --record, --screenshot, the summary) could not be written in full; "
               "4 progress could not be saved (a full disk, a data folder that cannot be written), or another cafe is "
               "playing on the data folder (this one then exits at once with one line, changing nothing); "
               "5 an invariant was broken (--monkey, --invariants): one line on stderr says why; "
               "6 an unexpected error ended the run: one line on stderr names it. "
               "Headless and offscreen runs (and --no-open) only trace the links and folders they are asked to open.");
    app.add_flag("--headless", opt.headless, "run without a window or an audio device");
    // Numbers are plain decimals ("010" is ten; no hex, inf or nan), refused outside their range.
    app.add_option("--dt", opt.dtText, "frame time in seconds of a headless or offscreen run, 0.0001 to 1 (default 1/60)");
    auto* framesOpt = app.add_option("--frames", opt.framesText, "number of frames to run, 0 to 2147483647");
    app.add_option("--seconds", opt.secondsText, "simulated seconds to run, 0 to 86400 (a day)")->excludes(framesOpt);
    app.add_option("--seed", opt.seedText, "seed of the random source, 0 to 2^64-1 (default 1)");
    app.add_option("--data-dir", opt.dataDir, "folder of the stored settings (default: the user's data folder)");
    app.add_option("--events", opt.events, "write the event trace as JSON lines into this file (exit code 3 when a write fails)");
    app.add_option("--input", opt.input, "play an input script (one action a line: <seconds> down|up|click|key-down|key-up <name>, "
                                         "<seconds> touch-down|touch-move|touch-up <finger 0-9> <x> <y>, <seconds> pad-down|pad-up <controller button: "
                                         "A B X Y Up Down Left Right Start Back LeftShoulder RightShoulder LeftTrigger "
                                         "RightTrigger>, <seconds> pad-axis LeftX|LeftY <-1 to 1>|LeftTrigger|RightTrigger "
                                         "<0 to 1>, <seconds> focus out|in, "
                                         "<seconds> resize WxH; seconds from 0 to 86400, names up to 64 characters); a name is "
                                         "pressed at the centre of its part on the screen, and only if a finger there would reach "
                                         "it (not under an advert or another element): otherwise the line is skipped with a warning");
    app.add_option("--record", opt.record, "write the run's input into this file, in the input-script format "
                                           "(exit code 3 when a write fails)");
    app.add_option("--autoplay", opt.autoplayText, "let the built-in bot play this many levels, 1 to 100000");
    app.add_option("--bot-skill", opt.botSkillText, "the bot's timing accuracy, 0 to 1 (default 1)");
    app.add_option("--monkey", opt.monkeyText,
                   "headless: feed this many random events (touches, keys, clicks, focus changes, resizes), "
                   "1 to 100000000, from the --seed, checking the invariants every frame");
    app.add_flag("--invariants", opt.invariants,
                 "headless: check the game's invariants after every frame; the first broken one ends the run "
                 "with exit code 5");
    app.add_option("--repro", opt.repro, "where the monkey writes the shortest script that breaks an invariant "
                                         "(default cafe-monkey-SEED.txt in the data folder)");
    app.add_option("--commit-log", opt.commitLog,
                   "write a JSON line before and after each commit of the stored settings into this file "
                   "(what a killed run must have kept; exit code 3 when a write fails)");
    auto* headlessOpt = app.get_option("--headless");
    app.add_flag("--offscreen", opt.offscreen, "render without a display (SDL's offscreen driver)")->excludes(headlessOpt);
    app.add_option("--screenshot", opt.screenshot, "write a PNG of the last frame here (window or offscreen; "
                                                   "exit code 3 when it cannot be written)");
    app.add_option("--size", opt.size, "window size WxH in pixels (default 540x960; headless: the screen's, default 1080x1920)");
    app.add_flag("--fullscreen", opt.fullscreen, "start in fullscreen (F11 toggles)");
    app.add_option("--lang", opt.lang, "the system language the game sees: ru or en (default: from the locale)")
        ->check(CLI::IsMember({"ru", "en"}));
    app.add_flag("--until-play", opt.untilPlay,
                 "end the run once the first frame of play (after the loading screen) is presented; "
                 "needs a window (startup measurements)")
        ->excludes(headlessOpt);
    app.add_option("--safe-area", opt.safeArea,
                   "simulate a display cut-out: the safe area x,y,w,h in whole pixels of the window, origin at "
                   "the bottom left (headless: of the screen, 1080x1920 unless --size says)");
    app.add_option("--os-description", opt.osDescription,
                   "the operating-system text the game sees, e.g. \"Android OS 8.1.0 / API-27 (OPM1)\"");
    app.add_flag("--fps", opt.fps, "show the frame-time overlay from the start (F3 toggles it)");
    app.add_option("--ads", opt.ads, "the advert provider: google, max or none (default: the scene's choice)")
        ->check(CLI::IsMember({"google", "max", "none"}));
    app.add_option("--ad-fill", opt.adFillText, "share of advert loads the simulated network fills, 0 to 1 (default 0.9)");
    app.add_option("--ad-latency", opt.adLatencyText,
                   "seconds the simulated network takes to answer a load, 0 to 60 (default 1)");
    app.add_option("--ad-viewer", opt.adViewer,
                   "who watches the adverts: watch (to the end), close (early) or person (closes them by hand) "
                   "(default: watch headless, person in the window)")
        ->check(CLI::IsMember({"watch", "close", "person"}));
    app.add_option("--ad-pacing", opt.adPacing,
                   "off: interstitials only wait for their cool-down (default on: also a cap per session and none "
                   "in the first day after the first start or a session's first minute)")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_option("--consent", opt.consent,
                   "the player's answer about personalised adverts, stored when none is: personalised or "
                   "non-personalised (default ask: the consent window at a first start)")
        ->check(CLI::IsMember({"ask", "personalised", "non-personalised"}));
    app.add_option("--ad-faults", opt.adFaultsText,
                   "how unreliably the simulated network's advert events arrive, e.g. "
                   "drop=0.1,dup=0.1,reorder=0.2,delay=0.5,max-delay=2,thread (chances 0 to 1; default none)");
    app.add_flag("--no-open", opt.noOpen,
                 "never start the desktop's opener for links and folders, in the window too (headless and "
                 "offscreen runs never do): they are only traced");
    app.add_option("--symbolize", opt.symbolize,
                   "print a fatal crash report of this build (crash-reports/fatal-*.txt) with its frames as "
                   "functions, files and lines, and exit (2 when it cannot)");
    app.add_option("--tuning", opt.tuning,
                   "a JSON file of tunable values (prices, rewards, the tutorial's thresholds, the gift timers, the "
                   "adverts' cool-down and pacing, the target drinks) over the built-in ones; --print-tuning "
                   "writes those in the same form");
    bool printTuning = false;
    app.add_flag("--print-tuning", printTuning, "print the built-in tunable values as a tuning file, and exit");
    app.add_flag_callback("--version", [] {
        std::printf("cafe %s (commit %s, build id %s)\n", CAFE_VERSION, CAFE_COMMIT, engine::CrashReports::BuildId().c_str());
        throw CLI::Success();
    }, "print the version, commit and build id, and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        // CLI11's message can hold what was typed: kept short and printable.
        (void)std::fprintf(stderr, "cafe: %s\n", cafe::Printable(e.what(), 100).c_str());
        return 2;
    }
    if (printTuning) {
        const std::string text = MainSceneData::BalanceText(MainSceneData::BuiltInBalance());
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
            (void)std::fprintf(stderr, "cafe: --print-tuning: the values could not be written to the standard output: %s\n",
                               engine::ErrnoText(errno ? errno : EIO).c_str());
            return 3;
        }
        return 0;
    }
    if (std::string error = ReadNumbers(app, opt); !error.empty()) {
        (void)std::fprintf(stderr, "cafe: %s\n", error.c_str());
        return 2;
    }

    if (app.count("--symbolize") > 0) return Symbolize(opt.symbolize);

    if (!opt.tuning.empty()) {
        MainSceneData::Balance balance = MainSceneData::BuiltInBalance();
        if (std::string why = cafe::LoadTuningFile(opt.tuning, balance); !why.empty()) {
            (void)std::fprintf(stderr, "cafe: --tuning: %s\n", cafe::Printable(why, 200).c_str());
            return 2;
        }
        MainSceneData::SetBalance(balance);
    }

    if ((opt.monkey > 0 || opt.invariants) && !opt.headless) {
        (void)std::fprintf(stderr, "cafe: --monkey and --invariants need --headless\n");
        return 2;
    }
    if (opt.monkey > 0 && opt.autoplay > 0) {
        (void)std::fprintf(stderr, "cafe: --monkey and --autoplay cannot be combined\n");
        return 2;
    }
    cafe::RunOptions run;
    run.dt = opt.dt;
    run.seed = opt.seed;
    run.monkeyEvents = opt.monkey;
    run.checkInvariants = opt.invariants || opt.monkey > 0;
    if (opt.frames >= 0) run.frames = opt.frames;
    if (opt.seconds >= 0) run.seconds = opt.seconds;
    run.recordPath = opt.record;
    run.autoplayLevels = opt.autoplay;
    run.botSkill = opt.botSkill;
    if (!opt.input.empty()) {
        cafe::ScriptParseResult script = cafe::LoadInputScript(opt.input);
        if (!script.ok()) {
            (void)std::fprintf(stderr, "cafe: %s\n", script.error.c_str());
            return 2;
        }
        run.script = std::move(script.actions);
    }
    frontend::WindowOptions window;
    if (!opt.size.empty() && !frontend::ParseSize(opt.size, window.width, window.height)) {
        (void)std::fprintf(stderr, "cafe: --size takes WxH, e.g. 540x960 (got %s)\n", cafe::Quote(opt.size).c_str());
        return 2;
    }
    if (opt.headless && (!opt.screenshot.empty() || opt.fullscreen)) {
        (void)std::fprintf(stderr, "cafe: --screenshot and --fullscreen need a window; drop --headless or use --offscreen\n");
        return 2;
    }
    // Headless, the screen is 1080x1920 unless --size gives another.
    const int headlessWidth = opt.size.empty() ? 1080 : window.width;
    const int headlessHeight = opt.size.empty() ? 1920 : window.height;
    engine::SafeArea safeArea;
    const int safeWidth = opt.headless ? headlessWidth : window.width;
    const int safeHeight = opt.headless ? headlessHeight : window.height;
    if (app.count("--safe-area") > 0) {
        const char* why = nullptr;
        switch (Brelk::Notch::ParseSafeArea(opt.safeArea, safeWidth, safeHeight, safeArea)) {
            case Brelk::Notch::SafeAreaRead::Ok: break;
            case Brelk::Notch::SafeAreaRead::NotFourNumbers: why = "takes x,y,w,h: four whole numbers of pixels"; break;
            case Brelk::Notch::SafeAreaRead::Empty: why = "needs a width and a height of at least 1 pixel"; break;
            case Brelk::Notch::SafeAreaRead::OutsideScreen: why = "must lie inside the screen"; break;
        }
        if (why) {
            (void)std::fprintf(stderr, "cafe: --safe-area %s (%dx%d; got %s)\n", why, safeWidth, safeHeight,
                               cafe::Quote(opt.safeArea).c_str());
            return 2;
        }
    }
    if (app.count("--os-description") > 0) {
        bool printable = !opt.osDescription.empty() && opt.osDescription.size() <= 200;
        for (char c : opt.osDescription) printable = printable && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
        if (!printable) {
            (void)std::fprintf(stderr, "cafe: --os-description takes 1 to 200 characters without control characters (got %s)\n",
                               cafe::Quote(opt.osDescription).c_str());
            return 2;
        }
    }
    // Every output is checked before anything runs (and opened only then), and again when it is closed.
    if (std::string error = CheckOutputs(opt); !error.empty()) {
        (void)std::fprintf(stderr, "cafe: %s\n", error.c_str());
        return 2;
    }
    const std::string dataDir = opt.dataDir.empty() ? engine::DefaultDataDir() : opt.dataDir;
    // One session per data folder, checked before any output is opened: a second session would mix
    // its progress with the first's.
    const engine::DataDirLock folderLock = engine::DataDirLock::Acquire(dataDir);
    if (folderLock.heldElsewhere()) {
        (void)std::fprintf(stderr, "cafe: another cafe is playing on the data folder %s; it is left to that one\n",
                           cafe::Quote(dataDir, 96).c_str());
        return 4;
    }
    if (!opt.events.empty() && !engine::EventTrace::OpenFile(opt.events)) return 2;

    engine::Random::Seed(opt.seed);
    // The monkey keeps the stored settings the run begins with, to replay from them.
    fs::path work;
    if (opt.monkey > 0) {
        std::error_code ec;
        work = fs::temp_directory_path(ec) / fmt::format("cafe-monkey-{}-{}", static_cast<long>(::getpid()), opt.seed);
        if (!CopySettingsFiles(dataDir, work / "start")) return 2;
    }
    std::shared_ptr<engine::SettingsStore> store = engine::SqliteSettingsStore::Open(dataDir);
    std::shared_ptr<cafe::CommitLogStore> commitLog;
    if (!opt.commitLog.empty()) {
        std::string why;
        commitLog = cafe::CommitLogStore::Open(opt.commitLog, store, why);
        if (!commitLog) {
            (void)std::fprintf(stderr, "cafe: --commit-log: cannot write %s: %s\n", cafe::Quote(opt.commitLog, 48).c_str(), why.c_str());
            return 2;
        }
        store = commitLog;
    }
    engine::PlayerPrefs::Install(store);
    engine::Application::SetPersistentDataPath(dataDir);
    // A run without a window never starts the desktop's opener; --no-open keeps the window from it too.
    engine::Application::SetOpeningEnabled(!opt.headless && !opt.offscreen && !opt.noOpen);
    // Crash reports and analytics stay in the data folder.
    engine::CrashReports::SetBuildFacts(CAFE_VERSION, CAFE_COMMIT);
    engine::CrashReports::InstallFatalSignalHandler(dataDir);
    engine::CrashReports::AnnounceWaitingReports(dataDir);
    engine::CrashReports::PruneReports(dataDir);
    engine::AnalyticsSdk::Install(std::make_unique<engine::LocalAnalyticsSdk>(dataDir));
    engine::CrashReporter::Install(std::make_unique<engine::LocalCrashReporter>(dataDir));
    engine::Screen::SetSize(headlessWidth, headlessHeight);
    if (!opt.lang.empty()) engine::Device::SetSystemLanguage(opt.lang == "ru" ? "Russian" : "English");
    if (!opt.osDescription.empty()) engine::Device::SetOperatingSystem(opt.osDescription);

    int exitCode = 0;
    bool recordingWritten = true;
    bool outputFailed = false;  // an output that could not be written in full: exit code 3
    const bool simulateNotch = app.count("--safe-area") > 0;
    auto configure = [&](engine::Engine& _engine) {
        scenes::RegisterScenes(_engine);
        ApplyAdFlags(_engine, opt);
        if (simulateNotch) Brelk::Notch::SimulateSafeArea(_engine, safeArea, safeWidth, safeHeight);
        _engine.GetOrAddSystem<FrameTimeOverlay>().shown = opt.fps;
    };
    cafe::RunOutcome outcome;
    {
        engine::Engine engine;
        configure(engine);
        nlohmann::json summary;
        if (opt.headless) {
            engine.LoadScene(scenes::kStartScene);
            summary = cafe::RunHeadless(engine, run, outcome);
            recordingWritten = outcome.recordingWritten;
            if (opt.monkey > 0) summary["monkeyEvents"] = outcome.monkeyEvents;
            engine.Quit();
        } else {
            if (opt.untilPlay) {
                auto& until = engine.GetOrAddSystem<UntilPlay>();
                until.engine = &engine;
                until.window = &window;
            }
            window.offscreen = opt.offscreen;
            window.fullscreen = opt.fullscreen;
            window.screenshotPath = opt.screenshot;
            if (opt.offscreen) window.fixedDt = opt.dt;
            if (run.frames) window.frames = *run.frames;
            else if (run.seconds && opt.offscreen) window.frames = cafe::ToFrameCount(std::ceil(*run.seconds / opt.dt - 1e-9));
            engine.LoadScene(scenes::kStartScene);
            if (opt.offscreen && window.frames < 0 && run.script.empty() && run.autoplayLevels <= 0)
                window.frames = 60;  // offscreen with nothing to end it: one second
            cafe::RunSession session(engine, run);
            // The script's end and the bot's last level end the run; the window's own frame count
            // and closing do too.
            const bool sessionEnds = !run.script.empty() || run.autoplayLevels > 0;
            bool stepping = false;  // the input of a turn has been fed and its step not yet seen
            const auto beforeStep = [&](long frame) {
                if (stepping) session.AfterFrame();
                stepping = false;
                if (sessionEnds && !run.frames && session.Finished(frame)) {
                    engine.Quit();
                    return;
                }
                session.BeforeFrame(frame);
                stepping = true;
            };
            // A script's focus line pauses the game as the window's focus does: its turns pass run time,
            // so the script's later lines (the focus coming back) and the run's limits still come.
            const auto whilePaused = [&](float seconds) {
                stepping = false;
                session.SkipFrame(seconds);
            };
            int rc = frontend::RunWindowed(engine, window, beforeStep, whilePaused);
            session.AfterFrame();
            recordingWritten = session.FinishRecording();
            if (rc == 1) return 1;  // no window: it has said how to run headless
            if (rc != 0) exitCode = rc;
            summary = session.Summary();
        }
        std::printf("%s\n", summary.dump().c_str());
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            (void)std::fprintf(stderr, "cafe: the summary could not be written to the standard output: %s\n",
                               engine::ErrnoText(errno ? errno : EIO).c_str());
            outputFailed = true;
        }
        if (!recordingWritten) outputFailed = true;
        if (opt.autoplay > 0 && summary.value("levelsWon", 0) < opt.autoplay) exitCode = 1;
    }
    // The last commit ran at quit: what it could not write is lost.
    if (engine::PlayerPrefs::Store().HasUnsavedWrites()) {
        (void)std::fprintf(stderr, "cafe: progress could not be saved: %s\n", engine::PlayerPrefs::Store().saveProblem().c_str());
        if (exitCode == 0 || exitCode == 1) exitCode = 4;
    }
    if (!engine::EventTrace::Close()) outputFailed = true;
    if (outcome.failure) {
        // The replays play on stores of their own; the run's store is given back afterwards.
        ReportFailure(opt, dataDir, outcome, work / "start", configure);
        engine::PlayerPrefs::Install(store);
        if (exitCode == 0 || exitCode == 1) exitCode = 5;
    }
    if (!work.empty()) {
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    if (commitLog && !commitLog->ok()) {
        (void)std::fprintf(stderr, "cafe: --commit-log: a write to %s failed: %s\n", cafe::Quote(opt.commitLog, 48).c_str(),
                           engine::ErrnoText(commitLog->error()).c_str());
        outputFailed = true;
    }
    if (outputFailed && (exitCode == 0 || exitCode == 1)) exitCode = 3;
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe or socket on an output is a failed write (EPIPE), reported as every other one
    // (exit code 3 with one line), never a silent end.
    (void)::signal(SIGPIPE, SIG_IGN);
    // What the run does not handle itself (no memory left, a library's error): one line and exit code 6.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        (void)std::fprintf(stderr, "cafe: unexpected error: %.200s\n", e.what());
    } catch (...) {
        (void)std::fprintf(stderr, "cafe: unexpected error\n");
    }
    return 6;
}
