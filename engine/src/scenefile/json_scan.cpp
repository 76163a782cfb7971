// The scene files' own tokenizer. It walks the text once without recursion
// (nesting costs one frame on a vector, so no file can exhaust the stack).
// Strings point into the text; only those with escapes are decoded, through a
// scratch buffer, into the arena. What it must agree on with the general
// parser: whitespace is space, tab, CR and LF; a UTF-8 byte order mark may open
// the text and a NUL byte after the value ends it; strings are well-formed
// UTF-8 without raw control characters; integers that fit 64 bits (signed, or
// unsigned when positive) are integers and longer ones doubles; a double that
// overflows is refused (the general parser reports it), one that underflows
// is left to the general parser too. tools/fuzz/fuzz_scene_json.cpp holds the
// two to this.
#include "scenefile/json_scan.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "scenefile/json_assembler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sk::scenefile {

namespace {

// Bytes a string may hold as they are: not '"', '\\', a control character or
// the start of a multi-byte sequence.
struct ByteTables {
    bool plain[256];
    bool space[256];  // JSON's whitespace
    constexpr ByteTables() : plain(), space() {
        for (int c = 0; c < 256; ++c) {
            plain[c] = c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
            space[c] = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        }
    }
};
constexpr ByteTables kBytes;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at p (which starts with a byte
// of 0x80 or above), or 0.
size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    auto cont = [&](size_t i, unsigned char lo, unsigned char hi) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    const unsigned char c = p[0];
    if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Most numbers in a scene file are short decimals (0.5, 2.5, -12.25): with at
// most 15 significant digits and a power of ten up to 22 both are exact
// doubles, so one division or multiplication rounds exactly as a full
// conversion would. False for anything else. [p, end) is the number without
// its sign.
bool exactDouble(const char* p, const char* end, bool negative, double& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t mantissa = 0;
    int digits = 0, exponent = 0;
    for (; p < end && isDigit(*p); ++p, ++digits) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    if (p < end && *p == '.') {
        for (++p; p < end && isDigit(*p); ++p, ++digits, --exponent)
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (p < end) {  // an exponent: 'e' or 'E', a sign, digits
        ++p;
        const bool down = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        int e = 0;
        for (; p < end; ++p) {
            if (e > 1000) return false;
            e = e * 10 + (*p - '0');
        }
        exponent += down ? -e : e;
    }
    // Leading zeros count as digits here, which only ever sends a number to the full conversion.
    if (digits > 15 || exponent < -22 || exponent > 22) return false;
    double v = static_cast<double>(mantissa);
    v = exponent < 0 ? v / kPow10[-exponent] : v * kPow10[exponent];
    out = negative ? -v : v;
    return true;
}

class JsonScanner {
public:
    JsonScanner(std::string_view text, JsonTree& tree)
        : p_(text.data()), end_(text.data() + text.size()), out_(tree) {}

    bool run();

private:
    void skipSpace() {
        while (p_ < end_ && kBytes.space[static_cast<unsigned char>(*p_)]) ++p_;
    }
    bool take(char c) {
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        p_ += word.size();
        return true;
    }
    void skipPlain();
    bool string(std::string_view& out);
    bool escaped(const char* start, std::string_view& out);
    bool hex4(uint32_t& out);
    bool number();
    bool key();

    const char* p_;
    const char* end_;
    JsonAssembler out_;
    std::vector<char> objects_;  // per open container: 1 for an object, 0 for an array
    std::string scratch_;        // a string with escapes, decoded
};

// Moves p_ over the bytes a string holds as they are, 16 at a time where it can.
void JsonScanner::skipPlain() {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    while (end_ - p_ >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
        // As signed bytes, control characters and the bytes of multi-byte sequences are all below a space.
        const __m128i stop =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), _mm_cmplt_epi8(v, space));
        if (const int mask = _mm_movemask_epi8(stop)) {
            p_ += __builtin_ctz(static_cast<unsigned>(mask));
            return;
        }
        p_ += 16;
    }
#endif
    while (p_ < end_ && kBytes.plain[static_cast<unsigned char>(*p_)]) ++p_;
}

// p_ is on the opening quote.
bool JsonScanner::string(std::string_view& out) {
    const char* start = ++p_;
    for (;;) {
        skipPlain();
        if (p_ == end_) return false;
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            out = {start, static_cast<size_t>(p_ - start)};
            ++p_;
            return true;
        }
        if (c == '\\') return escaped(start, out);
        if (c < 0x20) return false;
        size_t n = utf8Length(reinterpret_cast<const unsigned char*>(p_), reinterpret_cast<const unsigned char*>(end_));
        if (n == 0) return false;
        p_ += n;
    }
}

