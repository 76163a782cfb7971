/*
 * Turns font bytes into a distance-field atlas and the metrics for placing each sign. Each glyph
 * is checked, charged against a work budget, rendered by stb_truetype and packed into the atlas in
 * rows from left to right. Outlines are in font units until multiplied by scale; quads and
 * advances come out in baked pixels. A damaged or too costly glyph fails the whole bake, whereas
 * one the font lacks is skipped.
 */
#include "font_bake.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "truetype_check.h"

namespace sk::gfx {

namespace {

// Pixels of distance field around each outline; the field falls by 128 / 5 = 25.6 per pixel,
// reaching 0 at this distance outside the edge.
constexpr int kPadding = 5;

void addRange(std::vector<uint32_t>& out, uint32_t a, uint32_t b) {
    for (uint32_t c = a; c <= b; ++c) out.push_back(c);
}

// What the game's text uses: ASCII, Latin-1 and Latin Extended-A, and a few
// signs (stars, arrows, the euro, dashes and quotes).
std::vector<uint32_t> codepoints() {
    std::vector<uint32_t> cps;
    addRange(cps, 32, 126);
    addRange(cps, 160, 383);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u,
                       0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2713u, 0x25B6u, 0x23F8u})
        cps.push_back(c);
    return cps;
}

std::string signName(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", cp);
    return buf;
}

}  // namespace

// The result is reset first and filled as the bake goes on, so after a false return it may be
// partly filled and should not be used.
bool bakeFont(const unsigned char* data, size_t size, FontBake& out, std::string& why) {
    out = FontBake{};
    TrueTypeFont font;
    if (!font.open(data, size, why)) return false;
    stbtt_fontinfo info;
    // open() checked that the file is one font, starting at byte 0.
    if (!stbtt_InitFont(&info, data, 0)) {
        why = "not a TrueType font";
        return false;
    }
    // Ascent to descent becomes kBakeSize pixels: 1900 and -500 units span 2400, giving a scale of
    // 0.02.
    const float scale = FontBake::kBakeSize / static_cast<float>(font.ascent() - font.descent());
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    out.ascent = static_cast<float>(asc) * scale;
    out.descent = static_cast<float>(desc) * scale;
    out.lineGap = static_cast<float>(gap) * scale;
    // The size limit turned back into font units, to compare with unscaled boxes: 4 * 48 / 0.02 =
    // 9600.
    const int maxUnits = static_cast<int>(FontBake::kMaxGlyphLines * FontBake::kBakeSize / scale);

    out.atlas.assign(static_cast<size_t>(FontBake::kAtlasSize) * FontBake::kAtlasSize, 0);
    // The pen starts one texel in and leaves one between glyphs, so linear filtering at a quad's
    // edge does not pick up a neighbour.
    int penX = 1, penY = 1, rowH = 0;
    double work = 0;
    out.direct.assign(512, Glyph{});
    for (uint32_t cp : codepoints()) {
        const int index = font.glyphIndex(cp);
        // Index 0 is TrueType's missing glyph. Skipping it leaves the table slot empty, which
        // makes the lookup fall back to '?'; the space is kept for its advance.
        if (cp != ' ' && index == 0) continue;
        int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        if (!font.checkGlyph(index, why, &bx0, &by0, &bx1, &by1)) {
            why = "the glyph of " + signName(cp) + " is damaged (" + why + ")";
            return false;
        }
        if (std::max({std::abs(bx0), std::abs(by0), std::abs(bx1), std::abs(by1)}) > maxUnits) {
            why = "the glyph of " + signName(cp) + " is far larger than a line of text";
            return false;
        }
        // The cost is estimated before rendering. A box of 1000 by 1500 units at scale 0.02 is 32
        // by 42 pixels with its margins, so 1344, times the outline's size.
        const double pixels = (static_cast<double>(bx1 - bx0) * scale + 2 * kPadding + 2) *
                              (static_cast<double>(by1 - by0) * scale + 2 * kPadding + 2);
        work += pixels * font.outlineSize(index);
        if (work > FontBake::kMaxBakeWork) {
            why = "the glyphs' outlines are too complex to bake (at " + signName(cp) + ")";
            return false;
        }
        Glyph g;
        g.codepoint = cp;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
        g.advance = static_cast<float>(std::max(adv, 0)) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetGlyphSDF(&info, scale, index, kPadding, 128, 128.0f / kPadding, &w, &h, &xoff, &yoff);
        // A sign without an outline, such as the space, has no bitmap; it keeps its advance and an
        // empty quad that layout() does not emit.
        if (sdf) {
            // The row is full: the next one starts below the tallest glyph of this one.
            if (penX + w + 1 > FontBake::kAtlasSize) {
                penX = 1;
                penY += rowH + 1;
                rowH = 0;
            }
            if (penY + h + 1 > FontBake::kAtlasSize) {
                stbtt_FreeSDF(sdf, nullptr);
                break;  // the atlas is full: the remaining signs draw as '?'
            }
            for (int y = 0; y < h; ++y)
                std::copy(sdf + y * w, sdf + (y + 1) * w,
                          out.atlas.begin() + static_cast<ptrdiff_t>((penY + y) * FontBake::kAtlasSize + penX));
            stbtt_FreeSDF(sdf, nullptr);
            g.x0 = static_cast<float>(xoff);
            g.x1 = static_cast<float>(xoff + w);
            // The offset counts downwards from the baseline, the quad upwards: yoff -30 with h 36
            // gives a top of 30 and a bottom of -6.
            g.y1 = static_cast<float>(-yoff);
            g.y0 = static_cast<float>(-(yoff + h));
            const float inv = 1.0f / FontBake::kAtlasSize;
            g.u0 = static_cast<float>(penX) * inv;
            g.u1 = static_cast<float>(penX + w) * inv;
            g.v0 = static_cast<float>(penY) * inv;
            g.v1 = static_cast<float>(penY + h) * inv;
            penX += w + 1;
            rowH = std::max(rowH, h);
        }
        if (cp < 512)
            out.direct[cp] = g;
        else
            out.others.push_back(g);
    }
    // Needed for the binary search in Font::glyph(); the list of signs is not in order, with
    // 0x25B6 before 0x23F8.
    std::sort(out.others.begin(), out.others.end(),
              [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
    why.clear();
    return true;
}

}  // namespace sk::gfx
