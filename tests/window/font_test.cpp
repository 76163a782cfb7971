// The font file: a damaged or hostile font is refused with a reason before
// stb_truetype reads any of it (stb trusts every offset it reads), and the
// real one bakes the signs the game's text uses.
#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "font_bake.h"
#include "truetype_check.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The file is read once, on the first call, and the tests share it by const reference, so a test
// that wants damage patches a copy. A file that does not open gives an empty vector here, not an
// error.
const Bytes& realFont() {
    static const Bytes bytes = [] {
        std::ifstream in(std::string(SK_DEFAULT_CONTENT_DIR) + "/fonts/DejaVuSans.ttf", std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// TrueType stores numbers high byte first: 00 01 00 00 reads as 65536. The top byte is widened
// before its shift, since 0x80 or more shifted by 24 does not fit a signed int. The caller keeps
// at + 3 inside b.
uint32_t u32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3];
}
uint16_t u16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
// Overwrites two bytes in place, high byte first, so the file's size and every other offset stay
// as they were.
void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, static_cast<uint16_t>(v >> 16));
    put16(b, at + 2, static_cast<uint16_t>(v));
}

// The directory record of a table, and where the table starts.
size_t record(const Bytes& b, const char* tag) {
    for (size_t i = 0; i < u16(b, 4); ++i) {
        // The header is 12 bytes, with the table count at byte 4, and each record takes 16, so the
        // third table's record starts at 12 + 32 = 44.
        const size_t rec = 12 + 16 * i;
        if (std::equal(tag, tag + 4, b.begin() + static_cast<long>(rec))) return rec;
    }
    ADD_FAILURE() << "no table " << tag;
    // A function that returns a value cannot use a fatal assertion, so the failure is recorded and
    // the first record's place lets the caller carry on.
    return 12;
}
// A record holds tag, checksum, offset and length, four bytes each: the offset is at +8, and the
// length that one case below patches is at +12.
size_t table(const Bytes& b, const char* tag) { return u32(b, record(b, tag) + 8); }

// Where a glyph's outline starts in the file.
size_t glyphAt(const Bytes& b, int glyph) {
    const size_t loca = table(b, "loca");
    // The format field at byte 50 of 'head' is 1 for 32-bit locations. Otherwise they are 16-bit
    // and count in pairs of bytes, so a stored 300 means byte 600 of 'glyf'.
    const bool wide = u16(b, table(b, "head") + 50) == 1;
    const size_t off = wide ? u32(b, loca + 4 * static_cast<size_t>(glyph)) : 2u * u16(b, loca + 2 * static_cast<size_t>(glyph));
    return table(b, "glyf") + off;
}

// The lookup opens b through the checker, so b must still be a valid font: a case that calls this
// on its own copy has to do so before patching it.
int glyphOf(const Bytes& b, uint32_t cp) {
    sk::gfx::TrueTypeFont f;
    std::string why;
    EXPECT_TRUE(f.open(b.data(), b.size(), why)) << why;
    return f.glyphIndex(cp);
}

TEST(Font, TheGamesFontBakesItsSigns) {
    sk::gfx::FontBake bake;
    std::string why;
    ASSERT_TRUE(sk::gfx::bakeFont(realFont().data(), realFont().size(), bake, why)) << why;
    EXPECT_GT(bake.ascent, 0);
    EXPECT_LT(bake.descent, 0);
    EXPECT_GT(bake.direct['A'].advance, 0);
    EXPECT_GT(bake.direct['A'].x1, bake.direct['A'].x0);
    EXPECT_GT(bake.direct[0xE9].x1, bake.direct[0xE9].x0) << "é is made of parts";
    bool euro = false;
    // The euro sign is looked for by code point in the list, unlike the letters above, which index
    // the direct table.
    for (const auto& g : bake.others) euro |= g.codepoint == 0x20AC && g.advance > 0;
    EXPECT_TRUE(euro);
}

