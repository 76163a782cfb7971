// Where the 3D scene is drawn when the render scale is below 1: a colour and
// depth target of the scaled size, stretched over the window afterwards (the
// canvas is then drawn at the window's own size on top, so it stays sharp).
// At scale 1 the scene goes straight to the window and this holds nothing.
#pragma once

#include "gl.h"

namespace sk::gfx {

class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // The scene's size for a window and a scale (clamped to 0.5..1).
    static void sceneSize(int windowWidth, int windowHeight, float scale, int& width, int& height);

    // Binds the framebuffer the scene is drawn into: the window's own when
    // the sizes agree, else this target, (re)made at that size. False if the
    // driver refused the target (the scene then goes to the window).
    bool bind(int width, int height, int windowWidth, int windowHeight);
    // Stretches the scene over the window, if it was drawn here, and leaves
    // the window's framebuffer bound.
    void present(int windowWidth, int windowHeight);
    bool active() const { return active_; }

private:
    void release();
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool active_ = false;
    bool failed_ = false;
};

}  // namespace sk::gfx
