// Everything the window draws with: GPU caches, programs, the scene and the interface passes.
#pragma once

#include "AdOverlay.h"
#include "GpuCache.h"
#include "ParticleRenderer.h"
#include "ProgramCache.h"
#include "SceneRenderer.h"
#include "SceneTarget.h"
#include "ShaderLibrary.h"
#include "UiRenderer.h"

#include <algorithm>
#include <cmath>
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
    // The scene, its particles and the interface over them. Below a `sceneFraction` of 1 the scene
    // and its particles are drawn at that fraction of the picture's width and height in a frame
    // buffer of their own and stretched over the picture; the interface keeps the picture's pixels.
    void DrawGame(engine::Engine& engine, int x, int y, int w, int h, float sceneFraction = 1.0f) {
        const int sw = std::clamp(static_cast<int>(std::lround(static_cast<float>(w) * sceneFraction)), 1, w);
        const int sh = std::clamp(static_cast<int>(std::lround(static_cast<float>(h) * sceneFraction)), 1, h);
        if ((sw < w || sh < h) && sceneTarget.Bind(sw, sh)) {
            scene.Draw(engine, 0, 0, sw, sh, sceneTarget.framebuffer());
            particles.Draw(engine, 0, 0, sw, sh);
            sceneTarget.StretchOnto(x, y, w, h);
        } else {
            scene.Draw(engine, x, y, w, h);
            particles.Draw(engine, x, y, w, h);
        }
        ui.Draw(engine, x, y, w, h);
    }
    void DrawAdverts(engine::Engine& engine, int x, int y, int w, int h) {
        ads.Draw(engine, x, y, w, h);
        cache.Sweep();
        programs.Save();  // only writes after a frame that built a program the file did not hold
    }

    GpuCache cache;
    ProgramCache programs;
    ShaderLibrary shaders;
    SceneRenderer scene;
    SceneTarget sceneTarget;
    ParticleRenderer particles;
    UiRenderer ui;
    AdOverlay ads;
};

}  // namespace frontend
