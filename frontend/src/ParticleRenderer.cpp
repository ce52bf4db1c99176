/*
 * Draws the playing particle systems as blended quads that face the camera. No particle lives on
 * between frames: SimulateParticles works each one out afresh from the system's clock, its
 * object's name and its play count. Draw gathers these once, then for each camera sorts them far
 * to near, expands them to vertices, uploads them and makes one draw call per system. The shader's
 * inputs, the attribute setup in the constructor and the vertices Draw pushes must agree in order
 * and size.
 */
#include "ParticleRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace frontend {

namespace {

// The corners run from -1 to 1 and are multiplied by half the size, so a particle's size is its
// full width in world units. The sign of the size only carries the burst flag, hence the abs.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aCentre;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSize;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
out float vOutline;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    vOutline = aSize < 0.0 ? 1.0 : 0.0;  // a burst's pieces (given with a negative size) get a rim
    vec3 w = aCentre + (uRight * aCorner.x + uUp * aCorner.y) * (abs(aSize) * 0.5);
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// A soft round dot with a lighter core; a burst's dots are crisper, with a darker rim of their own
// colour, so that light colours still read on a light wall.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
in float vOutline;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float edge = mix(0.55, 0.82, vOutline);
    float a = vColor.a * (1.0 - smoothstep(edge, 1.0, r));
    if (a <= 0.004) discard;
    vec3 c = mix(vColor.rgb, vec3(1.0), 0.25 * (1.0 - smoothstep(0.0, 0.45, r)));
    c = mix(c, vColor.rgb * 0.55, vOutline * smoothstep(0.55, 0.75, r));
    fragColor = vec4(c, a);
}
)";

