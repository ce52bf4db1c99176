// cafe_frontend_demo: the frontend's own test scene in a window (or offscreen, to a screenshot).
// Hold 1 (or the drink button) to pour coffee into the right-hand cup.
#include "DemoScene.h"
#include "frontend/Window.h"

#include "engine/input/Input.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

namespace {

// The demo; its value is the exit code. A line on stderr that cannot be written has nowhere else to go.
int Run(int argc, char** argv) {
    frontend::WindowOptions options;
    options.title = "Cafe frontend demo";
    std::string size;
    long pourFrom = -1, pourFrames = 0;
    CLI::App app{"cafe_frontend_demo: the frontend's test scene"};
    app.add_flag("--offscreen", options.offscreen, "render without a display");
    app.add_option("--screenshot", options.screenshotPath, "write a PNG of the last frame");
    app.add_option("--size", size, "window size WxH (default 540x960)");
    app.add_option("--frames", options.frames, "frames to run (default: until closed)");
    app.add_option("--pour-from", pourFrom, "hold key 1 from this frame on (scripted pour)");
    app.add_option("--pour-frames", pourFrames, "for this many frames");
    CLI11_PARSE(app, argc, argv);
    if (!size.empty() && !frontend::ParseSize(size, options.width, options.height)) {
        (void)std::fprintf(stderr, "cafe_frontend_demo: --size wants WxH, e.g. 540x960 (got '%s')\n", size.c_str());
        return 2;
    }

    engine::Engine engine;
    demo::BuildDemoScene(engine);
    return frontend::RunWindowed(engine, options, [&](long frame) {
        if (pourFrom < 0) return;
        if (frame == pourFrom) engine::Input::PressKey(engine::KeyCode::Alpha1);
        if (frame == pourFrom + pourFrames) engine::Input::ReleaseKey(engine::KeyCode::Alpha1);
    });
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        (void)std::fprintf(stderr, "cafe_frontend_demo: unexpected error: %.200s\n", e.what());
    } catch (...) {
        (void)std::fprintf(stderr, "cafe_frontend_demo: unexpected error\n");
    }
    return 1;
}
