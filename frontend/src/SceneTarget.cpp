/*
 * Keeps an off-screen colour and depth buffer for the scene and copies the result onto the window.
 * Bind comes first, then the drawing, then StretchOnto, which reads the size that Bind recorded. A
 * failed build sets failed_, and later Bind calls then return false at once.
 */
#include "SceneTarget.h"

#include "engine/core/Log.h"

namespace frontend {

SceneTarget::~SceneTarget() { Release(); }

void SceneTarget::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    // Zeroed names make a second Release harmless and send the next Bind down the building path.
    fbo_ = colour_ = depth_ = 0;
    w_ = h_ = 0;
}

bool SceneTarget::Bind(int w, int h) {
    if (failed_ || w < 1 || h < 1) return false;
    if (fbo_ && w == w_ && h == h_) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        return true;
    }
    Release();
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // Asked once per size (a resize is rare): the status waits for the GL like an error check.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        engine::Log::Warning("renderer: no frame buffer of {} x {} for the scene; it is drawn at the picture's size", w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Release();
        failed_ = true;
        return false;
    }
    w_ = w;
    h_ = h;
    CheckGl("the scene's frame buffer");
    return true;
}

void SceneTarget::StretchOnto(int x, int y, int w, int h) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit obeys the scissor test, so a leftover box would cut the picture; the test stays off
    // afterwards.
    glDisable(GL_SCISSOR_TEST);
    // From 640 x 360 onto 1280 x 720, each scene pixel spreads over about 2 x 2 window pixels.
    glBlitFramebuffer(0, 0, w_, h_, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace frontend
