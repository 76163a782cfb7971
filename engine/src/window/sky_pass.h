// The sky behind everything: a gradient from the ground through the horizon
// to the zenith with drifting cloud banks, or the sky material's image laid
// round the view, turned by its "_Rotation" (degrees about the vertical).
#pragma once

#include "engine/visual/sky.h"
#include "frame_view.h"
#include "gl_program.h"
#include "textures.h"

namespace sk::gfx {

class SkyPass {
public:
    bool init(GraphicsApi api, std::string& error);
    ~SkyPass();
    // Sets the frame's sky, ambient and haze colours from the scene's sky.
    static void describe(Sky* sky, FrameView& view);
    void draw(const FrameView& view, Sky* sky, TextureCache& textures);

private:
    GlProgram program_;
    GLuint vao_ = 0;
    GLint invViewProj_ = -1, camPos_ = -1, rotation_ = -1, zenith_ = -1, horizon_ = -1, ground_ = -1, toSun_ = -1,
          sunColor_ = -1, hasTex_ = -1, tex_ = -1;
};

}  // namespace sk::gfx
