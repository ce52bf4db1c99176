// Everything the window draws with: GPU caches, programs, the scene and the interface passes.
#pragma once

#include "AdOverlay.h"
#include "GpuCache.h"
#include "ParticleRenderer.h"
#include "ProgramCache.h"
#include "SceneRenderer.h"
#include "ShaderLibrary.h"
#include "UiRenderer.h"

#include <cstdint>
#include <string>

namespace frontend {

// Renderer: owns the GL resources of one context, created and destroyed while it is current.
class Renderer {
public:
    // programCachePath: the file linked programs are kept in between runs; empty keeps none.
    explicit Renderer(std::string programCachePath = {})
        : programs(std::move(programCachePath)), shaders(programs), scene(shaders, cache), particles(programs), ui(cache, programs), ads(programs, ui.text()) {}

    // The picture: the game's own (DrawGame), then the adverts on the screen over everything
    // (DrawAdverts). A screen capture is read between the two: the adverts stand for the platform's
    // views over the game, which are never part of the game's own picture.
    void Draw(engine::Engine& engine, int x, int y, int w, int h) {
        DrawGame(engine, x, y, w, h);
        DrawAdverts(engine, x, y, w, h);
    }
    // The scene, its particles and the interface over them; when an opaque image of the interface
    // covers the whole picture (the curtain play opens under), only what is drawn from it on.
    void DrawGame(engine::Engine& engine, int x, int y, int w, int h) {
        ui.Prepare(engine, w, h);
        if (ui.CoversPicture()) {
            ++coveredFrames_;
            glViewport(x, y, w, h);
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, y, w, h);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        } else {
            scene.Draw(engine, x, y, w, h);
            particles.Draw(engine, x, y, w, h);
        }
        ui.Submit(x, y, w, h);
    }
    // The frames the interface covered whole, drawn without the scene under it.
    std::uint64_t coveredFrames() const { return coveredFrames_; }
    void DrawAdverts(engine::Engine& engine, int x, int y, int w, int h) {
        ads.Draw(engine, x, y, w, h);
        cache.Sweep();
        programs.Save();  // only writes after a frame that built a program the file did not hold
    }

    GpuCache cache;
    ProgramCache programs;
    ShaderLibrary shaders;
    SceneRenderer scene;
    ParticleRenderer particles;
    UiRenderer ui;
    AdOverlay ads;

private:
    std::uint64_t coveredFrames_ = 0;
};

}  // namespace frontend
