// The cafe executable: parses the flags, opens the stored settings, runs the game.
#include "engine/core/Engine.h"
#include "engine/core/EventTrace.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/DataDir.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/SqliteSettingsStore.h"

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
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    CLI::App app{"cafe: a coffee-machine game"};
    app.add_flag("--headless", opt.headless, "run without a window or an audio device");
    app.add_option("--dt", opt.dt, "frame time in seconds for headless runs (default 1/60)")
        ->check(CLI::Range(0.0001f, 1.0f));
    app.add_option("--frames", opt.frames, "number of frames to run headless")->check(CLI::NonNegativeNumber);
    app.add_option("--seconds", opt.seconds, "simulated seconds to run headless")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", opt.seed, "seed of the random source");
    app.add_option("--data-dir", opt.dataDir, "folder of the stored settings (default: the user's data folder)");
    app.add_option("--events", opt.events, "write the event trace as JSON lines into this file");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    if (!opt.events.empty() && !engine::EventTrace::OpenFile(opt.events)) return 2;
    engine::Random::Seed(opt.seed);
    const std::string dataDir = opt.dataDir.empty() ? engine::DefaultDataDir() : opt.dataDir;
    engine::PlayerPrefs::Install(engine::SqliteSettingsStore::Open(dataDir));

    engine::Engine engine;
    if (!opt.headless) std::puts("cafe: the window is not built yet; running headless (see --help)");

    long frames = opt.frames >= 0 ? opt.frames
                  : opt.seconds >= 0 ? static_cast<long>(std::ceil(opt.seconds / opt.dt - 1e-9))
                                     : 60;
    for (long i = 0; i < frames && !engine.quitRequested(); ++i) engine.Step(opt.dt);
    engine.Quit();

    nlohmann::json summary = {{"frames", engine.time().frameCount}};
    std::printf("%s\n", summary.dump().c_str());
    engine::EventTrace::Close();
    return 0;
}
