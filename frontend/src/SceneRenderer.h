// Draws the engine's 3D scene: every camera, its mesh renderers with their materials, the lights
// and the main light's shadow.
#pragma once

#include "GpuCache.h"
#include "ShaderLibrary.h"

#include "engine/core/Engine.h"

#include <cstdint>
#include <vector>

namespace frontend {

// One material slot of a renderer, as the scene pass sees it.
struct SlotInfo {
    bool transparent = false;  // drawn in the blended pass (back to front, no depth writes)
    int queue = 0;             // the material's render queue
    bool coversFully = false;  // a blended slot whose every fragment has alpha 1 (it hides what is under it)
};

// Which slots of one renderer change the picture. Every slot draws the whole mesh, so a slot is
// left out when a later slot draws the same fragments over it, after it, replacing them: a later
// opaque slot in the same or a later queue hides an opaque one (same depth, and the depth test
// passes on equal), and a later blended slot that covers fully hides a blended one. Anything else
// shows through or writes depth the others rely on, and is drawn.
std::vector<bool> VisibleSlots(const std::vector<SlotInfo>& slots);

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

    //
    // The shadow map is drawn again only when what it shows changed: a caster's mesh, its world
    // matrix, the set of casters, or the light (its direction and the map's fit around the casters).
    // Opaque draws go nearest first within their queue, so that the depth test spares the shading
    // of what is hidden; state, textures and the uniforms that are the same for a whole camera pass
    // are set when they change only.
    // `target` is the frame buffer drawn into (bound again after the shadow map's pass).
    void Draw(engine::Engine& engine, int x, int y, int w, int h, GLuint target = 0);

    // Software GL pays for every texel of the depth pass; 512 with filtered taps still looks soft.
    static constexpr int kShadowSize = 512;

    // Depth passes into the shadow map so far.
    std::uint64_t shadowPasses() const { return shadowPasses_; }
    // Draw calls of the last frame (shadow map included).
    int drawCalls() const { return drawCalls_; }

private:
    bool EnsureShadowMap();

    // What the shadow map was drawn from: the light's matrix, then each caster's mesh upload and
    // world matrix.
    struct ShadowKey {
        std::uint64_t serial;
        engine::Mat4 model;
        bool operator==(const ShadowKey&) const = default;
    };

    ShaderLibrary& shaders_;
    GpuCache& cache_;
    GLuint shadowFbo_ = 0;
    GLuint shadowTex_ = 0;
    bool shadowFailed_ = false;
    bool drewOnce_ = false;
    bool shadowValid_ = false;
    engine::Mat4 shadowLightViewProj_{1.0f};
    std::vector<ShadowKey> shadowKeys_, keysNow_;
    std::uint64_t shadowPasses_ = 0;
    int drawCalls_ = 0;
};

}  // namespace frontend
