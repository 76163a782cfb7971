// A batch of 2D (or world-space) quads and triangles in one dynamic vertex
// buffer, drawn in as few calls as the textures allow. The canvas, the
// overlays, 3D text and lens flares all draw through it. Its storage keeps
// its capacity from frame to frame.
//
// On the canvas an image's quad has one scale all over, so the mipmap level
// its pixels would pick is worked out once for the quad, and the quad is drawn
// from that level alone with a bilinear lookup: a software rasteriser would
// otherwise work the level out for every block of pixels and blend two
// levels (near enough the same picture: the level nearest the scale). A
// whole image's quad is cut down to the box round its ink, with the margin its
// level's filter reaches: what is left out is wholly transparent there, so the
// picture is the same and the rasteriser skips the empty corners of icons; and
// the plain middle of such an image (a disc's or a panel's inside, all one
// colour) is drawn in that colour with no lookup at all, and the clear corners
// of its ink box (round a disc) are cut off at 45 degrees.
//
// On the canvas a quad may also join an earlier run of its look and texture
// when no quad filed under a later run overlaps it (their boxes do not meet),
// so a row of buttons with an icon each is a few draws, not two per button.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/window/renderer.h"
#include "font.h"
#include "gl.h"
#include "gl_program.h"

namespace sk::gfx {

struct UiVertex {
    Vec3 position;
    Vec2 uv;
    uint8_t color[4];
    float kind;  // 0 textured colour, 1 text, 2 round glow
};

enum class Blend : uint8_t { Alpha, Additive };

class UiBatch final : public UiPainter {
public:
    static constexpr float kImage = 0, kText = 1, kGlow = 2;

    UiBatch() = default;
    ~UiBatch() override;
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    // The four looks' programs, in kind order, with plain colour last.
    static constexpr int kLooks = 4;
    void init(const GlProgram* const programs[kLooks], const Font& font, GLuint white);

    // Starts collecting for one matrix (canvas or view-projection).
    // pixelsPerUnit: window pixels per canvas unit, for a canvas (images then
    // draw from their level); 0 for anything else.
    void begin(const Mat4& matrix, Vec2 canvas, float pixelsPerUnit = 0);
    // Draws everything collected; returns the draw calls made.
    int end();

    void setTexture(GLuint texture);
    // An image with its full-size level's size in texels (0: its own
    // filtering) and the texture coordinates its ink lies within.
    // coreMin/coreMax: texels [min, max) of the full-size level all coloured
    // coreColor (an empty box if none).
    void setImage(GLuint texture, int width, int height, const float inkMin[2], const float inkMax[2],
                  const int coreMin[2] = nullptr, const int coreMax[2] = nullptr, const uint8_t coreColor[4] = nullptr,
                  const float cornerCut[4] = nullptr);
    void setBlend(Blend b);
    // A quad through four corners (counter-clockwise from bottom-left) with
    // their texture coordinates.
    void quad(const Vec3 p[4], const Vec2 uv[4], const Color& c, float kind);
    void quad2(Vec2 min, Vec2 max, const Color& c, float kind = kImage, Vec2 uvMin = Vec2(0), Vec2 uvMax = Vec2(1));
    void triangle(const Vec3 p[3], const Vec2 uv[3], const Color& c, float kind);

    // Text through a placement (rotated and scaled elements) or straight.
    void textPlaced(std::string_view s, const UiPlacement& place, float size, const Color& c, int alignment);
    int glyphs() const { return glyphs_; }
    int quads() const { return quads_; }
    const Font& font() const { return *font_; }

    // UiPainter
    Vec2 canvasSize() const override { return canvas_; }
    void fillRect(const Rect& r, const Color& c) override;
    void frameRect(const Rect& r, const Color& c, float width) override;
    void text(std::string_view s, const Rect& box, float size, const Color& c, int alignment) override;

private:
    struct Segment {
        GLuint texture;
        Blend blend;
        int look;
        int level;  // the mipmap level drawn from, kOwnFilter for the texture's own filtering
        uint32_t first;  // in the drawn order, worked out at the end
        uint32_t count;
    };
    // A canvas quad's box and the run it was filed under.
    struct Entry {
        uint32_t segment;
        Vec2 lo, hi;
    };
    // A stretch of collected vertices (in the order they came) and the run it belongs to.
    struct Piece {
        uint32_t segment, first, count;
    };
    static constexpr int kOwnFilter = -1, kAnyLevel = -2;
    static constexpr int kLevels = 14;  // up to 8192 texels a side
    // Quads a new one is tested against for overlap.
    static constexpr size_t kLookBack = 256;
    void push(const Vec3& p, const Vec2& uv, const uint8_t* c, float kind);
    // Files the next `vertices` vertices (round the n points p) under a run:
    // the last one of their look, texture and level that nothing since overlaps,
    // or a new one.
    void add(int look, GLuint texture, int level, const Vec3* p, int n, uint32_t vertices);
    int lookFor(float kind) const;
    int levelFor(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec2& uv0, const Vec2& uv1,
                 const Vec2& uv2) const;

    const GlProgram* programs_[kLooks] = {};
    const Font* font_ = nullptr;
    GLint matrixLocs_[kLooks] = {-1, -1, -1, -1};
    GLuint vao_ = 0, vbo_ = 0;
    size_t gpuCapacity_ = 0;
    GLuint white_ = 0;
    GLuint texture_ = 0;
    int texWidth_ = 0, texHeight_ = 0;
    Vec2 inkMin_{0}, inkMax_{1};
    Vec2 coreMin_{0}, coreMax_{0};  // in texture coordinates; empty if min >= max
    uint8_t coreColor_[4] = {};
    float cornerCut_[4] = {};  // see TextureCache::Size::cornerCut
    float pixelsPerUnit_ = 0;
    GLuint samplers_[kLevels] = {};
    Blend blend_ = Blend::Alpha;
    Mat4 matrix_{1};
    Vec2 canvas_{1280, 720};
    std::vector<UiVertex> vertices_, ordered_;
    std::vector<Segment> segments_;
    std::vector<Piece> pieces_;
    std::vector<Entry> entries_;
    size_t windowStart_ = 0;
    int olderBlocker_ = -1;
    int glyphs_ = 0;
    int quads_ = 0;
};

}  // namespace sk::gfx