TEST(Font, DamagedFontsAreRefusedWithAReason) {
    // A fixed seed gives the same 5,000 bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    Bytes random(5000);
    for (auto& c : random) c = static_cast<unsigned char>(rng());
    const Bytes& real = realFont();
    // Only the end is lost: the directory at the front still gives the full offsets and lengths,
    // which now reach past the data.
    auto cut = [&](size_t n) { return Bytes(real.begin(), real.begin() + static_cast<long>(n)); };
    auto patched = [&](const std::function<void(Bytes&)>& f) {
        Bytes b = real;
        f(b);
        return b;
    };
    const int eAcute = glyphOf(real, 0xE9), letterA = glyphOf(real, 'A');
    ASSERT_GT(eAcute, 0);
    // A glyph starts with its signed contour count, negative for a composite. The cases that patch
    // byte 12 as a part's glyph number depend on this, so the test stops here if it does not hold.
    ASSERT_LT(static_cast<int16_t>(u16(real, glyphAt(real, eAcute))), 0) << "é is a composite glyph";
    const struct {
        const char* what;
        Bytes font;
        const char* reason;
    } cases[] = {
        // Both of these once crashed the window build inside stb_truetype.
        {"random bytes", random, "not a TrueType font"},
        {"the real font cut to 2,000 bytes", cut(2000), "lies outside the file"},
        {"the real font cut in half", cut(real.size() / 2), "lies outside the file"},
        {"the real font less its last byte", cut(real.size() - 1), "lies outside the file"},
        {"nothing", Bytes{}, "too short for a font"},
        {"a font collection", Bytes{'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0}, "a font collection"},
        {"PostScript outlines", Bytes{'O', 'T', 'T', 'O', 0, 0, 0, 0, 0, 0, 0, 0}, "PostScript outlines"},
        {"a directory of 65535 tables", patched([](Bytes& b) { put16(b, 4, 0xFFFF); }), "table directory runs past"},
        {"a table past the end", patched([](Bytes& b) { put32(b, record(b, "glyf") + 12, 0x7FFFFFF0); }),
         "lies outside the file"},
        {"no glyph locations", patched([](Bytes& b) { std::copy_n("xxxx", 4, b.begin() + static_cast<long>(record(b, "loca"))); }),
         "the 'loca' table is missing"},
        {"more glyphs than locations", patched([](Bytes& b) { put16(b, table(b, "maxp") + 4, 0xFFFF); }),
         "do not cover"},
        {"no horizontal metrics", patched([](Bytes& b) { put16(b, table(b, "hhea") + 34, 0); }),
         "horizontal metrics do not cover"},
        {"an unknown location format", patched([](Bytes& b) { put16(b, table(b, "head") + 50, 2); }),
         "unknown glyph location format 2"},
        {"a line of no height", patched([](Bytes& b) { put16(b, table(b, "hhea") + 6, u16(b, table(b, "hhea") + 4)); }),
         "is not a usable size"},
        {"a glyph location past the glyph data",
         patched([&](Bytes& b) {
             // Entry letterA + 1 marks where A's outline ends, so its start stays good and only
             // the end moves out. In the short format 0xFFFF means byte 131070.
             const size_t loca = table(b, "loca");
             if (u16(b, table(b, "head") + 50) == 1)
                 put32(b, loca + 4 * static_cast<size_t>(letterA) + 4, 0x7FFFFFFF);
             else
                 put16(b, loca + 2 * static_cast<size_t>(letterA) + 2, 0xFFFF);
         }),
         "lies outside the glyph data"},
        {"a glyph made of itself",
         patched([&](Bytes& b) { put16(b, glyphAt(b, eAcute) + 12, static_cast<uint16_t>(eAcute)); }),
         "built of itself"},
        {"a part that is not in the font",
         patched([&](Bytes& b) { put16(b, glyphAt(b, eAcute) + 12, 0xFFF0); }), "not in the font"},
        {"contours out of order", patched([&](Bytes& b) {
             // Contour end points follow the 10-byte glyph header, two bytes each, so the second
             // is at +12. B has an outline and two holes, hence enough contours to put out of
             // order.
             const size_t g = glyphAt(b, glyphOf(b, 'B'));
             put16(b, g + 12, 0);  // the second contour ends before the first
         }),
         "do not end in rising order"},
        {"a glyph of a million points", patched([&](Bytes& b) {
             const size_t g = glyphAt(b, letterA);
             const int contours = u16(b, g);
             // The last contour's end point is the index of the last point, so 0xFFFE claims 65535
             // points. With two contours it sits at g + 12.
             put16(b, g + 10 + 2 * static_cast<size_t>(contours - 1), 0xFFFE);
         }),
         "more than 4096"},
        {"a glyph box turned inside out", patched([&](Bytes& b) {
             const size_t g = glyphAt(b, letterA);
             // The box follows the contour count as xMin, yMin, xMax, yMax, so this sets the left
             // edge to 2000 and the right edge to 10.
             put16(b, g + 2, 2000);
             put16(b, g + 6, 10);
         }),
         "box is upside down"},
        {"a glyph of many lines", patched([&](Bytes& b) { put16(b, glyphAt(b, letterA) + 8, 30000); }),
         "far larger than a line"},
        {"no usable character map", patched([](Bytes& b) {
             const size_t cmap = table(b, "cmap");
             // Each 8-byte encoding record starts with its platform number; 7 is neither Unicode
             // (0) nor Windows (3), so no record offers a Unicode map.
             for (size_t i = 0; i < u16(b, cmap + 2); ++i) put16(b, cmap + 4 + 8 * i, 7);
         }),
         "no Unicode character map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sk::gfx::FontBake bake;
        std::string why;
        EXPECT_FALSE(sk::gfx::bakeFont(c.font.data(), c.font.size(), bake, why));
        // Matching part of the reason shows that the font was refused for the damage this case
        // made, not for something else.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// The fuzz seeds, and the inputs fuzzing found faults with, kept as regression
// cases: each bakes or is refused with a reason, without a sanitizer report.
TEST(Font, TheFuzzCorpusBakesOrIsRefused) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SK_FONT_CORPUS_DIR)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration.
        const Bytes font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        sk::gfx::FontBake bake;
        std::string why;
        if (!sk::gfx::bakeFont(font.data(), font.size(), bake, why)) {
            EXPECT_FALSE(why.empty());
        }
        // Every glyph that passes its check, read by stb as the fuzz target does
        // (a composite placing a part past 16-bit coordinates was found so).
        sk::gfx::TrueTypeFont checked;
        stbtt_fontinfo info;
        // This runs whether or not the bake succeeded. The order matters: stb is given the font
        // only after open accepts it, and info keeps pointing into font, which outlives it.
        if (checked.open(font.data(), font.size(), why) && stbtt_InitFont(&info, font.data(), 0)) {
            for (int g = 0; g < checked.glyphCount(); ++g) {
                stbtt_vertex* vertices = nullptr;
                // A glyph that fails its check is skipped, not counted as a failure. An empty one,
                // such as a space, has no vertices and nothing to free.
                if (checked.checkGlyph(g, why) && stbtt_GetGlyphShape(&info, g, &vertices) > 0)
                    stbtt_FreeShape(&info, vertices);
            }
        }
        ++files;
    }
    // Without this an empty corpus directory would pass with nothing tested.
    EXPECT_GT(files, 0);
}

}  // namespace
