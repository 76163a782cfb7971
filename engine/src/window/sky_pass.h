// The sky behind everything: a gradient from the ground through the horizon
// to the zenith with drifting cloud banks, or the sky material's image laid
// round the view, turned by its "_Rotation" (degrees about the vertical).
// It is soft everywhere, so it is worked out on a coarse grid over the screen
// and drawn behind the meshes, only where they left pixels open.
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
    // The colour a frame is cleared to when the sky is drawn.
    static Vec3 clearColor(const FrameView& view) { return view.ground; }
    // After the opaque meshes: fills what they left open.
    void draw(const FrameView& view, Sky* sky, TextureCache& textures);

private:
    static constexpr int kColumns = 64, kRows = 36;
    // Below this (the sine of the angle under the horizon) the sky is plain ground colour.
    static constexpr float kGroundBelow = -0.26f;
    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLsizei indexCount_ = 0;
    GLint invViewProj_ = -1, camPos_ = -1, rotation_ = -1, zenith_ = -1, horizon_ = -1, ground_ = -1, toSun_ = -1,
          sunColor_ = -1, hasTex_ = -1, tex_ = -1;
};

}  // namespace sk::gfx
