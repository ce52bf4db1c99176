// Everything the window draws with: GPU caches, programs, the scene and the interface passes.
#pragma once

#include "GpuCache.h"
#include "SceneRenderer.h"
#include "ShaderLibrary.h"
#include "UiRenderer.h"

namespace frontend {

// Renderer: owns the GL resources of one context, created and destroyed while it is current.
class Renderer {
public:
    Renderer() : scene(shaders, cache), ui(cache) {}

    // The picture: the scene, then the interface over it.
    void Draw(engine::Engine& engine, int x, int y, int w, int h) {
        scene.Draw(engine, x, y, w, h);
        ui.Draw(engine, x, y, w, h);
        cache.Sweep();
    }

    GpuCache cache;
    ShaderLibrary shaders;
    SceneRenderer scene;
    UiRenderer ui;
};

}  // namespace frontend
