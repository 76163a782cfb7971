// The sky behind everything: a gradient from the ground through the horizon
// to the zenith with drifting cloud banks, or the sky material's image laid
// round the view, turned by its "_Rotation" (degrees about the vertical).
//
// The sky's look (gradient, clouds, or the image) is baked into an image laid
// out by direction (azimuth across, elevation up) when its colours or image
// change, never per frame; each frame then draws a dome round the camera after
// the opaque meshes, depth-tested at the far plane, so only the pixels the
// meshes left open pay: one bilinear lookup (the turn slides the image round)
// plus the sun's glow, which stays where the light is. A plain sky's dome stops
// where the sky below is plain ground colour, which the frame was cleared to.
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

    // The baked image: about 0.7 degrees a texel each way.
    static constexpr int kBakeWidth = 512, kBakeHeight = 256;

private:
    struct Look {
        Vec3 zenith{-1}, horizon{-1}, ground{-1}, sunColor{-1};
        GLuint image = 0;
        bool operator==(const Look&) const = default;
    };
    void bake(const Look& look);

    void buildDome();

    // Below this (the sine of the angle under the horizon) the sky is plain ground colour.
    static constexpr float kGroundBelow = -0.26f;
    GlProgram bakeProgram_, drawProgram_, drawNoSunProgram_;
    GLuint vao_ = 0, image_ = 0, fbo_ = 0;
    GLuint domeVao_ = 0, domeVbo_ = 0, domeIbo_ = 0;
    // The dome's index ranges: down to plain ground, and the whole sphere (an image sky).
    GLsizei openCount_ = 0, wholeCount_ = 0;
    GLintptr wholeFirst_ = 0;
    Look baked_;
    bool hasImage_ = false;
    int bakes_ = 0;
    GLint bakeZenith_ = -1, bakeHorizon_ = -1, bakeGround_ = -1, bakeSunColor_ = -1,
          bakeHasTex_ = -1, bakeTex_ = -1, bakeSize_ = -1;
    struct DrawLocations {
        GLint viewProj = -1, turn = -1, toSun = -1, sunColor = -1, image = -1;
    };
    DrawLocations withSun_, noSun_;
};

}  // namespace sk::gfx
