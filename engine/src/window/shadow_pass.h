// The sun's shadow map: the casters near the camera drawn into a depth
// texture from the sun's direction, then looked up (with a little filtering)
// by the mesh shader.
#pragma once

#include "frame_view.h"
#include "gl_program.h"
#include "scene_pass.h"

namespace sk::gfx {

class ShadowPass {
public:
    ~ShadowPass();
    bool init(GraphicsApi api, int size, std::string& error);
    GLuint texture() const { return depth_; }
    // Fits the map around what the camera looks at and draws the casters;
    // fills the view's shadow matrix.
    int draw(FrameView& view, const SceneLists& lists);

private:
    GlProgram program_;
    GLint mvp_ = -1;
    GLuint fbo_ = 0, depth_ = 0;
    int size_ = 0;
};

}  // namespace sk::gfx
