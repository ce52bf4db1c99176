// The cafe executable: parses the flags, opens the stored settings, loads the start scene and runs
// the game headless (a window comes with the frontend).
#include "app/runner/InputScript.h"
#include "app/runner/Runner.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/storage/DataDir.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"
#include "frontend/Window.h"
#include "scene/Scenes.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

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
};

// Ends a windowed run once the frame in which "Main" replaced the start scene has been presented:
// the window's frame count is set to that frame at its end.
class UntilPlay : public engine::EngineSystem {
public:
    engine::Engine* engine = nullptr;
    frontend::WindowOptions* window = nullptr;
    void Tick(engine::FramePhase _phase, const engine::Time& _time) override {
        if (_phase != engine::FramePhase::EndOfFrame || !engine || !window || done) return;
        if (engine->activeScene().name() != scenes::kMainScene) return;
        done = true;
        const long frame = static_cast<long>(_time.frameCount);
        if (window->frames < 0 || frame < window->frames) window->frames = frame;
    }

private:
    bool done = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    CLI::App app{"cafe: a coffee-machine game"};
    app.add_flag("--headless", opt.headless, "run without a window or an audio device");
    app.add_option("--dt", opt.dt, "frame time in seconds of a headless run (default 1/60)")
        ->check(CLI::Range(0.0001f, 1.0f));
    auto* framesOpt =
        app.add_option("--frames", opt.frames, "number of frames to run")->check(CLI::NonNegativeNumber);
    app.add_option("--seconds", opt.seconds, "simulated seconds to run")->check(CLI::NonNegativeNumber)->excludes(framesOpt);
    app.add_option("--seed", opt.seed, "seed of the random source (default 1)");
    app.add_option("--data-dir", opt.dataDir, "folder of the stored settings (default: the user's data folder)");
    app.add_option("--events", opt.events, "write the event trace as JSON lines into this file");
    app.add_option("--input", opt.input, "play an input script (one action a line: <seconds> down|up|click|key-down|key-up <name>)");
    app.add_option("--record", opt.record, "write the run's input into this file, in the input-script format");
    app.add_option("--autoplay", opt.autoplay, "let the built-in bot play this many levels")->check(CLI::Range(1, 100000));
    app.add_option("--bot-skill", opt.botSkill, "the bot's timing accuracy, 0 to 1 (default 1)")->check(CLI::Range(0.0f, 1.0f));
    auto* headlessOpt = app.get_option("--headless");
    app.add_flag("--offscreen", opt.offscreen, "render without a display (SDL's offscreen driver)")->excludes(headlessOpt);
    app.add_option("--screenshot", opt.screenshot, "write a PNG of the last frame here (window or offscreen)");
    app.add_option("--size", opt.size, "window size WxH in pixels (default 540x960)");
    app.add_flag("--fullscreen", opt.fullscreen, "start in fullscreen (F11 toggles)");
    app.add_option("--lang", opt.lang, "the system language the game sees: ru or en (default: from the locale)")
        ->check(CLI::IsMember({"ru", "en"}));
    app.add_flag("--until-play", opt.untilPlay,
                 "end the run once the first frame of play (after the loading screen) is presented; "
                 "needs a window (startup measurements)")
        ->excludes(headlessOpt);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    cafe::RunOptions run;
    run.dt = opt.dt;
    if (opt.frames >= 0) run.frames = opt.frames;
    if (opt.seconds >= 0) run.seconds = opt.seconds;
    run.recordPath = opt.record;
    run.autoplayLevels = opt.autoplay;
    run.botSkill = opt.botSkill;
    if (!opt.input.empty()) {
        cafe::ScriptParseResult script = cafe::LoadInputScript(opt.input);
        if (!script.ok()) {
            std::fprintf(stderr, "cafe: %s\n", script.error.c_str());
            return 2;
        }
        run.script = std::move(script.actions);
    }
    frontend::WindowOptions window;
    if (!opt.size.empty() && !frontend::ParseSize(opt.size, window.width, window.height)) {
        std::fprintf(stderr, "cafe: --size takes WxH, e.g. 540x960 (got \"%s\")\n", opt.size.c_str());
        return 2;
    }
    if (opt.headless && (!opt.screenshot.empty() || !opt.size.empty() || opt.fullscreen)) {
        std::fprintf(stderr, "cafe: --screenshot, --size and --fullscreen need a window; drop --headless or use --offscreen\n");
        return 2;
    }
    if (!opt.events.empty() && !engine::EventTrace::OpenFile(opt.events)) return 2;

    engine::Random::Seed(opt.seed);
    const std::string dataDir = opt.dataDir.empty() ? engine::DefaultDataDir() : opt.dataDir;
    engine::PlayerPrefs::Install(engine::SqliteSettingsStore::Open(dataDir));
    engine::Application::SetPersistentDataPath(dataDir);
    engine::Screen::SetSize(1080, 1920);
    if (!opt.lang.empty()) engine::Device::SetSystemLanguage(opt.lang == "ru" ? "Russian" : "English");

    int exitCode = 0;
    {
        engine::Engine engine;
        scenes::RegisterScenes(engine);
        nlohmann::json summary;
        if (opt.headless) {
            engine.LoadScene(scenes::kStartScene);
            summary = cafe::RunHeadless(engine, run);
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
            else if (run.seconds && opt.offscreen) window.frames = static_cast<long>(std::ceil(*run.seconds / opt.dt - 1e-9));
            engine.LoadScene(scenes::kStartScene);
            if (opt.offscreen && window.frames < 0 && run.script.empty() && run.autoplayLevels <= 0)
                window.frames = 60;  // offscreen with nothing to end it: one second
            cafe::RunSession session(engine, run);
            // The script's end and the bot's last level end the run; the window's own frame count
            // and closing do too.
            const bool sessionEnds = !run.script.empty() || run.autoplayLevels > 0;
            int rc = frontend::RunWindowed(engine, window, [&](long frame) {
                if (frame > 0) session.AfterFrame();
                if (sessionEnds && !run.frames && session.Finished(frame)) {
                    engine.Quit();
                    return;
                }
                session.BeforeFrame(frame);
            });
            session.AfterFrame();
            if (rc == 1) return 1;  // no window: it has said how to run headless
            if (rc != 0) exitCode = rc;
            summary = session.Summary();
        }
        std::printf("%s\n", summary.dump().c_str());
        if (opt.autoplay > 0 && summary.value("levelsWon", 0) < opt.autoplay) exitCode = 1;
    }
    engine::EventTrace::Close();
    return exitCode;
}
