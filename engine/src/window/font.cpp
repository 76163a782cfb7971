#include "font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace sk::gfx {

namespace {

constexpr int kPadding = 5;

// What the game's text uses: ASCII, Latin-1 and Latin Extended-A, and a few
// signs (stars, arrows, the euro, dashes and quotes).
void addRange(std::vector<uint32_t>& out, uint32_t a, uint32_t b) {
    for (uint32_t c = a; c <= b; ++c) out.push_back(c);
}

}  // namespace

uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return '?';
    uint32_t cp = b & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

Font::~Font() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool Font::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": the font cannot be read";
        return false;
    }
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = path + ": not a TrueType font";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = static_cast<float>(asc) * scale;
    descent_ = static_cast<float>(desc) * scale;
    lineGap_ = static_cast<float>(gap) * scale;

    std::vector<uint32_t> cps;
    addRange(cps, 32, 126);
    addRange(cps, 160, 383);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u,
                       0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2713u, 0x25B6u, 0x23F8u})
        cps.push_back(c);

    std::vector<unsigned char> atlas(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    int penX = 1, penY = 1, rowH = 0;
    direct_.assign(512, Glyph{});
    for (uint32_t cp : cps) {
        if (cp != ' ' && stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) continue;
        Glyph g;
        g.codepoint = cp;
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
        g.advance = static_cast<float>(adv) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), kPadding, 128,
                                                   128.0f / kPadding, &w, &h, &xoff, &yoff);
        if (sdf) {
            if (penX + w + 1 > kAtlasSize) {
                penX = 1;
                penY += rowH + 1;
                rowH = 0;
            }
            if (penY + h + 1 > kAtlasSize) {
                stbtt_FreeSDF(sdf, nullptr);
                break;  // the atlas is full: the remaining signs draw as '?'
            }
            for (int y = 0; y < h; ++y)
                std::copy(sdf + y * w, sdf + (y + 1) * w,
                          atlas.begin() + static_cast<ptrdiff_t>((penY + y) * kAtlasSize + penX));
            stbtt_FreeSDF(sdf, nullptr);
            g.x0 = static_cast<float>(xoff);
            g.x1 = static_cast<float>(xoff + w);
            g.y1 = static_cast<float>(-yoff);
            g.y0 = static_cast<float>(-(yoff + h));
            const float inv = 1.0f / kAtlasSize;
            g.u0 = static_cast<float>(penX) * inv;
            g.u1 = static_cast<float>(penX + w) * inv;
            g.v0 = static_cast<float>(penY) * inv;
            g.v1 = static_cast<float>(penY + h) * inv;
            penX += w + 1;
            rowH = std::max(rowH, h);
        }
        if (cp < 512)
            direct_[cp] = g;
        else
            others_.push_back(g);
    }
    std::sort(others_.begin(), others_.end(), [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
    missing_ = direct_['?'];

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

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
        if (wrapWidth > 0 && width + adv > wrapWidth + 0.5f && at > lineStart && cp != ' ') {
            if (lastSpace != std::string_view::npos && lastSpace > lineStart) {
                // Break at the last space; the word carries over.
                push(lastSpace, widthAtSpace);
                lineStart = lastSpace + 1;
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
    push(text.size(), width);
    return n;
}

}  // namespace sk::gfx
