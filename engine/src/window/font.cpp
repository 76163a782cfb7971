/*
 * Loads a font into one GL texture and a set of glyph tables, then measures and wraps UTF-8 text
 * against them. load() has to come first: it fills direct_ with 512 entries, on failure too, and
 * glyph() indexes that table directly. Text runs through nextCodepoint() and glyph() one sign at a
 * time, with widths in baked pixels until they are scaled by size / kBakeSize. The texture belongs
 * to the object, so destruction and reloading need a current GL context.
 */
#include "font.h"

#include <algorithm>

#include "engine/file_read.h"

namespace sk::gfx {

// Needs i < s.size(), as the first byte is read unchecked. The lead byte gives the number of bytes
// to follow, each adding six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return '?';
    uint32_t cp = b & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call starts on it and a newline after a
        // cut-off sequence still ends its line.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

Font::~Font() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool Font::load(const std::string& path, std::string& error) {
    std::vector<unsigned char> ttf;
    FontBake bake;
    std::string why;
    bool ok = readFileLimited(path, file_limits::kFont, ttf, error) == FileRead::Ok;
    if (ok && !bakeFont(ttf.data(), ttf.size(), bake, why)) {
        error = path + ": the font cannot be used: " + why;
        ok = false;
    }
    if (!ok) {
        // No glyphs, but line metrics of a common font, so layout stays sane.
        bake = FontBake{};
        bake.ascent = kBakeSize * 0.76f;
        bake.descent = -kBakeSize * 0.24f;
        bake.direct.assign(512, Glyph{});
        bake.atlas.assign(1, 0);
    }
    ascent_ = bake.ascent;
    descent_ = bake.descent;
    lineGap_ = bake.lineGap;
    direct_ = std::move(bake.direct);
    others_ = std::move(bake.others);
    // Copied after direct_ is in place; following a failed load this is an empty glyph with no
    // advance.
    missing_ = direct_['?'];

    const int side = ok ? kAtlasSize : 1;
    if (texture_) glDeleteTextures(1, &texture_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Atlas rows are packed single bytes, while GL assumes rows starting on four-byte boundaries
    // by default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, bake.atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return ok;
}

// Table slots that were never baked hold codepoint 0, so the comparison sends them to missing_.
// Codepoint 0 would match such a slot, which the advance test catches; a space may have no
// advance.
const Glyph& Font::glyph(uint32_t cp) const {
    if (cp < 512) {
        const Glyph& g = direct_[cp];
        return g.codepoint == cp && (cp == ' ' || g.advance > 0) ? g : missing_;
    }
    auto it = std::lower_bound(others_.begin(), others_.end(), cp,
                               [](const Glyph& g, uint32_t c) { return g.codepoint < c; });
    return it != others_.end() && it->codepoint == cp ? *it : missing_;
}

float Font::lineWidth(std::string_view text, float size) const {
    float w = 0;
    for (size_t i = 0; i < text.size() && text[i] != '\n';) w += glyph(nextCodepoint(text, i)).advance;
    return w * size / kBakeSize;
}

// Greedy wrapping in one pass: a line is cut when the next sign would overflow it. Lines past
// kMaxLines are dropped, and lines must have room for that many.
int Font::breakLines(std::string_view text, float size, float wrapWidth, Line* lines) const {
    const float f = size / kBakeSize;
    int n = 0;
    size_t lineStart = 0;
    float width = 0;
    size_t lastSpace = std::string_view::npos;
    float widthAtSpace = 0;
    auto push = [&](size_t end, float w) {
        if (n < kMaxLines) lines[n++] = Line{lineStart, end, w};
    };
    for (size_t i = 0; i < text.size();) {
        size_t at = i;
        uint32_t cp = nextCodepoint(text, i);
        if (cp == '\n') {
            push(at, width);
            lineStart = i;
            width = 0;
            lastSpace = std::string_view::npos;
            continue;
        }
        float adv = glyph(cp).advance * f;
        if (cp == ' ') {
            lastSpace = at;
            widthAtSpace = width;
        }
        // Half a pixel of slack absorbs rounding. A line keeps at least one sign however narrow
        // the box, and spaces may hang over the edge.
        if (wrapWidth > 0 && width + adv > wrapWidth + 0.5f && at > lineStart && cp != ' ') {
            if (lastSpace != std::string_view::npos && lastSpace > lineStart) {
                // Break at the last space; the word carries over.
                push(lastSpace, widthAtSpace);
                lineStart = lastSpace + 1;
                // With 60 before the space, a space of 10 and 100 so far, the carried word is 30
                // wide.
                width = width - widthAtSpace - glyph(' ').advance * f;
            } else {
                push(at, width);
                lineStart = at;
                width = 0;
            }
            lastSpace = std::string_view::npos;
        }
        width += adv;
    }
    // The last line has no newline to end it; text ending in a newline gets an empty line here.
    push(text.size(), width);
    return n;
}

}  // namespace sk::gfx