// Deterministic noise: a float in [0, 1) from a seed and an index.
float Noise(std::uint64_t seed, std::uint64_t i) {
    // Using i + 1 keeps seed 0 with index 0 from mixing a plain zero. The top 24 bits are kept
    // because a float holds them exactly, so the largest result is (2^24 - 1) / 2^24 and 1 is
    // never reached.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * (i + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

// Depends only on the name's bytes and their order. The unsigned cast gives non-ASCII names the
// same hash whether char is signed or not.
std::uint64_t NameHash(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// How far a particle thrown at `velocity` has flown after `age` seconds: slowed by drag, pulled down.
engine::Vec3 Flight(const engine::Vec3& velocity, float age, float gravity) {
    // The integral of a speed that decays as exp(-2.5 t): after 0.4 s a particle has covered about
    // 0.25 s worth of its starting speed, and it never covers more than 0.4 s worth. The fall is
    // added undamped.
    constexpr float kDrag = 2.5f;
    const float travelled = (1.0f - std::exp(-kDrag * age)) / kDrag;
    return velocity * travelled - engine::Vec3(0, 0.5f * gravity * age * age, 0);
}

}  // namespace

// Appends to `out` without clearing it, so several systems can share one list. A system that is
// not playing, or whose object is scaled to zero, adds nothing.
void SimulateParticles(const engine::ParticleSystem& system, std::vector<Particle>& out) {
    if (!system.isPlaying()) return;
    const engine::Transform& t = system.gameObject().transform();
    const engine::Vec3 origin = t.position();
    const engine::Vec3 s3 = t.lossyScale();
    const float scale = std::max({std::abs(s3.x), std::abs(s3.y), std::abs(s3.z)});
    if (scale <= 0 || !std::isfinite(scale)) return;
    const float duration = std::isfinite(system.duration) && system.duration > 0 ? system.duration : 1.0f;
    const float time = system.time();
    // The play count makes each replay throw a different pattern, while the frames of one play
    // share a seed and so stay continuous. Two objects with the same name and play count get the
    // same pattern.
    const std::uint64_t seed = NameHash(system.gameObject().Name()) ^ (system.playCount() * 0xD1B54A32D192ED03ull);
    const engine::Color base = system.startColor;
    const bool burst = !system.loop;
    const int count = burst ? kBurstCount : kStreamCount;
    const float period = std::min(duration, 0.7f);  // a looping particle's longest life

    for (int i = 0; i < count; ++i) {
        float age = 0, life = 0;
        // Eight noise indices are set aside per particle; the offsets used below go up to 6, so
        // neighbours do not share numbers.
        std::uint64_t key = static_cast<std::uint64_t>(i) * 8;
        if (burst) {
            // With a duration of 2 s, pieces live between 1 and 2 s and start up to 0.12 s late;
            // until then their age is negative and they are skipped.
            life = duration * (0.5f + 0.5f * Noise(seed, key));
            age = time - 0.06f * duration * Noise(seed, key + 1);
        } else {
            // Births are spread evenly over the period. The added 1000 periods keep `since`
            // positive at the start, so the stream begins already full and the cycle can be cast
            // to unsigned: with period 0.7, time 0 and phase 0.35, since is 699.65, the cycle 999
            // and the age 0.35.
            const float phase = period * static_cast<float>(i) / static_cast<float>(count);
            const float since = time - phase + period * 1000.0f;
            const float cycle = std::floor(since / period);
            age = since - cycle * period;
            // Each rebirth moves to other noise indices, so a slot does not repeat the same flight
            // every period.
            key += static_cast<std::uint64_t>(cycle) * 977;
            life = period * (0.6f + 0.4f * Noise(seed, key));
        }
        if (age < 0 || age > life) continue;
        const float k = age / life;

        // Thrown up and out: a wide fountain for a burst, a narrower splash for a stream.
        const float around = 6.2831853f * Noise(seed, key + 2);
        // The upward part of a unit direction, with `side` as the rest: up 0.6 leaves 0.8
        // sideways. The max guards the square root against a rounding error when up is close to 1.
        const float up = burst ? 0.35f + 0.65f * Noise(seed, key + 3) : 0.6f + 0.4f * Noise(seed, key + 3);
        const float side = std::sqrt(std::max(0.0f, 1.0f - up * up));
        const float speed = scale * (burst ? 4.5f + 3.5f * Noise(seed, key + 4) : 0.5f + 0.5f * Noise(seed, key + 4));
        const engine::Vec3 velocity = engine::Vec3(std::cos(around) * side, up, std::sin(around) * side) * speed;
        Particle p;
        p.position = origin + Flight(velocity, age, 2.2f * scale);
        // Full size is reached at an eighth of the life and shrinks from 70% on: at k = 0.85 it is
        // half. The floor of 0.15 below keeps the size above zero, which Draw needs to mark bursts
        // by negating it.
        const float grown = std::min(1.0f, k * 8.0f);
        const float shrink = k < 0.7f ? 1.0f : 1.0f - (k - 0.7f) / 0.3f;
        // A burst's pieces are big enough to read at a phone's size from across the room.
        p.size = scale * (burst ? 0.36f + 0.3f * Noise(seed, key + 5) : 0.035f + 0.03f * Noise(seed, key + 5)) *
                 std::max(0.15f, grown * shrink);
        // Most in the effect's own colour, so that a burst reads in it; every third one lighter, or in
        // the burst's accent colour when it has one.
        const bool accent = burst && i % 3 == 0 && system.accentColor.a > 0;
        const engine::Color own = accent ? system.accentColor : base;
        const float light = accent ? 0.0f : i % 3 == 0 ? (burst ? 0.35f : 0.6f) : 0.15f * Noise(seed, key + 6);
        // `light` moves each channel towards white: 0.2 with light 0.35 becomes 0.48. The alpha
        // comes from the start colour even for accent pieces and fades over the last quarter of
        // the life, to 0.4 of itself at k = 0.9.
        p.color = engine::Color(own.r + (1 - own.r) * light, own.g + (1 - own.g) * light, own.b + (1 - own.b) * light,
                                base.a * std::min(1.0f, (1.0f - k) * 4.0f));
        out.push_back(p);
    }
}

// The buffers are made even when the program fails to build; Draw then returns at once.
ParticleRenderer::ParticleRenderer(ProgramCache& programs) {
    program_ = programs.Build("particles", kVertex, kFragment);
    if (program_) {
        uViewProj_ = glGetUniformLocation(program_, "uViewProj");
        uRight_ = glGetUniformLocation(program_, "uRight");
        uUp_ = glGetUniformLocation(program_, "uUp");
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vert));
    // Turns a count of floats into a byte offset. A vertex is ten floats: position at 0, corner at
    // 3, colour at 5, size at 9.
    auto at = [](std::size_t floats) { return reinterpret_cast<void*>(sizeof(float) * floats); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(5));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, at(9));
    glBindVertexArray(0);
    CheckGl("particles setup");
}

