// Draws the engine's 3D scene: every camera, its mesh renderers with their materials, the lights
// and the main light's shadow.
#pragma once

#include "GpuCache.h"
#include "ShaderLibrary.h"

#include "engine/core/Engine.h"

namespace frontend {

// SceneRenderer: owns the shadow map; borrows the shader library and the GPU cache, which must
// outlive it. Needs a current GL context.
class SceneRenderer {
public:
    SceneRenderer(ShaderLibrary& shaders, GpuCache& cache);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the viewport (pixels of the current framebuffer). Clears it with the first
    // camera's background colour (the café's wall colour when there is no camera).
    // The first frame with a camera is drawn without the main light's shadow: the shadow map, its
    // program and its depth pass cost about as much as the rest of that frame on software GL, and
    // the first picture then shows sooner. Shadows start with the second frame.
    void Draw(engine::Engine& engine, int x, int y, int w, int h);

    // Software GL pays for every texel of the depth pass; 512 with filtered taps still looks soft.
    static constexpr int kShadowSize = 512;

private:
    bool EnsureShadowMap();

    ShaderLibrary& shaders_;
    GpuCache& cache_;
    GLuint shadowFbo_ = 0;
    GLuint shadowTex_ = 0;
    bool shadowFailed_ = false;
    bool drewOnce_ = false;
};

}  // namespace frontend
