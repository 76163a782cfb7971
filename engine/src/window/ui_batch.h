// A batch of 2D (or world-space) quads and triangles in one dynamic vertex
// buffer, drawn in as few calls as the textures allow. The canvas, the
// overlays, 3D text and lens flares all draw through it. Its storage keeps
// its capacity from frame to frame.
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
    void begin(const Mat4& matrix, Vec2 canvas);
    // Draws everything collected; returns the draw calls made.
    int end();

    void setTexture(GLuint texture);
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
        uint32_t first;
        uint32_t count;
    };
    void push(const Vec3& p, const Vec2& uv, const uint8_t* c, float kind);
    Segment& current(float kind);

    const GlProgram* programs_[kLooks] = {};
    const Font* font_ = nullptr;
    GLint matrixLocs_[kLooks] = {-1, -1, -1, -1};
    GLuint vao_ = 0, vbo_ = 0;
    size_t gpuCapacity_ = 0;
    GLuint white_ = 0;
    GLuint texture_ = 0;
    Blend blend_ = Blend::Alpha;
    Mat4 matrix_{1};
    Vec2 canvas_{1280, 720};
    std::vector<UiVertex> vertices_;
    std::vector<Segment> segments_;
    int glyphs_ = 0;
    int quads_ = 0;
};

}  // namespace sk::gfx
