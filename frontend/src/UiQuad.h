// The quad buffer the interface passes draw through (the interface and the adverts): four vertices
// a quad of a position, texture coordinates and the position inside the quad, and the vertex shader
// that reads them. A pass collects its quads, uploads them in one go, then draws them one by one:
// software GL finishes every pending draw before a buffer they read is written again, so a buffer
// refilled for each quad would wait for the whole picture so far at every quad.
#pragma once

#include "Gl.h"

#include <cstddef>
#include <vector>

namespace frontend {

struct UiQuadVertex {
    float x, y, u, v, lx, ly;
};

// Passes the texture coordinates on as vUv and the position inside the quad as vLocal.
inline constexpr const char* kUiQuadVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
uniform mat4 uProj;
out vec2 vUv;
out vec2 vLocal;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// UiQuadBuffer: owns its vertex array and buffer; needs a current GL context for its whole life.
class UiQuadBuffer {
public:
    UiQuadBuffer();
    ~UiQuadBuffer();
    UiQuadBuffer(const UiQuadBuffer&) = delete;
    UiQuadBuffer& operator=(const UiQuadBuffer&) = delete;

    // Forgets the quads collected so far (the storage is kept).
    void Clear() { verts_.clear(); }
    // Collects one quad; returns its index for Draw.
    int Add(const UiQuadVertex (&v)[4]);
    int size() const { return static_cast<int>(verts_.size() / 4); }
    // Uploads the collected quads and binds the vertex array for the draws that follow.
    void Upload();
    // Draws collected quad `index` (after Upload).
    static void Draw(int index);
    // Buffer uploads so far (one per Upload with quads in it).
    int uploads() const { return uploads_; }

private:
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<UiQuadVertex> verts_;
    std::size_t capacity_ = 0;  // vertices the GL buffer holds
    int uploads_ = 0;
};

}  // namespace frontend
