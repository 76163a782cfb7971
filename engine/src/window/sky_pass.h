// The sky behind everything: a gradient from the ground through the horizon
// to the zenith with drifting cloud banks, or the sky material's image laid
// round the view, turned by its "_Rotation" (degrees about the vertical).
//
// The sky's look (gradient, clouds, or the image) is baked into an image laid
// out by direction (azimuth across, elevation up) when its colours or image
// change, never per frame; the sun's glow, which stays where the light is
// while the sky turns, is laid over a copy of it when the sun, its colour or
// the turn change. Each frame then draws a dome round the camera after the
// opaque meshes, depth-tested at the far plane, so only the pixels the meshes
// left open pay, and each of them one bilinear lookup. A plain sky's dome stops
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
    // Bakes the sky again if its look changed since the last bake, and lays
    // the glow over it again if the sun or the turn changed (outside any
    // pass: it draws into its own targets). True if the sky itself was baked.
    bool prepare(const FrameView& view, Sky* sky, TextureCache& textures);
    // After the opaque meshes: fills what they left open.
    void draw(const FrameView& view);
    int bakes() const { return bakes_; }

    // The baked images: about 0.7 degrees a texel each way.
    static constexpr int kBakeWidth = 512, kBakeHeight = 256;

private:
    struct Look {
        Vec3 zenith{-1}, horizon{-1}, ground{-1}, sunColor{-1};
        GLuint image = 0;
        bool operator==(const Look&) const = default;
    };
    struct Glow {
        float turn = -1;
        Vec3 toSun{0}, color{0};
        int bake = -1;
        bool operator==(const Glow&) const = default;
    };
    void bake(const Look& look);
    void layGlow(const Glow& glow);
    void buildDome();
    void drawOver(GLuint fbo) const;

    // Below this (the sine of the angle under the horizon) the sky is plain ground colour.
    static constexpr float kGroundBelow = -0.26f;
    GlProgram bakeProgram_, glowProgram_, drawProgram_;
    GLuint vao_ = 0;
    GLuint base_ = 0, baseFbo_ = 0;  // the sky as baked, in its own (turned) frame
    GLuint lit_ = 0, litFbo_ = 0;    // with the glow, in the world's frame
    GLuint domeVao_ = 0, domeVbo_ = 0, domeIbo_ = 0;
    // The dome's index ranges: down to plain ground, and the whole sphere (an image sky).
    GLsizei openCount_ = 0, wholeCount_ = 0;
    GLintptr wholeFirst_ = 0;
    Look baked_;
    Glow glow_;
    bool hasImage_ = false;
    bool glowing_ = false;
    float turn_ = 0;
    int bakes_ = 0;
    GLint bakeZenith_ = -1, bakeHorizon_ = -1, bakeGround_ = -1, bakeSunColor_ = -1, bakeHasTex_ = -1, bakeTex_ = -1,
          bakeSize_ = -1;
    GLint glowSize_ = -1, glowTurn_ = -1, glowToSun_ = -1, glowColor_ = -1, glowBase_ = -1;
    GLint drawViewProj_ = -1, drawTurn_ = -1, drawImage_ = -1;
};

}  // namespace sk::gfx
