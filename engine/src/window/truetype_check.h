// A bounded reading of a TrueType font's tables, done before stb_truetype
// sees the file: stb trusts every offset, count and length it reads, so a
// damaged or hostile font would take it outside the buffer. What passes here
// is safe to hand to stb's glyph-index calls (never its codepoint calls: the
// character map is read here, within bounds, instead).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sk::gfx {

class TrueTypeFont {
public:
    // Glyph outlines larger than these are refused: no text needs them, and
    // they would cost the signed-distance bake time and memory without bound.
    static constexpr int kMaxPoints = 4096;
    static constexpr int kMaxComponentDepth = 8;
    // stb stores outline coordinates as 16-bit integers: a composite glyph's
    // placed parts must stay inside them (with room for rounding).
    static constexpr double kMaxCoordinate = 32000;

    // Checks the table directory and the tables stb uses (cmap, head, hhea,
    // hmtx, maxp, loca, glyf). False with `why` on the first fault found.
    bool open(const unsigned char* data, size_t size, std::string& why);

    int glyphCount() const { return numGlyphs_; }
    int unitsPerEm() const { return unitsPerEm_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    // The glyph of a codepoint by the font's Unicode map, 0 where it has none.
    int glyphIndex(uint32_t codepoint) const;
    // Checks the glyph's outline (and, for a composite, its parts) lies
    // within the font and can be drawn; the box is in font units.
    bool checkGlyph(int glyph, std::string& why, int* x0 = nullptr, int* y0 = nullptr, int* x1 = nullptr,
                    int* y1 = nullptr);
    // The vertices stb makes of a checked glyph's outline (at most).
    int outlineSize(int glyph) const { return std::max(points_[static_cast<size_t>(glyph)], 0); }

private:
    struct Span {
        uint32_t at = 0, size = 0;
    };
    uint16_t u16(uint32_t at) const;
    uint32_t u32(uint32_t at) const;
    bool glyphSpan(int glyph, Span& out) const;
    // Points the outline makes in stb, or -1 (with `why`) if it is damaged.
    int outlinePoints(int glyph, int depth, std::string& why);
    int lookUp4(uint32_t cp) const;
    int lookUp12(uint32_t cp) const;

    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
    Span glyf_, loca_, hmtx_, map_;
    int mapFormat_ = 0;
    int numGlyphs_ = 0;
    int locFormat_ = 0;
    int unitsPerEm_ = 0, ascent_ = 0, descent_ = 0;
    std::vector<int> points_;     // per glyph: -2 unchecked, -3 being checked, -1 damaged, else points
    std::vector<double> extent_;  // per checked glyph: the largest coordinate stb makes of it, either axis
};

}  // namespace sk::gfx
