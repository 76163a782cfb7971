#include "ui_batch.h"

#include <algorithm>
#include <cmath>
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
    if (samplers_[0]) glDeleteSamplers(kLevels, samplers_);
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
    // One sampler a level: the level's texels, bilinear, and no level to work
    // out (the lowest and highest level the same). Images repeat, as their
    // textures are set to.
    glGenSamplers(kLevels, samplers_);
    for (int i = 0; i < kLevels; ++i) {
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, i == 0 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, GL_REPEAT);
        glSamplerParameterf(samplers_[i], GL_TEXTURE_MIN_LOD, static_cast<float>(i));
        glSamplerParameterf(samplers_[i], GL_TEXTURE_MAX_LOD, static_cast<float>(i));
    }
}

void UiBatch::begin(const Mat4& matrix, Vec2 canvas, float pixelsPerUnit) {
    matrix_ = matrix;
    canvas_ = canvas;
    pixelsPerUnit_ = pixelsPerUnit;
    texWidth_ = texHeight_ = 0;
    vertices_.clear();
    segments_.clear();
    texture_ = white_;
    blend_ = Blend::Alpha;
    glyphs_ = 0;
    quads_ = 0;
}

UiBatch::Segment& UiBatch::current(float kind, int level) {
    // An image in the plain white texture is a plain colour: no lookup at all.
    const int look = kind == kImage && texture_ == white_ ? kLooks - 1 : std::clamp(static_cast<int>(kind), 0, kLooks - 2);
    // Text and glows never read the image: they need not split a run of them.
    const GLuint texture = look == kImage ? texture_ : white_;
    if (look != kImage) level = kOwnFilter;
    if (!segments_.empty()) {
        Segment& s = segments_.back();
        // A quad that reads one texel (a sliced image's middle) reads the
        // same from any level.
        if (level == kAnyLevel && s.texture == texture && s.look == look && s.level != kOwnFilter) level = s.level;
        if (s.texture == texture && s.blend == blend_ && s.look == look && s.level == level) return s;
    }
    if (level == kAnyLevel) level = 0;
    segments_.push_back(Segment{texture, blend_, look, level, static_cast<uint32_t>(vertices_.size()), 0});
    return segments_.back();
}

int UiBatch::levelFor(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec2& uv0, const Vec2& uv1,
                      const Vec2& uv2) const {
    if (pixelsPerUnit_ <= 0 || texWidth_ <= 0 || texHeight_ <= 0 || texture_ == white_) return kOwnFilter;
    // The texel offsets along two edges over their pixel offsets: the
    // quad's texels per pixel along x and along y, as GL measures a level.
    const Vec2 e1 = Vec2(p1 - p0) * pixelsPerUnit_, e2 = Vec2(p2 - p0) * pixelsPerUnit_;
    const Vec2 size(static_cast<float>(texWidth_), static_cast<float>(texHeight_));
    const Vec2 t1 = (uv1 - uv0) * size, t2 = (uv2 - uv0) * size;
    const float det = e1.x * e2.y - e2.x * e1.y;
    if (!(std::fabs(det) > 1e-8f)) return kOwnFilter;
    const Vec2 alongX = (t1 * e2.y - t2 * e1.y) / det, alongY = (t2 * e1.x - t1 * e2.x) / det;
    const float rho2 = std::max(glm::dot(alongX, alongX), glm::dot(alongY, alongY));
    if (rho2 <= 0) return kAnyLevel;
    // The level GL_*_MIPMAP_NEAREST picks: 0 up to a half, then the nearest.
    const float lod = 0.5f * std::log2(rho2);
    if (lod <= 0.5f) return 0;
    const int top = static_cast<int>(std::floor(std::log2(static_cast<float>(std::max(texWidth_, texHeight_)))));
    return std::clamp(static_cast<int>(std::ceil(lod + 0.5f)) - 1, 0, std::min(top, kLevels - 1));
}

void UiBatch::setTexture(GLuint texture) {
    texture_ = texture ? texture : white_;
    texWidth_ = texHeight_ = 0;
}

void UiBatch::setImage(GLuint texture, int width, int height, const float inkMin[2], const float inkMax[2]) {
    setTexture(texture);
    texWidth_ = width;
    texHeight_ = height;
    inkMin_ = Vec2(inkMin[0], inkMin[1]);
    inkMax_ = Vec2(inkMax[0], inkMax[1]);
}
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
    const int level = kind == kImage ? levelFor(p[0], p[1], p[3], uv[0], uv[1], uv[3]) : kOwnFilter;
    Segment& s = current(kind, level);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    if (level >= 0 && uv[0] == Vec2(0) && uv[1] == Vec2(1, 0) && uv[2] == Vec2(1) && uv[3] == Vec2(0, 1) &&
        (inkMin_ != Vec2(0) || inkMax_ != Vec2(1))) {
        // The whole image: only the box its ink can reach through the level's
        // filter (its texels are 2^level wide, and the filter reads one more
        // each way). A box that would reach round the repeat keeps that axis whole.
        const Vec2 size(static_cast<float>(texWidth_), static_cast<float>(texHeight_));
        const Vec2 margin = Vec2(static_cast<float>((2 << level) + 1)) / size;
        Vec2 lo = inkMin_ - margin, hi = inkMax_ + margin;
        for (int a = 0; a < 2; ++a)
            if (lo[a] < 0 || hi[a] > 1) {
                lo[a] = 0;
                hi[a] = 1;
            }
        const Vec3 du = p[1] - p[0], dv = p[3] - p[0];
        const Vec2 cut[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
        Vec3 q[4];
        for (int i = 0; i < 4; ++i) q[i] = p[0] + du * cut[i].x + dv * cut[i].y;
        for (int i : order) push(q[i], cut[i], col, kind);
    } else {
        for (int i : order) push(p[i], uv[i], col, kind);
    }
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
    Segment& s = current(kind, kind == kImage ? levelFor(p[0], p[1], p[2], uv[0], uv[1], uv[2]) : kOwnFilter);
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
    int level = kOwnFilter;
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
        if (s.level != level) {
            level = s.level;
            glBindSampler(0, level == kOwnFilter ? 0 : samplers_[level]);
        }
        glBindTexture(GL_TEXTURE_2D, s.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(s.first), static_cast<GLsizei>(s.count));
        ++calls;
    }
    if (level != kOwnFilter) glBindSampler(0, 0);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(0);
    return calls;
}

}  // namespace sk::gfx
