// The reference scene the café's frame is measured against: 50 lit, rotating cubes and 200
// alpha-blended 64 x 64 textured quads, drawn the plain way (one program per pass, one draw call per
// object, uniforms set per object). Owns its GL objects; needs a current OpenGL ES 3 context.
#pragma once

#include <GLES3/gl3.h>

namespace bench {

class ReferenceScene {
public:
    ReferenceScene();
    ~ReferenceScene();
    ReferenceScene(const ReferenceScene&) = delete;
    ReferenceScene& operator=(const ReferenceScene&) = delete;

    // Draws the scene at `seconds` into the current framebuffer's w x h viewport, and leaves the GL
    // state as a fresh context has it (no program, no vertex array, blending and depth test off).
    void Draw(int w, int h, float seconds);

    static constexpr int kCubes = 50;
    static constexpr int kQuads = 200;
    static constexpr int kQuadPixels = 64;

private:
    GLuint litProgram_ = 0, quadProgram_ = 0;
    GLuint cubeVao_ = 0, cubeVbo_ = 0, quadVao_ = 0, quadVbo_ = 0, texture_ = 0;
    GLint litModel_ = -1, litViewProj_ = -1, litColor_ = -1, litLight_ = -1;
    GLint quadRect_ = -1, quadColor_ = -1;
};

}  // namespace bench
