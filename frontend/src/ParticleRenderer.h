// Draws the engine's particle systems: each playing system's particles as soft camera-facing quads,
// blended over the picture after the scene's surfaces and hidden behind them by the depth buffer.
#pragma once

#include "Gl.h"
#include "ProgramCache.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/ParticleSystem.h"

#include <cstdint>
#include <vector>

namespace frontend {

// One particle as it shows in a frame: world position, diameter (world units) and colour.
struct Particle {
    engine::Vec3 position;
    float size = 0;
    engine::Color color;
};

// The particles `system` shows now, appended to `out`. The engine keeps only a system's play state,
// so the particles are a pure function of it: nothing unless it is playing; a one-shot system (not
// looping) throws one burst of kBurstCount particles at Play that are all gone by the end of its
// duration; a looping one keeps kStreamCount particles in flight, each thrown again when it dies.
// They fly up and out from the system's object and fall; the object's world scale scales their
// speed and size; their colours are its startColor, some of them lightened towards white (or, in a
// burst with an accentColor, every third one in that colour); a burst's dots have a darker rim. The same
// state always gives the same particles (the pattern depends on the run's number and the object's
// name).
void SimulateParticles(const engine::ParticleSystem& system, std::vector<Particle>& out);
inline constexpr int kBurstCount = 140;
inline constexpr int kStreamCount = 18;

// ParticleRenderer: owns its program, vertex array and buffer; borrows the program cache at
// construction only. Needs a current GL context for its whole life.
class ParticleRenderer {
public:
    explicit ParticleRenderer(ProgramCache& programs);
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    // Draws every active, enabled system for each camera into the viewport, over the picture the
    // scene left (its depth buffer is that of the last camera drawn). One draw call a system, the
    // systems far to near and each one's particles sorted far to near, so blending needs no other
    // order; depth is tested but not written.
    void Draw(engine::Engine& engine, int x, int y, int w, int h);
    // Draw calls of the last Draw (one a system with particles showing, per camera).
    int lastDrawCalls() const { return drawCalls_; }

private:
    struct Vert {
        float x, y, z;     // the particle's centre
        float cx, cy;      // the corner, -1..1
        float r, g, b, a;  // colour
        float size;        // diameter; negative for a burst's particles (drawn with a rim)
    };

    GLuint program_ = 0;
    GLint uViewProj_ = -1, uRight_ = -1, uUp_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0;  // vertices the buffer holds
    std::vector<Particle> particles_;
    std::vector<Vert> verts_;
    int drawCalls_ = 0;
};

}  // namespace frontend
