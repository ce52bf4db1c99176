// The one-quad buffer the interface passes draw through (the interface and the adverts): four
// vertices of a position, texture coordinates and the position inside the quad, refilled for each
// quad, and the vertex shader that reads them.
#pragma once

#include "Gl.h"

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

    // Binds the vertex array and its buffer for the quads that follow.
    void Bind() const;
    // Refills the bound buffer with one quad.
    static void Upload(const UiQuadVertex (&_v)[4]);

private:
    GLuint vao_ = 0, vbo_ = 0;
};

}  // namespace frontend
