// Bounded TrueType table reading (see truetype_check.h).
#include "truetype_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sk::gfx {

namespace {
// Marks kept in points_ where a count would stand. All are negative, so a value of 0 or more means
// the glyph has passed and holds its count.
constexpr int kUnchecked = -2;
constexpr int kChecking = -3;
constexpr int kDamaged = -1;

// Packs four characters first byte highest, the order u32 reads them from the file: "head" becomes
// 0x68656164. The unsigned char casts keep a negative char from spreading its sign over the higher
// bytes.
uint32_t tag(const char* t) {
    return static_cast<uint32_t>(static_cast<unsigned char>(t[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(t[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(t[2])) << 8 | static_cast<unsigned char>(t[3]);
}
}  // namespace

// Fonts store numbers high byte first: bytes 01 02 read as 258. There is no bounds check here or
// in u32, so each caller must know beforehand that the bytes lie in the file.
uint16_t TrueTypeFont::u16(uint32_t at) const {
    return static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]);
}
// The bytes are widened before the shift, since a byte of 0x80 or more shifted by 24 would not fit
// in a signed int.
uint32_t TrueTypeFont::u32(uint32_t at) const {
    return static_cast<uint32_t>(data_[at]) << 24 | static_cast<uint32_t>(data_[at + 1]) << 16 |
           static_cast<uint32_t>(data_[at + 2]) << 8 | data_[at + 3];
}

// Keeps the pointer without copying the data, so the buffer must outlive every later call on this
// object. The other methods read through the spans, counts and formats set here and rely on the
// checks made here, so they may be called only after this returns true.
bool TrueTypeFont::open(const unsigned char* data, size_t size, std::string& why) {
    data_ = data;
    size_ = size;
    // Twelve bytes is the fixed header, which the reads at 0 and 4 below need. The upper limit
    // lets any offset within the file fit in 32 bits.
    if (size < 12 || size > 0x7FFFFFFF) {
        why = size < 12 ? "too short for a font" : "too large for a font";
        return false;
    }
    const uint32_t version = u32(0);
    if (version == tag("ttcf")) {
        why = "a font collection, not a single font";
        return false;
    }
    if (version == tag("OTTO")) {
        why = "an OpenType font with PostScript outlines (only TrueType outlines are read)";
        return false;
    }
    if (version != 0x00010000u && version != tag("true")) {
        why = "not a TrueType font (no TrueType header)";
        return false;
    }
    const uint32_t tables = u16(4);
    // The directory has one 16-byte record a table after the 12-byte header: 10 tables need 172
    // bytes.
    if (12 + 16ull * tables > size) {
        why = "the table directory runs past the end of the file";
        return false;
    }
    Span cmap, head, hhea, maxp;
    for (uint32_t i = 0; i < tables; ++i) {
        const uint32_t rec = 12 + 16 * i;
        // A record is tag, checksum, offset and length, four bytes each; the checksum at rec + 4
        // is not read. The length is then compared with what is left after the offset, because at
        // + len could wrap round in 32 bits.
        const uint32_t t = u32(rec), at = u32(rec + 8), len = u32(rec + 12);
        // Every table must lie in the file: stb looks some up (kern, GPOS) by itself.
        if (at > size || len > size - at) {
            why = "table " + std::to_string(i) + " lies outside the file";
            return false;
        }
        // If a tag appears twice the later record wins. Tables not named here are only checked to
        // lie in the file.
        Span s{at, len};
        if (t == tag("cmap")) cmap = s;
        else if (t == tag("head")) head = s;
        else if (t == tag("hhea")) hhea = s;
        else if (t == tag("maxp")) maxp = s;
        else if (t == tag("hmtx")) hmtx_ = s;
        else if (t == tag("loca")) loca_ = s;
        else if (t == tag("glyf")) glyf_ = s;
    }
    struct Need {
        const char* name;
        const Span& span;
        uint32_t size;
    };
    // The sizes cover the fixed fields read below: head is read up to byte 52, hhea up to 36, maxp
    // up to 6. Glyf may be empty, as in a font whose glyphs are all blank, so its minimum is 0 and
    // its absence is tested by offset afterwards.
    for (const Need& n : {Need{"cmap", cmap, 4}, Need{"head", head, 54}, Need{"hhea", hhea, 36},
                          Need{"maxp", maxp, 6}, Need{"hmtx", hmtx_, 4}, Need{"loca", loca_, 2},
                          Need{"glyf", glyf_, 0}}) {
        if (n.span.at == 0 && n.span.size == 0 && n.size > 0) {
            why = std::string("the '") + n.name + "' table is missing";
            return false;
        }
        if (n.span.size < n.size) {
            why = std::string("the '") + n.name + "' table is too short";
            return false;
        }
    }
    if (glyf_.at == 0) {
        why = "the 'glyf' table is missing";
        return false;
    }
    unitsPerEm_ = u16(head.at + 18);
    if (unitsPerEm_ < 16 || unitsPerEm_ > 16384) {
        why = "the font's units per em (" + std::to_string(unitsPerEm_) + ") are outside 16 to 16384";
        return false;
    }
    // Format 0 stores 16-bit offsets halved, format 1 stores full 32-bit offsets; glyphSpan knows
    // only these two.
    locFormat_ = static_cast<int16_t>(u16(head.at + 50));
    if (locFormat_ != 0 && locFormat_ != 1) {
        why = "unknown glyph location format " + std::to_string(locFormat_);
        return false;
    }
    ascent_ = static_cast<int16_t>(u16(hhea.at + 4));
    descent_ = static_cast<int16_t>(u16(hhea.at + 6));
    // Descent is normally negative, so the difference is the full height: 800 and -200 give 1000.
    // For 1000 units per em anything under 250 is refused, including a zero or negative height.
    if (ascent_ - descent_ < unitsPerEm_ / 4) {
        why = "the line height (ascent " + std::to_string(ascent_) + ", descent " + std::to_string(descent_) +
              ") is not a usable size";
        return false;
    }
    numGlyphs_ = u16(maxp.at + 4);
    if (numGlyphs_ == 0) {
        why = "the font has no glyphs";
        return false;
    }
    // The first longMetrics glyphs take 4 bytes each (advance and side bearing), the rest 2 (side
    // bearing alone): 100 glyphs with 40 long ones need 160 + 120 = 280 bytes. The test in the sum
    // keeps the subtraction from wrapping when there are more long metrics than glyphs.
    const uint32_t longMetrics = u16(hhea.at + 34);
    const uint64_t metricsBytes =
        4ull * longMetrics + 2ull * (static_cast<uint32_t>(numGlyphs_) > longMetrics ? numGlyphs_ - longMetrics : 0);
    // At least one long metric is needed, as the glyphs without an advance of their own use the
    // last one.
    if (longMetrics == 0 || metricsBytes > hmtx_.size) {
        why = "the horizontal metrics do not cover the glyphs";
        return false;
    }
    // One entry more than there are glyphs, since a glyph ends where the next begins: 100 glyphs
    // in the short format need 202 bytes.
    const uint64_t locaBytes = (locFormat_ ? 4ull : 2ull) * (static_cast<uint64_t>(numGlyphs_) + 1);
    if (locaBytes > loca_.size) {
        why = "the glyph locations do not cover the " + std::to_string(numGlyphs_) + " glyphs";
        return false;
    }
    // Every glyph's span is tested once here, which is why checkGlyph and outlinePoints can ignore
    // what glyphSpan returns.
    for (int g = 0; g < numGlyphs_; ++g) {
        Span s;
        if (!glyphSpan(g, s)) {
            why = "glyph " + std::to_string(g) + " lies outside the glyph data";
            return false;
        }
    }

    // The character map: stb's own pick needs a Unicode or Windows record; the
    // lookup itself is done here, preferring full Unicode (format 12) to the
    // basic plane (format 4).
    const uint32_t maps = u16(cmap.at + 2);
    if (4 + 8ull * maps > cmap.size) {
        why = "the character map's records run past its table";
        return false;
    }
    bool stbFinds = false;
    int best = 0;
    for (uint32_t i = 0; i < maps; ++i) {
        const uint32_t rec = cmap.at + 4 + 8 * i;
        const uint16_t platform = u16(rec), encoding = u16(rec + 2);
        const uint32_t off = u32(rec + 4);
        // Platform 0 is Unicode in any encoding; platform 3 is Windows, where 1 is the basic plane
        // and 10 is full Unicode.
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode) continue;
        stbFinds = true;
        // From here on a map that is cut short or of another format is skipped, not fatal, so a
        // later usable record can still serve. Four bytes cover the format and format 4's length.
        if (off > cmap.size || cmap.size - off < 4) continue;
        const uint32_t at = cmap.at + off;
        const uint16_t format = u16(at);
        uint32_t len = 0;
        if (format == 4) {
            len = u16(at + 2);
        } else if (format == 12) {
            // Format 12 has a 32-bit length at 4 and its group count at 12, so its header must be
            // there in full before either is read.
            if (cmap.size - off < 16) continue;
            len = u32(at + 4);
        } else {
            continue;
        }
        if (len > cmap.size - off) continue;
        if (format == 4) {
            if (len < 14) continue;
            const uint32_t segs = u16(at + 6) / 2u;
            // Four 2-byte arrays of segs entries, a 14-byte header and 2 bytes of padding: 10
            // segments need 96 bytes. This lets lookUp4 read the arrays without further checks.
            if (16 + 8ull * segs > len) continue;
        } else {
            // Each group is 12 bytes. The 64-bit product keeps a huge group count from wrapping to
            // a small one, and the 16 also turns away a length shorter than the header.
            if (16 + 12ull * u32(at + 12) > len) continue;
        }
        const int rank = format == 12 ? 2 : 1;
        // Strictly greater, so the first of several maps of the same rank is kept.
        if (rank > best) {
            best = rank;
            map_ = Span{at, len};
            mapFormat_ = format;
        }
    }
    if (!stbFinds || best == 0) {
        why = "the font has no Unicode character map that can be read";
        return false;
    }
    // Outlines are not examined yet: each glyph is checked when checkGlyph first reaches it, and
    // the result is remembered in these two.
    points_.assign(static_cast<size_t>(numGlyphs_), kUnchecked);
    extent_.assign(static_cast<size_t>(numGlyphs_), 0.0);
    return true;
}

// The glyph must be in 0 to numGlyphs_ - 1, as the entry after it is read too. In the short format
// stored values 50 and 80 mean bytes 100 to 160 of glyf. On false, out is left as it was.
bool TrueTypeFont::glyphSpan(int glyph, Span& out) const {
    uint64_t a, b;
    if (locFormat_ == 0) {
        a = 2ull * u16(loca_.at + 2u * static_cast<uint32_t>(glyph));
        b = 2ull * u16(loca_.at + 2u * static_cast<uint32_t>(glyph) + 2);
    } else {
        a = u32(loca_.at + 4u * static_cast<uint32_t>(glyph));
        b = u32(loca_.at + 4u * static_cast<uint32_t>(glyph) + 4);
    }
    if (a > b || b > glyf_.size) return false;
    out = Span{glyf_.at + static_cast<uint32_t>(a), static_cast<uint32_t>(b - a)};
    return true;
}

// Finds the first segment whose end reaches the codepoint, which relies on the segments being
// sorted by end. If that one starts after the codepoint, it falls in a gap and has no glyph.
int TrueTypeFont::lookUp4(uint32_t cp) const {
    if (cp > 0xFFFF) return 0;
    const uint32_t segs = u16(map_.at + 6) / 2u;
    const uint32_t ends = map_.at + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                   ranges = deltas + 2 * segs;
    for (uint32_t s = 0; s < segs; ++s) {
        if (u16(ends + 2 * s) < cp) continue;
        const uint32_t start = u16(starts + 2 * s);
        if (start > cp) return 0;
        const uint16_t delta = u16(deltas + 2 * s);
        const uint16_t range = u16(ranges + 2 * s);
        // The sum is meant to wrap at 16 bits: codepoint 65 with delta 65507 makes 65572, which is
        // glyph 36.
        if (range == 0) return static_cast<uint16_t>(cp + delta);
        // A range offset counts from its own entry's place in the array, so it can point anywhere
        // beyond; hence the 64-bit sum and the check against the map's end.
        const uint64_t at = static_cast<uint64_t>(ranges) + 2 * s + range + 2 * (cp - start);
        if (at + 2 > static_cast<uint64_t>(map_.at) + map_.size) return 0;
        const uint16_t g = u16(static_cast<uint32_t>(at));
        // A stored 0 means no glyph and must not have the delta added.
        return g == 0 ? 0 : static_cast<uint16_t>(g + delta);
    }
    return 0;
}

int TrueTypeFont::lookUp12(uint32_t cp) const {
    const uint32_t groups = u32(map_.at + 12);
    for (uint32_t i = 0; i < groups; ++i) {
        const uint32_t g = map_.at + 16 + 12 * i;
        const uint32_t first = u32(g), last = u32(g + 4);
        if (cp < first || cp > last) continue;
        // Added in 64 bits so that a large start glyph cannot wrap round to a valid index.
        const uint64_t glyph = static_cast<uint64_t>(u32(g + 8)) + (cp - first);
        return glyph < static_cast<uint64_t>(numGlyphs_) ? static_cast<int>(glyph) : 0;
    }
    return 0;
}

int TrueTypeFont::glyphIndex(uint32_t codepoint) const {
    const int g = mapFormat_ == 12 ? lookUp12(codepoint) : mapFormat_ == 4 ? lookUp4(codepoint) : 0;
    // lookUp4 can give any 16-bit number, so the glyph count is applied here; glyph 0 is the
    // font's missing glyph.
    return g > 0 && g < numGlyphs_ ? g : 0;
}

// The box pointers are written only on success. A glyph with no data passes with a box of all
// zeros.
bool TrueTypeFont::checkGlyph(int glyph, std::string& why, int* x0, int* y0, int* x1, int* y1) {
    if (glyph < 0 || glyph >= numGlyphs_) {
        why = "glyph " + std::to_string(glyph) + " is not in the font";
        return false;
    }
    if (outlinePoints(glyph, 0, why) < 0) return false;
    Span s;
    glyphSpan(glyph, s);
    int box[4] = {0, 0, 0, 0};
    // The box follows the 2-byte contour count. outlinePoints has already refused data shorter
    // than the 10-byte header, so these reads stay inside the glyph.
    if (s.size > 0)
        for (int i = 0; i < 4; ++i) box[i] = static_cast<int16_t>(u16(s.at + 2 + 2 * static_cast<uint32_t>(i)));
    if (x0) *x0 = box[0];
    if (y0) *y0 = box[1];
    if (x1) *x1 = box[2];
    if (y1) *y1 = box[3];
    return true;
}

// Works depth first, calling itself for each part of a composite, and keeps every finished result
// in points_, so a part shared by many glyphs is walked once. The glyph must be in range, since it
// is used as an index at once.
int TrueTypeFont::outlinePoints(int glyph, int depth, std::string& why) {
    int& known = points_[static_cast<size_t>(glyph)];
    if (known == kDamaged) {
        why = "glyph " + std::to_string(glyph) + " is damaged";
        return -1;
    }
    if (known >= 0) return known;
    // If A is built of B and B of A, the second visit to A finds it still marked as being checked.
    // The -1 makes B, then A, mark themselves damaged on the way back.
    if (known == kChecking || depth > kMaxComponentDepth) {
        why = "glyph " + std::to_string(glyph) + " is built of itself or nests too deep";
        return -1;
    }
    // Records the verdict as well as the reason, so a later call stops at the first test above.
    auto damaged = [&](const std::string& what) {
        why = "glyph " + std::to_string(glyph) + ": " + what;
        points_[static_cast<size_t>(glyph)] = kDamaged;
        return -1;
    };
    Span s;
    glyphSpan(glyph, s);
    // No data at all is valid: a space, for example.
    if (s.size == 0) return known = 0;
    if (s.size < 10) return damaged("shorter than its header");
    const uint32_t end = s.at + s.size;
    const int contours = static_cast<int16_t>(u16(s.at));
    const int bx0 = static_cast<int16_t>(u16(s.at + 2)), by0 = static_cast<int16_t>(u16(s.at + 4));
    const int bx1 = static_cast<int16_t>(u16(s.at + 6)), by1 = static_cast<int16_t>(u16(s.at + 8));
    if (bx0 > bx1 || by0 > by1) return damaged("its box is upside down");
    if (contours == 0) return known = 0;
    if (contours > 0) {
        // Held in 64 bits so that counts from the file can be added before the comparison with
        // end, without wrapping.
        uint64_t p = s.at + 10ull;
        if (p + 2ull * static_cast<uint32_t>(contours) + 2 > end) return damaged("its contour list runs past its end");
        int last = -1;
        std::vector<int> starts;
        starts.reserve(static_cast<size_t>(contours));
        for (int c = 0; c < contours; ++c) {
            // Each entry is the index of a contour's last point: ends 3 and 7 give starts 0 and 4
            // and 8 points in all. Strict rising means no contour is empty.
            const int e = u16(static_cast<uint32_t>(p + 2ull * static_cast<uint32_t>(c)));
            if (e <= last) return damaged("its contours do not end in rising order");
            starts.push_back(last + 1);
            last = e;
        }
        const int n = last + 1;
        // Tested before the flags are allocated, as the file can ask for up to 65536 points.
        if (n > kMaxPoints) return damaged(std::to_string(n) + " points, more than " + std::to_string(kMaxPoints));
        p += 2ull * static_cast<uint32_t>(contours);
        p += 2ull + u16(static_cast<uint32_t>(p));  // instructions
        if (p > end) return damaged("its instructions run past its end");
        std::vector<unsigned char> flags(static_cast<size_t>(n));
        for (int i = 0; i < n;) {
            if (p >= end) return damaged("its flags run past its end");
            const unsigned char f = data_[p++];
            int repeat = 0;
            // Bit 8 says that a repeat count follows: a count of 3 gives the flag to 4 points. A
            // run longer than the points left is cut at n.
            if (f & 8) {
                if (p >= end) return damaged("its flags run past its end");
                repeat = data_[p++];
            }
            for (int k = 0; k <= repeat && i < n; ++k) flags[static_cast<size_t>(i++)] = f;
        }
        uint64_t coords = 0;
        for (unsigned char f : flags) {
            // A short coordinate takes one byte, an unchanged one none, any other two; a flag of 1
            // therefore needs 4 bytes. Summing first lets the loops below read without a check at
            // each step.
            coords += (f & 2) ? 1 : (f & 16) ? 0 : 2;
            coords += (f & 4) ? 1 : (f & 32) ? 0 : 2;
        }
        if (p + coords > end) return damaged("its coordinates run past its end");
        // The coordinates as stb reads them: deltas summed, kept in 16 bits.
        double extent = 0;
        // All x deltas are stored before all y deltas, so p simply runs on from one axis to the
        // next.
        for (int axis = 0; axis < 2; ++axis) {
            const unsigned char shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            int32_t at = 0;
            for (unsigned char f : flags) {
                // For a short delta the same bit is its sign, set for plus; for a long one it
                // means no change and no bytes.
                if (f & shortBit) {
                    const int d = data_[p++];
                    at += (f & sameBit) ? d : -d;
                } else if (!(f & sameBit)) {
                    at += static_cast<int16_t>(u16(static_cast<uint32_t>(p)));
                    p += 2;
                }
                // A sum of 40000 counts as -25536, so 25536 is what is compared.
                extent = std::max(extent, static_cast<double>(std::abs(static_cast<int>(static_cast<int16_t>(at)))));
            }
        }
        extent_[static_cast<size_t>(glyph)] = extent;
        // stb looks one point ahead of a contour that starts off the curve.
        for (int st : starts)
            if (!(flags[static_cast<size_t>(st)] & 1) && st == n - 1)
                return damaged("its last contour is a single point off the curve");
        // Two more for each contour: 8 points in 2 contours count as 12.
        return known = n + 2 * contours;
    }
    // Must be set before the parts are visited, or a glyph that contains itself would not be
    // noticed.
    known = kChecking;
    uint64_t p = s.at + 10ull;
    int total = 0;
    for (bool more = true; more;) {
        if (p + 4 > end) return damaged("its parts run past its end");
        const uint16_t f = u16(static_cast<uint32_t>(p)), part = u16(static_cast<uint32_t>(p + 2));
        p += 4;
        // Bit 2 says the arguments are x and y offsets; without it they are point numbers.
        if (!(f & 2)) return damaged("a part placed by matching points (not supported)");
        const uint64_t args = p;
        // Bit 1 makes the two arguments 16-bit instead of 8-bit. Then come one scale, two scales
        // or a full 2 x 2 matrix, and all of it is measured before any is read.
        p += (f & 1) ? 4 : 2;
        const uint64_t scales = p;
        if (f & 8) p += 2;
        else if (f & 0x40) p += 4;
        else if (f & 0x80) p += 8;
        if (p > end) return damaged("its parts run past its end");
        // The part's placement as stb applies it: (a b; c d) and an offset (e, f).
        auto s16 = [&](uint64_t at) { return static_cast<double>(static_cast<int16_t>(u16(static_cast<uint32_t>(at)))); };
        auto s8 = [&](uint64_t at) { return static_cast<double>(static_cast<signed char>(data_[at])); };
        const double e = (f & 1) ? s16(args) : s8(args), fo = (f & 1) ? s16(args + 2) : s8(args + 1);
        double a = 1, b = 0, c = 0, d = 1;
        if (f & 8) {
            // Scales are fixed point with 14 fraction bits: 16384 is 1 and 8192 is a half.
            a = d = s16(scales) / 16384;
        } else if (f & 0x40) {
            a = s16(scales) / 16384;
            d = s16(scales + 2) / 16384;
        } else if (f & 0x80) {
            a = s16(scales) / 16384;
            b = s16(scales + 2) / 16384;
            c = s16(scales + 4) / 16384;
            d = s16(scales + 6) / 16384;
        }
        // Must come before the call below, which indexes points_ and extent_ with the part's
        // number.
        if (part >= numGlyphs_) return damaged("a part names glyph " + std::to_string(part) + ", not in the font");
        std::string inner;
        const int n = outlinePoints(part, depth + 1, inner);
        if (n < 0) {
            why = "glyph " + std::to_string(glyph) + ": " + inner;
            points_[static_cast<size_t>(glyph)] = kDamaged;
            return -1;
        }
        // The offset is scaled along with the part. These are upper bounds, taking both
        // coordinates at the part's extent: scale 0.5, extent 1000 and x offset 200 give 0.5 *
        // (500 + 200) = 350.
        const double m = std::sqrt(a * a + b * b), nn = std::sqrt(c * c + d * d);
        const double partExtent = extent_[part];
        const double x = m * (std::abs(a) * partExtent + std::abs(c) * partExtent + std::abs(e));
        const double y = nn * (std::abs(b) * partExtent + std::abs(d) * partExtent + std::abs(fo));
        if (std::max(x, y) > kMaxCoordinate) return damaged("a part is placed outside the coordinates a glyph can have");
        // The largest over all parts, which an outer composite then uses as this glyph's own
        // extent.
        extent_[static_cast<size_t>(glyph)] = std::max(extent_[static_cast<size_t>(glyph)], std::max(x, y));
        total += n;
        // Checked after every part, because composites that use a part twice at each level double
        // the count each time while the file stays small.
        if (total > kMaxPoints * 2) return damaged("its parts add up to more than " + std::to_string(kMaxPoints * 2) + " points");
        more = (f & 0x20) != 0;
    }
    // Replaces the being-checked mark with the final count.
    return points_[static_cast<size_t>(glyph)] = total;
}

}  // namespace sk::gfx
