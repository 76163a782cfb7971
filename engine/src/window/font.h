// The game's font, baked once into a signed-distance atlas with stb_truetype,
// so labels stay sharp at every size from one texture. Layout wraps words at
// a box's width and places lines by the TextLabel alignment rule (rows top,
// middle, bottom; columns left, centre, right); it writes glyph quads through
// a callback and keeps no state, so laying out text allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/ui/ui_rect.h"
#include "font_bake.h"
#include "gl.h"

namespace sk::gfx {

struct GlyphQuad {
    Vec2 min;  // bottom-left, in layout units
    Vec2 max;
    Vec2 uvMin;  // at min (bottom-left)
    Vec2 uvMax;
};

class Font {
public:
    static constexpr float kBakeSize = FontBake::kBakeSize;
    static constexpr int kAtlasSize = FontBake::kAtlasSize;

    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads and bakes the font file. A file that cannot be used leaves the
    // font without glyphs (text takes its room but shows nothing) and returns
    // false with `error` naming the file and the fault.
    bool load(const std::string& path, std::string& error);
    GLuint texture() const { return texture_; }

    // At `size` pixels of text: the distance between baselines, and from a
    // line's top to its baseline.
    float lineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * size / kBakeSize; }
    float ascent(float size) const { return ascent_ * size / kBakeSize; }
    const Glyph& glyph(uint32_t codepoint) const;

    // Lays `text` out in `box` (y up) at `size`; a box of zero width does not
    // wrap; `lineSpacing` scales the distance between lines. Calls
    // emit(const GlyphQuad&) for each visible glyph. Returns the number of lines.
    template <class Emit>
    int layout(std::string_view text, const Rect& box, float size, int alignment, Emit&& emit,
               float lineSpacing = 1) const;

    // The width of one line of text (up to a newline or the end).
    float lineWidth(std::string_view text, float size) const;

private:
    static constexpr int kMaxLines = 64;
    struct Line {
        size_t begin, end;
        float width;
    };
    int breakLines(std::string_view text, float size, float wrapWidth, Line* lines) const;

    GLuint texture_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::vector<Glyph> direct_;  // codepoints below 512, by codepoint
    std::vector<Glyph> others_;  // the rest, sorted by codepoint
    Glyph missing_;
};

// Next codepoint of UTF-8 text at `i` (advanced); broken bytes read as '?'.
uint32_t nextCodepoint(std::string_view s, size_t& i);

template <class Emit>
int Font::layout(std::string_view text, const Rect& box, float size, int alignment, Emit&& emit,
                 float lineSpacing) const {
    if (text.empty() || !(size > 0)) return 0;
    Line lines[kMaxLines];
    const int n = breakLines(text, size, box.width(), lines);
    const float f = size / kBakeSize;
    const float lh = lineHeight(size) * (lineSpacing > 0 ? lineSpacing : 1.0f);
    const int row = alignment / 3 % 3, col = alignment % 3;
    const float block = lh * static_cast<float>(n - 1) + (ascent_ - descent_) * f;
    float top = row == 0 ? box.max.y : row == 1 ? box.center().y + block * 0.5f : box.min.y + block;
    float baseline = top - ascent_ * f;
    for (int l = 0; l < n; ++l, baseline -= lh) {
        float x = col == 0 ? box.min.x : col == 1 ? box.center().x - lines[l].width * 0.5f : box.max.x - lines[l].width;
        for (size_t i = lines[l].begin; i < lines[l].end;) {
            const Glyph& g = glyph(nextCodepoint(text, i));
            if (g.x1 > g.x0)
                emit(GlyphQuad{Vec2(x + g.x0 * f, baseline + g.y0 * f), Vec2(x + g.x1 * f, baseline + g.y1 * f),
                               Vec2(g.u0, g.v1), Vec2(g.u1, g.v0)});
            x += g.advance * f;
        }
    }
    return n;
}

}  // namespace sk::gfx