ParticleRenderer::~ParticleRenderer() {
    if (program_) glDeleteProgram(program_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

// Returns before touching any GL state when there is nothing to draw, with the draw call count
// already reset to 0.
void ParticleRenderer::Draw(engine::Engine& engine, int x, int y, int w, int h) {
    drawCalls_ = 0;
    if (!program_) return;
    std::vector<engine::ParticleSystem*> systems;
    for (engine::ParticleSystem* s : engine.FindAllActive<engine::ParticleSystem>())
        if (s->enabled() && s->isPlaying()) systems.push_back(s);
    if (systems.empty()) return;
    std::vector<engine::Camera*> cameras = engine::Camera::allCameras();
    // Cameras of greater depth draw later, over the others; equal ones keep their order.
    std::stable_sort(cameras.begin(), cameras.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
    if (cameras.empty()) return;

    // Each system's particles, once for every camera.
    struct Span {
        // A range in particles_, held as indices because the vector may move its storage while
        // later systems append.
        std::size_t first = 0, count = 0;
        engine::Vec3 centre{0};
        bool burst = false;
    };
    std::vector<Span> spans;
    particles_.clear();
    for (engine::ParticleSystem* s : systems) {
        Span span;
        span.first = particles_.size();
        SimulateParticles(*s, particles_);
        span.count = particles_.size() - span.first;
        span.centre = s->gameObject().transform().position();
        span.burst = !s->loop;
        if (span.count) spans.push_back(span);
    }
    if (spans.empty()) return;

    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Particles are tested against the depth already in the buffer but write none, so they do not
    // cut holes in one another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: 0.5 over an opaque 1 stays 1,
    // where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    // The vertex array does not record this binding, and the uploads below go to whatever buffer
    // is bound here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);

    static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (engine::Camera* cam : cameras) {
        const engine::Mat4 view = cam->ViewMatrix();
        const engine::Mat4 viewProj = cam->ProjectionMatrix() * view;
        // The view's rows are the camera's right and up in the world.
        const engine::Vec3 right = glm::normalize(engine::Vec3(view[0][0], view[1][0], view[2][0]));
        const engine::Vec3 up = glm::normalize(engine::Vec3(view[0][1], view[1][1], view[2][1]));
        // Clip-space w, which under a perspective projection grows with the distance ahead of the
        // camera. Sorting by it in descending order puts far particles first, as blending needs.
        auto depth = [&](const engine::Vec3& p) { return (viewProj * engine::Vec4(p, 1.0f)).w; };
        std::stable_sort(spans.begin(), spans.end(), [&](const Span& a, const Span& b) { return depth(a.centre) > depth(b.centre); });

        verts_.clear();
        for (const Span& span : spans) {
            auto first = particles_.begin() + static_cast<std::ptrdiff_t>(span.first);
            // Sorts in place within the system's own range, so the spans stay valid for the next
            // camera, which sorts again for its own view.
            std::stable_sort(first, first + static_cast<std::ptrdiff_t>(span.count),
                             [&](const Particle& a, const Particle& b) { return depth(a.position) > depth(b.position); });
            for (std::size_t i = span.first; i < span.first + span.count; ++i) {
                const Particle& p = particles_[i];
                for (const auto& c : kCorners)
                    verts_.push_back({p.position.x, p.position.y, p.position.z, c[0], c[1], p.color.r, p.color.g, p.color.b,
                                      p.color.a, span.burst ? -p.size : p.size});
            }
        }
        // Capacity counts vertices and at least doubles when it grows: 700 vertices against a
        // capacity of 600 allocate 1200. This call only reserves storage; the data follows in
        // glBufferSubData.
        if (verts_.size() > capacity_) {
            capacity_ = std::max(verts_.size(), capacity_ * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vert)), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vert)), verts_.data());
        glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(uRight_, 1, glm::value_ptr(right));
        glUniform3fv(uUp_, 1, glm::value_ptr(up));
        // Spans are drawn in the order their vertices were appended, six per particle, so a
        // running sum finds each start: spans of 10 and 4 particles begin at vertices 0 and 60.
        GLint offset = 0;
        for (const Span& span : spans) {
            const auto n = static_cast<GLsizei>(span.count * 6);
            glDrawArrays(GL_TRIANGLES, offset, n);
            offset += n;
            ++drawCalls_;
        }
    }
    // Depth writes must be on again for later passes, since clearing the depth buffer obeys the
    // mask too.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    CheckGlInFrame("particles");
}

}  // namespace frontend
