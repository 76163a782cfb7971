// The sky behind everything: a gradient from the ground through the horizon
// to the zenith with drifting cloud banks, or the sky material's image laid
// round the view, turned by its "_Rotation" (degrees about the vertical).
// It is soft everywhere, so it is worked out at a quarter of the screen's
// size and stretched over the pixels the meshes left open.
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
    // Draws the small sky (before the meshes)...
    void prepare(const FrameView& view, Sky* sky, TextureCache& textures);
    // ...and stretches it behind them.
    void composite(const FrameView& view);

private:
    static constexpr int kDivisor = 4;
    GlProgram program_;
    GlProgram copy_;
    GLuint vao_ = 0;
    GLuint fbo_ = 0, color_ = 0;
    int fboW_ = 0, fboH_ = 0;
    GLint copyTex_ = -1;
    GLint invViewProj_ = -1, camPos_ = -1, rotation_ = -1, zenith_ = -1, horizon_ = -1, ground_ = -1, toSun_ = -1,
          sunColor_ = -1, hasTex_ = -1, tex_ = -1;
};

}  // namespace sk::gfx
