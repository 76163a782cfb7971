#include "ui_batch.h"

#include <algorithm>
#include <cstddef>

namespace sk::gfx {

namespace {
void toBytes(const Color& c, uint8_t out[4]) {
    auto b = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    out[0] = b(c.r);
    out[1] = b(c.g);
    out[2] = b(c.b);
    out[3] = b(c.a);
}
}  // namespace

UiBatch::~UiBatch() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void UiBatch::init(const GlProgram* const programs[kLooks], const Font& font, GLuint white) {
    font_ = &font;
    white_ = white;
    for (int i = 0; i < kLooks; ++i) {
        programs_[i] = programs[i];
        matrixLocs_[i] = programs[i]->loc("uMatrix");
        programs[i]->use();
        glUniform1i(programs[i]->loc("uTex"), 0);
        glUniform1i(programs[i]->loc("uFont"), 1);
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    gpuCapacity_ = 16384;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpuCapacity_ * sizeof(UiVertex)), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offsetof(UiVertex, kind)));
    glBindVertexArray(0);
    vertices_.reserve(gpuCapacity_);
    segments_.reserve(256);
}

void UiBatch::begin(const Mat4& matrix, Vec2 canvas) {
    matrix_ = matrix;
    canvas_ = canvas;
    vertices_.clear();
    segments_.clear();
    texture_ = white_;
    blend_ = Blend::Alpha;
    glyphs_ = 0;
    quads_ = 0;
}

UiBatch::Segment& UiBatch::current(float kind) {
    // An image in the plain white texture is a plain colour: no lookup at all.
    const int look = kind == kImage && texture_ == white_ ? kLooks - 1 : std::clamp(static_cast<int>(kind), 0, kLooks - 2);
    // Text and glows never read the image: they need not split a run of them.
    const GLuint texture = look == kImage ? texture_ : white_;
    if (segments_.empty() || segments_.back().texture != texture || segments_.back().blend != blend_ ||
        segments_.back().look != look)
        segments_.push_back(Segment{texture, blend_, look, static_cast<uint32_t>(vertices_.size()), 0});
    return segments_.back();
}

void UiBatch::setTexture(GLuint texture) { texture_ = texture ? texture : white_; }
void UiBatch::setBlend(Blend b) { blend_ = b; }

void UiBatch::push(const Vec3& p, const Vec2& uv, const uint8_t* c, float kind) {
    UiVertex v;
    v.position = p;
    v.uv = uv;
    std::copy(c, c + 4, v.color);
    v.kind = kind;
    vertices_.push_back(v);
}

void UiBatch::quad(const Vec3 p[4], const Vec2 uv[4], const Color& c, float kind) {
    if (c.a <= 0) return;
    uint8_t col[4];
    toBytes(c, col);
    Segment& s = current(kind);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) push(p[i], uv[i], col, kind);
    s.count += 6;
    ++quads_;
}

void UiBatch::quad2(Vec2 min, Vec2 max, const Color& c, float kind, Vec2 uvMin, Vec2 uvMax) {
    const Vec3 p[4] = {{min.x, min.y, 0}, {max.x, min.y, 0}, {max.x, max.y, 0}, {min.x, max.y, 0}};
    const Vec2 uv[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    quad(p, uv, c, kind);
}

void UiBatch::triangle(const Vec3 p[3], const Vec2 uv[3], const Color& c, float kind) {
    if (c.a <= 0) return;
    uint8_t col[4];
    toBytes(c, col);
    Segment& s = current(kind);
    for (int i = 0; i < 3; ++i) push(p[i], uv[i], col, kind);
    s.count += 3;
}

void UiBatch::textPlaced(std::string_view s, const UiPlacement& place, float size, const Color& c, int alignment) {
    if (s.empty() || c.a <= 0) return;
    // Text keeps the current texture: the font sits on a unit of its own.
    font_->layout(s, place.local, size, alignment, [&](const GlyphQuad& g) {
        const Vec2 a = place.toCanvas(g.min), b = place.toCanvas(Vec2(g.max.x, g.min.y));
        const Vec2 d = place.toCanvas(g.max), e = place.toCanvas(Vec2(g.min.x, g.max.y));
        const Vec3 p[4] = {{a, 0}, {b, 0}, {d, 0}, {e, 0}};
        const Vec2 uv[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
        quad(p, uv, c, kText);
        ++glyphs_;
    });
}

void UiBatch::fillRect(const Rect& r, const Color& c) { quad2(r.min, r.max, c); }

void UiBatch::frameRect(const Rect& r, const Color& c, float w) {
    quad2(r.min, Vec2(r.max.x, r.min.y + w), c);
    quad2(Vec2(r.min.x, r.max.y - w), r.max, c);
    quad2(Vec2(r.min.x, r.min.y + w), Vec2(r.min.x + w, r.max.y - w), c);
    quad2(Vec2(r.max.x - w, r.min.y + w), Vec2(r.max.x, r.max.y - w), c);
}

void UiBatch::text(std::string_view s, const Rect& box, float size, const Color& c, int alignment) {
    UiPlacement p;
    p.origin = Vec2(0);
    p.local = box;
    textPlaced(s, p, size, c, alignment);
}

int UiBatch::end() {
    if (vertices_.empty()) return 0;
    for (int i = 0; i < kLooks; ++i) {
        programs_[i]->use();
        setMat4(matrixLocs_[i], matrix_);
    }
    int look = -1;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (vertices_.size() > gpuCapacity_) {
        gpuCapacity_ = vertices_.capacity();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpuCapacity_ * sizeof(UiVertex)), nullptr, GL_DYNAMIC_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpuCapacity_ * sizeof(UiVertex)), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(UiVertex)), vertices_.data());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, font_->texture());
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    Blend blend = Blend::Alpha;
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const Segment& s : segments_) {
        if (!s.count) continue;
        if (s.blend != blend) {
            blend = s.blend;
            if (blend == Blend::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (s.look != look) {
            look = s.look;
            programs_[look]->use();
        }
        glBindTexture(GL_TEXTURE_2D, s.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(s.first), static_cast<GLsizei>(s.count));
        ++calls;
    }
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(0);
    return calls;
}

}  // namespace sk::gfx
