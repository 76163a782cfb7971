// TrueType fonts: the table checks, then everything stb_truetype reads of
// what passed. The signed-distance bake costs far more than the reading, so
// every input has its glyphs checked and read by stb, and one in eight (by its
// bytes, so a run repeats) is baked whole as the game does.
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "font_bake.h"
#include "truetype_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sk::gfx::TrueTypeFont font;
    std::string why;
    if (!font.open(data, size, why)) return 0;
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data, 0)) return 0;
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    for (int g = 0; g < std::min(font.glyphCount(), 512); ++g) {
        if (!font.checkGlyph(g, why)) continue;
        int adv = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphHMetrics(&info, g, &adv, &lsb);
        stbtt_GetGlyphBox(&info, g, &x0, &y0, &x1, &y1);
        stbtt_vertex* vertices = nullptr;
        if (stbtt_GetGlyphShape(&info, g, &vertices) > 0) stbtt_FreeShape(&info, vertices);
    }
    for (uint32_t cp = 0; cp < 0x300; ++cp) font.glyphIndex(cp);
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    if (hash % 8 == 0) {
        sk::gfx::FontBake bake;
        sk::gfx::bakeFont(data, size, bake, why);
    }
    return 0;
}
