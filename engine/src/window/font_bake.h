// Baking a TrueType font into the signed-distance atlas the text is drawn
// from, on the CPU only (the GL upload is Font's): a font file is checked
// whole (truetype_check.h) before stb_truetype reads any of it, so a damaged
// one is refused with a reason instead of being read out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sk::gfx {

struct Glyph {
    uint32_t codepoint = 0;
    // The quad relative to the pen on the baseline, y up, in baked pixels.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 at the glyph's top
    float advance = 0;
};

struct FontBake {
    static constexpr float kBakeSize = 48;  // pixels of line (ascent - descent) baked
    static constexpr int kAtlasSize = 1024;
    // A glyph taller or wider than this many lines is taken for damage.
    static constexpr float kMaxGlyphLines = 4;
    // The distance field costs pixels times outline vertices per glyph; a
    // font asking for more than this in all is refused rather than baked for
    // minutes. The game's font needs about a tenth of it (1.4e7).
    static constexpr double kMaxBakeWork = 1.5e8;

    std::vector<unsigned char> atlas;  // kAtlasSize squared, one byte a pixel
    float ascent = 0, descent = 0, lineGap = 0;
    std::vector<Glyph> direct;  // codepoints below 512, by codepoint
    std::vector<Glyph> others;  // the rest, sorted by codepoint
};

// Bakes the signs the game's text uses from the font file's bytes. False with
// `why` if the font is damaged or not one that can be read.
bool bakeFont(const unsigned char* data, size_t size, FontBake& out, std::string& why);

}  // namespace sk::gfx
