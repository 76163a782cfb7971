/*
 * Lets the 3D scene be drawn smaller than the window and scaled up afterwards. bind() picks the
 * framebuffer to draw into, then present() copies an offscreen scene to the window; active_
 * carries the choice from one call to the other. The GL objects are kept between calls and
 * replaced when the requested size changes. They belong to the GL context, so it must still be
 * current when this object is destroyed.
 */
#include "scene_target.h"

#include <algorithm>
#include <cmath>

namespace sk::gfx {

SceneTarget::~SceneTarget() { release(); }

void SceneTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

void SceneTarget::sceneSize(int windowWidth, int windowHeight, float scale, int& width, int& height) {
    // A scale of NaN or infinity counts as 1, since clamp would pass NaN on to lround. A 1280x720
    // window at 0.75 gives 960x540; at 0.3 the clamp makes it 640x360.
    const float s = std::isfinite(scale) ? std::clamp(scale, 0.5f, 1.0f) : 1.0f;
    width = std::max(1, static_cast<int>(std::lround(static_cast<float>(windowWidth) * s)));
    height = std::max(1, static_cast<int>(std::lround(static_cast<float>(windowHeight) * s)));
}

bool SceneTarget::bind(int width, int height, int windowWidth, int windowHeight) {
    active_ = false;
    // After one refusal, failed_ sends every later scaled request to the window, so the allocation
    // is not tried again each frame.
    if ((width == windowWidth && height == windowHeight) || failed_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return width == windowWidth && height == windowHeight;
    }
    if (width != width_ || height != height_) {
        // A new size: made once per size (a window resize or a new scale), not per frame.
        release();
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            failed_ = true;
            release();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    active_ = true;
    return true;
}

void SceneTarget::present(int windowWidth, int windowHeight) {
    if (active_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // GL accepts linear filtering for colour but not for depth, so adding the depth bit here
        // would make the whole call fail.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        active_ = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
}

}  // namespace sk::gfx