// The rest of a string from its first backslash at p_.
bool JsonScanner::escaped(const char* start, std::string_view& out) {
    scratch_.assign(start, p_);
    for (;;) {
        if (p_ == end_) return false;
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            ++p_;
            out = out_.arena().copy(scratch_);
            return true;
        }
        if (c < 0x20) return false;
        if (c >= 0x80) {
            size_t n = utf8Length(reinterpret_cast<const unsigned char*>(p_), reinterpret_cast<const unsigned char*>(end_));
            if (n == 0) return false;
            scratch_.append(p_, n);
            p_ += n;
            continue;
        }
        if (c != '\\') {
            scratch_ += static_cast<char>(c);
            ++p_;
            continue;
        }
        if (++p_ == end_) return false;
        switch (*p_++) {
            case '"': scratch_ += '"'; break;
            case '\\': scratch_ += '\\'; break;
            case '/': scratch_ += '/'; break;
            case 'b': scratch_ += '\b'; break;
            case 'f': scratch_ += '\f'; break;
            case 'n': scratch_ += '\n'; break;
            case 'r': scratch_ += '\r'; break;
            case 't': scratch_ += '\t'; break;
            case 'u': {
                uint32_t cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    uint32_t low = 0;
                    if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(scratch_, cp);
                break;
            }
            default: return false;
        }
    }
}

bool JsonScanner::hex4(uint32_t& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
        int h = hexValue(*p_++);
        if (h < 0) return false;
        out = out * 16 + static_cast<uint32_t>(h);
    }
    return true;
}

// p_ is on '-' or a digit.
bool JsonScanner::number() {
    const char* start = p_;
    const bool negative = take('-');
    const char* digits = p_;
    if (take('0')) {
    } else if (p_ < end_ && *p_ >= '1' && *p_ <= '9') {
        while (p_ < end_ && isDigit(*p_)) ++p_;
    } else {
        return false;
    }
    const char* digitsEnd = p_;
    bool integral = true;
    if (take('.')) {
        if (p_ == end_ || !isDigit(*p_)) return false;
        while (p_ < end_ && isDigit(*p_)) ++p_;
        integral = false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (!take('+')) take('-');
        if (p_ == end_ || !isDigit(*p_)) return false;
        while (p_ < end_ && isDigit(*p_)) ++p_;
        integral = false;
    }
    if (integral) {
        uint64_t v = 0;
        bool fits = true;
        for (const char* d = digits; d < digitsEnd && fits; ++d) {
            const auto digit = static_cast<uint64_t>(*d - '0');
            if (v > (UINT64_MAX - digit) / 10) fits = false;
            else v = v * 10 + digit;
        }
        constexpr uint64_t kMinMagnitude = uint64_t(1) << 63;  // of INT64_MIN
        if (fits && !negative) {
            out_.unsignedInteger(v);
            return true;
        }
        if (fits && v <= kMinMagnitude) {
            out_.integer(v == kMinMagnitude ? INT64_MIN : -static_cast<int64_t>(v));
            return true;
        }
        // Past 64 bits: a double, as the general parser reads it.
    }
    double d = 0;
    if (exactDouble(digits, p_, negative, d)) {
        out_.number(d);
        return true;
    }
    auto r = std::from_chars(start, p_, d);
    if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(d)) return false;
    out_.number(d);
    return true;
}

// A member's key and its colon; p_ is where the key should start.
bool JsonScanner::key() {
    skipSpace();
    if (p_ == end_ || *p_ != '"') return false;
    std::string_view k;
    if (!string(k)) return false;
    out_.key(k);
    skipSpace();
    return take(':');
}

bool JsonScanner::run() {
    if (p_ < end_ && static_cast<unsigned char>(*p_) == 0xEF) {
        if (!literal("\xEF\xBB\xBF")) return false;
    }
    for (;;) {
        // A value.
        skipSpace();
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                ++p_;
                out_.open();
                objects_.push_back(1);
                skipSpace();
                if (take('}')) {
                    objects_.pop_back();
                    out_.endObject();
                    break;
                }
                if (!key()) return false;
                continue;
            case '[':
                ++p_;
                out_.open();
                objects_.push_back(0);
                skipSpace();
                if (take(']')) {
                    objects_.pop_back();
                    out_.endArray();
                    break;
                }
                continue;
            case '"': {
                std::string_view s;
                if (!string(s) || !out_.string(s)) return false;
                break;
            }
            case 't':
                if (!literal("true")) return false;
                out_.boolean(true);
                break;
            case 'f':
                if (!literal("false")) return false;
                out_.boolean(false);
                break;
            case 'n':
                if (!literal("null")) return false;
                out_.null();
                break;
            default:
                if (*p_ != '-' && !isDigit(*p_)) return false;
                if (!number()) return false;
        }
        // After a value: the next one, the containers it closes, or the end.
        for (;;) {
            skipSpace();
            // The general parser takes a NUL byte for the end of the text.
            if (objects_.empty()) return p_ == end_ || *p_ == '\0';
            if (p_ == end_) return false;
            const char c = *p_++;
            const bool object = objects_.back() != 0;
            if (c == ',') {
                if (object && !key()) return false;
                break;
            }
            if (c != (object ? '}' : ']')) return false;
            objects_.pop_back();
            if (object)
                out_.endObject();
            else
                out_.endArray();
        }
    }
}

}  // namespace

bool scanJson(std::string_view text, JsonTree& out) {
    JsonScanner scanner(text, out);
    if (scanner.run()) return true;
    out.root = JValue();
    return false;
}

}  // namespace sk::scenefile
