// A frame buffer of its own for the 3D scene, so that the scene can be drawn at fewer pixels than
// the picture and stretched over it, while the interface is drawn over it at the picture's own size.
#pragma once

#include "Gl.h"

namespace frontend {

// SceneTarget: owns a colour and a depth buffer of one size and the frame buffer that joins them.
// Created and destroyed while its context is current.
class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Sizes the buffers to w x h pixels (made again only when the size changes) and binds the frame
    // buffer; false (nothing bound, logged once) when the GL cannot make it.
    bool Bind(int w, int h);
    // Stretches what was drawn (w x h) with linear filtering over x, y, w, h of the window's own frame
    // buffer, and leaves that bound.
    void StretchOnto(int x, int y, int w, int h) const;
    GLuint framebuffer() const { return fbo_; }

private:
    void Release();

    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0;
    bool failed_ = false;
};

}  // namespace frontend
