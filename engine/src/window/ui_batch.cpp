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
    ordered_.reserve(gpuCapacity_);
    segments_.reserve(256);
    pieces_.reserve(1024);
    entries_.reserve(1024);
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
    pieces_.clear();
    entries_.clear();
    windowStart_ = 0;
    olderBlocker_ = -1;
    texture_ = white_;
    blend_ = Blend::Alpha;
    glyphs_ = 0;
    quads_ = 0;
}

int UiBatch::lookFor(float kind) const {
    // An image in the plain white texture is a plain colour: no lookup at all.
    return kind == kImage && texture_ == white_ ? kLooks - 1 : std::clamp(static_cast<int>(kind), 0, kLooks - 2);
}

void UiBatch::add(int look, GLuint texture, int level, const Vec3* p, int n, uint32_t vertices) {
    // Text, glows and plain colour never read the image: they need not split a run of them.
    if (look != kImage) {
        texture = white_;
        level = kOwnFilter;
    }
    Vec2 lo(p[0]), hi(p[0]);
    for (int i = 1; i < n; ++i) {
        lo = glm::min(lo, Vec2(p[i]));
        hi = glm::max(hi, Vec2(p[i]));
    }
    // On the canvas (flat, drawn in order) the quad joins the newest run of its
    // kind that no quad filed under a later run overlaps; elsewhere (3D
    // text) only the last run.
    const bool canvas = pixelsPerUnit_ > 0;
    int blocker = static_cast<int>(segments_.size()) - 1;
    if (canvas) {
        blocker = olderBlocker_;
        for (size_t i = windowStart_; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (e.lo.x < hi.x && lo.x < e.hi.x && e.lo.y < hi.y && lo.y < e.hi.y)
                blocker = std::max(blocker, static_cast<int>(e.segment));
        }
    }
    int found = -1;
    for (int i = static_cast<int>(segments_.size()) - 1; i >= std::max(blocker, 0); --i) {
        const Segment& s = segments_[static_cast<size_t>(i)];
        if (s.texture != texture || s.blend != blend_ || s.look != look) continue;
        // A quad that reads one texel (a sliced image's middle) reads the
        // same from any level.
        if (level == kAnyLevel && s.level != kOwnFilter) level = s.level;
        if (s.level == level) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        if (level == kAnyLevel) level = 0;
        found = static_cast<int>(segments_.size());
        segments_.push_back(Segment{texture, blend_, look, level, 0, 0});
    }
    segments_[static_cast<size_t>(found)].count += vertices;
    if (canvas) {
        entries_.push_back(Entry{static_cast<uint32_t>(found), lo, hi});
        // Quads older than the window count as overlapping everything.
        if (entries_.size() - windowStart_ > kLookBack)
            olderBlocker_ = std::max(olderBlocker_, static_cast<int>(entries_[windowStart_++].segment));
    }
    const auto first = static_cast<uint32_t>(vertices_.size());
    if (!pieces_.empty() && pieces_.back().segment == static_cast<uint32_t>(found) &&
        pieces_.back().first + pieces_.back().count == first)
        pieces_.back().count += vertices;
    else
        pieces_.push_back(Piece{static_cast<uint32_t>(found), first, vertices});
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

void UiBatch::setImage(GLuint texture, int width, int height, const float inkMin[2], const float inkMax[2],
                       const int coreMin[2], const int coreMax[2], const uint8_t coreColor[4],
                       const float cornerCut[4]) {
    setTexture(texture);
    texWidth_ = width;
    texHeight_ = height;
    inkMin_ = Vec2(inkMin[0], inkMin[1]);
    inkMax_ = Vec2(inkMax[0], inkMax[1]);
    coreMin_ = coreMax_ = Vec2(0);
    if (coreMin && coreMax && coreColor && width > 0 && height > 0) {
        const Vec2 size(static_cast<float>(width), static_cast<float>(height));
        coreMin_ = Vec2(static_cast<float>(coreMin[0]), static_cast<float>(coreMin[1])) / size;
        coreMax_ = Vec2(static_cast<float>(coreMax[0]), static_cast<float>(coreMax[1])) / size;
        std::copy(coreColor, coreColor + 4, coreColor_);
    }
    for (int i = 0; i < 4; ++i) cornerCut_[i] = cornerCut ? cornerCut[i] : 0.0f;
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
    const int look = lookFor(kind);
    const int level = kind == kImage ? levelFor(p[0], p[1], p[3], uv[0], uv[1], uv[3]) : kOwnFilter;
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const Vec2 size(static_cast<float>(texWidth_), static_cast<float>(texHeight_));
    const bool hasCore = look == kImage && texWidth_ > 0 && coreMin_.x < coreMax_.x && coreMin_.y < coreMax_.y;
    // The image's plain colour times the quad's: what the lookup would give.
    uint8_t plain[4];
    if (hasCore)
        for (int i = 0; i < 4; ++i)
            plain[i] = static_cast<uint8_t>((static_cast<unsigned>(col[i]) * coreColor_[i] + 127) / 255);
    // Half-planes (in texture coordinates: dot(n, uv) >= d) that leave out
    // the ink box's clear corners; none when the box reaches round the repeat.
    Vec2 planeN[4];
    float planeD[4];
    int planes = 0;
    auto emit = [&](Vec2 a, Vec2 b, int lk, int lvl, const uint8_t* colour) {
        // Nothing to draw where it is clear.
        if (!(a.x < b.x && a.y < b.y) || colour[3] == 0) return;
        const Vec3 du = p[1] - p[0], dv = p[3] - p[0];
        Vec2 poly[8] = {a, {b.x, a.y}, b, {a.x, b.y}}, next[8];
        int n = 4;
        for (int k = 0; k < planes && n >= 3; ++k) {
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const Vec2 u = poly[i], v = poly[(i + 1) % n];
                const float su = glm::dot(planeN[k], u) - planeD[k], sv = glm::dot(planeN[k], v) - planeD[k];
                if (su >= 0) next[m++] = u;
                if ((su >= 0) != (sv >= 0) && m < 8) next[m++] = u + (v - u) * (su / (su - sv));
            }
            std::copy(next, next + m, poly);
            n = m;
        }
        if (n < 3) return;
        Vec3 q[8];
        for (int i = 0; i < n; ++i) q[i] = p[0] + du * poly[i].x + dv * poly[i].y;
        add(lk, texture_, lvl, q, n, static_cast<uint32_t>(3 * (n - 2)));
        for (int i = 1; i + 1 < n; ++i) {
            push(q[0], poly[0], colour, kind);
            push(q[i], poly[i], colour, kind);
            push(q[i + 1], poly[i + 1], colour, kind);
        }
    };
    const bool whole = uv[0] == Vec2(0) && uv[1] == Vec2(1, 0) && uv[2] == Vec2(1) && uv[3] == Vec2(0, 1);
    if (level >= 0 && whole && (hasCore || inkMin_ != Vec2(0) || inkMax_ != Vec2(1))) {
        // The whole image: only the box its ink can reach through the level's
        // filter (its texels are 2^level wide, and the filter reads one more
        // each way). A box that would reach round the repeat keeps that axis whole.
        const Vec2 margin = Vec2(static_cast<float>((2 << level) + 1)) / size;
        Vec2 lo = inkMin_ - margin, hi = inkMax_ + margin;
        bool round = false;
        for (int a = 0; a < 2; ++a)
            if (lo[a] < 0 || hi[a] > 1) {
                lo[a] = 0;
                hi[a] = 1;
                round = true;
            }
        if (!round) {
            // X + Y >= cut (bottom-left), (w - X) + Y >= cut, ... in texels,
            // moved out by what the filter reads each way.
            const float reach = 2.0f * static_cast<float>((2 << level) + 1);
            const Vec2 normals[4] = {{size.x, size.y}, {-size.x, size.y}, {size.x, -size.y}, {-size.x, -size.y}};
            const float offsets[4] = {0, size.x, size.y, size.x + size.y};
            for (int i = 0; i < 4; ++i) {
                const float d = cornerCut_[i] - reach - offsets[i];
                // Only a cut that reaches inside the box.
                const Vec2 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y);
                if (glm::dot(normals[i], corner) < d) {
                    planeN[planes] = normals[i];
                    planeD[planes++] = d;
                }
            }
        }
        // Its plain middle, where the filter reads nothing else, in the plain
        // colour; the ring round it from the image.
        const Vec2 coreLo = glm::clamp(coreMin_ + margin, lo, hi), coreHi = glm::clamp(coreMax_ - margin, lo, hi);
        if (hasCore && coreLo.x < coreHi.x && coreLo.y < coreHi.y) {
            emit(coreLo, coreHi, kLooks - 1, kOwnFilter, plain);
            emit(lo, Vec2(hi.x, coreLo.y), look, level, col);
            emit(Vec2(lo.x, coreLo.y), Vec2(coreLo.x, coreHi.y), look, level, col);
            emit(Vec2(coreHi.x, coreLo.y), Vec2(hi.x, coreHi.y), look, level, col);
            emit(Vec2(lo.x, coreHi.y), hi, look, level, col);
        } else {
            emit(lo, hi, look, level, col);
        }
    } else if (hasCore && uv[0] == uv[1] && uv[0] == uv[2] && uv[0] == uv[3] &&
               glm::all(glm::greaterThanEqual(uv[0], coreMin_ + Vec2(8) / size)) &&
               glm::all(glm::lessThanEqual(uv[0], coreMax_ - Vec2(8) / size))) {
        // One texel of the plain middle, stretched (a sliced image's middle).
        if (plain[3]) {
            add(kLooks - 1, texture_, kOwnFilter, p, 4, 6);
            for (int i : order) push(p[i], uv[i], plain, kind);
        }
    } else {
        add(look, texture_, level, p, 4, 6);
        for (int i : order) push(p[i], uv[i], col, kind);
    }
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
    add(lookFor(kind), texture_, kind == kImage ? levelFor(p[0], p[1], p[2], uv[0], uv[1], uv[2]) : kOwnFilter, p, 3, 3);
    for (int i = 0; i < 3; ++i) push(p[i], uv[i], col, kind);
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
    // The runs' vertices side by side, in the order they are drawn.
    uint32_t at = 0;
    for (Segment& s : segments_) {
        s.first = at;
        at += s.count;
        s.count = 0;
    }
    ordered_.resize(vertices_.size());
    for (const Piece& piece : pieces_) {
        Segment& s = segments_[piece.segment];
        std::copy(vertices_.begin() + piece.first, vertices_.begin() + piece.first + piece.count,
                  ordered_.begin() + s.first + s.count);
        s.count += piece.count;
    }
    for (int i = 0; i < kLooks; ++i) {
        programs_[i]->use();
        setMat4(matrixLocs_[i], matrix_);
    }
    int look = -1;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (ordered_.size() > gpuCapacity_) {
        gpuCapacity_ = ordered_.capacity();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpuCapacity_ * sizeof(UiVertex)), nullptr, GL_DYNAMIC_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpuCapacity_ * sizeof(UiVertex)), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ordered_.size() * sizeof(UiVertex)), ordered_.data());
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
