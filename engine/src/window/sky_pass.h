// The sky behind everything: a gradient from the ground through the horizon
// to the zenith with drifting cloud banks, or the sky material's image laid
// round the view, turned by its "_Rotation" (degrees about the vertical).
//
// The sky's look (gradient, clouds, or the image) is baked into a cube map
// when its colours or image change, never per frame; each frame then draws one
// triangle over the screen after the opaque meshes, depth-tested at the far
// plane, so only the pixels the meshes left open pay: a cube lookup in the
// turned direction plus the sun's glow, which stays where the light is.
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
    // Bakes the cube map again if the sky's look changed since the last bake
    // (outside any pass: it draws into its own target). True if it baked.
    bool prepare(const FrameView& view, Sky* sky, TextureCache& textures);
    // After the opaque meshes: fills what they left open.
    void draw(const FrameView& view, Sky* sky);
    int bakes() const { return bakes_; }

    static constexpr int kFaceSize = 128;

private:
    struct Look {
        Vec3 zenith{-1}, horizon{-1}, ground{-1}, sunColor{-1};
        GLuint image = 0;
        bool operator==(const Look&) const = default;
    };
    void bake(const Look& look);

    // Bands of the screen tested for seeing only ground.
    static constexpr int kRows = 36;
    // Below this (the sine of the angle under the horizon) the sky is plain ground colour.
    static constexpr float kGroundBelow = -0.26f;
    GraphicsApi api_ = GraphicsApi::Desktop;
    GlProgram bakeProgram_, drawProgram_, drawNoSunProgram_;
    GLuint vao_ = 0, cube_ = 0, fbo_ = 0;
    Look baked_;
    bool hasImage_ = false;
    int bakes_ = 0;
    GLint bakeFace_ = -1, bakeZenith_ = -1, bakeHorizon_ = -1, bakeGround_ = -1, bakeSunColor_ = -1,
          bakeHasTex_ = -1, bakeTex_ = -1, bakeSize_ = -1;
    struct DrawLocations {
        GLint invViewProj = -1, camPos = -1, rotation = -1, toSun = -1, sunColor = -1, cube = -1;
    };
    DrawLocations withSun_, noSun_;
};

}  // namespace sk::gfx
