// The compact JSON tree, and nlohmann-json's SAX parser as its general reader.
#include "scenefile/json_tree.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>

#include "scenefile/json_assembler.h"
#include "scenefile/json_scan.h"

namespace sk::scenefile {

// Turns JSON text into an arena-backed tree and answers lookups on it. parseJson hands the text to
// the tokenizer and, if it is refused, empties the arena and calls parseJsonGeneral. There
// nlohmann-json's events pass through JsonBuilder to a JsonAssembler, which fills the tree, and a
// failure is turned into a line and column. Values hold bare pointers into the arena or the text,
// so none may be used after the tree is gone or its arena cleared.
double JValue::number() const {
    switch (type_) {
        case JType::Int: return static_cast<double>(i_);
        case JType::Unsigned: return static_cast<double>(u_);
        case JType::Float: return f_;
        default: return 0;
    }
}

// A linear search. A value that is not an object has no members here, so it gives null instead of
// an error.
const JValue* JValue::find(std::string_view key) const {
    for (const JMember& m : members())
        if (m.key == key) return &m.value;
    return nullptr;
}

// Up to 32 members are compared pairwise, at most 496 pairs and no heap; larger objects sort a
// list of views. The two ways may name different keys: for b, b, a, a the pairs give b, the sort
// gives a.
static std::string_view firstDuplicate(std::span<const JMember> ms) {
    if (ms.size() <= 32) {
        // Lengths and first letters settle nearly every pair without a compare.
        for (size_t a = 1; a < ms.size(); ++a) {
            const std::string_view k = ms[a].key;
            for (size_t b = 0; b < a; ++b) {
                const std::string_view o = ms[b].key;
                // The sizes are already equal here, so k.empty() covers both views and keeps [0]
                // off an empty one.
                if (o.size() == k.size() && (k.empty() || o[0] == k[0]) && o == k) return k;
            }
        }
        return {};
    }
    std::vector<std::string_view> keys;
    keys.reserve(ms.size());
    for (const JMember& m : ms) keys.push_back(m.key);
    std::sort(keys.begin(), keys.end());
    auto it = std::adjacent_find(keys.begin(), keys.end());
    return it == keys.end() ? std::string_view() : *it;
}

std::string_view JValue::duplicateKey() const { return duplicates_ ? firstDuplicate(members()) : std::string_view(); }

std::string JValue::text() const {
    switch (type_) {
        case JType::Null: return "null";
        case JType::Bool: return b_ ? "true" : "false";
        case JType::Int: return std::to_string(i_);
        case JType::Unsigned: return std::to_string(u_);
        case JType::Float: {
            char buf[32];
            // Gives the shortest digits that read back as the same double, which fit in 32 bytes,
            // with no terminator; hence r.ptr. 2.0 comes out as "2" and leaves as "2.0", while
            // 1e+30 stays as it is.
            auto r = std::to_chars(buf, buf + sizeof buf, f_);
            std::string s(buf, r.ptr);
            // Written with a fraction or exponent, so it reads as a number that is not an integer.
            if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
            return s;
        }
        case JType::String: {
            std::string s = "\"";
            for (char c : str()) {
                if (c == '"' || c == '\\') s += '\\';
                s += c;
            }
            return s + "\"";
        }
        case JType::Array: return "[...]";
        case JType::Object: return "{...}";
    }
    return {};
}

void* JsonArena::allocate(size_t bytes) {
    // Rounding up to a multiple of 8 (13 becomes 16) keeps next_ aligned for pointers and doubles.
    // When a block runs short its remainder is abandoned, and a request above 256 KiB gets a block
    // of exactly its own size.
    bytes = (bytes + 7) & ~size_t(7);
    if (bytes > left_) {
        constexpr size_t kBlock = 256 * 1024;
        size_t size = std::max(kBlock, bytes);
        blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size]));
        next_ = blocks_.back().get();
        left_ = size;
    }
    void* p = next_;
    next_ += bytes;
    left_ -= bytes;
    return p;
}

std::string_view JsonArena::copy(std::string_view s) {
    if (s.empty()) return {};
    char* p = static_cast<char*>(allocate(s.size()));
    std::memcpy(p, s.data(), s.size());
    return {p, s.size()};
}

bool hasDuplicateKey(std::span<const JMember> ms) { return !firstDuplicate(ms).empty(); }

namespace {

// nlohmann-json's SAX events into the tree.
class JsonBuilder {
public:
    using Json = nlohmann::json;
    explicit JsonBuilder(JsonTree& tree) : out_(tree) {}

    bool null() {
        out_.null();
        return true;
    }
    bool boolean(bool v) {
        out_.boolean(v);
        return true;
    }
    bool number_integer(Json::number_integer_t v) {
        out_.integer(v);
        return true;
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        out_.unsignedInteger(v);
        return true;
    }
    bool number_float(Json::number_float_t v, const Json::string_t&) {
        out_.number(v);
        return true;
    }
    // The string belongs to the parser, so it is copied into the arena. JValue keeps lengths in 32
    // bits; a longer string stops the parse without a parse_error call, which leaves errorText
    // empty.
    bool string(Json::string_t& s) { return s.size() <= UINT32_MAX && out_.string(out_.arena().copy(s)); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) {
        // Objects and arrays open alike; the assembler learns which it was from endObject or
        // endArray.
        out_.open();
        return true;
    }
    bool start_array(std::size_t) {
        out_.open();
        return true;
    }
    bool key(Json::string_t& k) {
        out_.key(out_.arena().copy(k));
        return true;
    }
    bool end_object() {
        out_.endObject();
        return true;
    }
    bool end_array() {
        out_.endArray();
        return true;
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        // A number out of range is reported past its end: show where it starts.
        errorByte = e.id == 406 && token.size() > 1 && token.size() < position ? position - token.size() + 1 : position;
        errorText = e.what();
        return false;
    }

    size_t errorByte = 0;
    std::string errorText;

private:
    JsonAssembler out_;
};

}  // namespace

void JsonArena::clear() {
    blocks_.clear();
    next_ = nullptr;
    left_ = 0;
}

bool parseJson(std::string text, JsonTree& out, std::string& error) {
    // Stored before scanning because the tree will point into out.text; moving a short string
    // afterwards could change its address.
    out.text = std::move(text);
    if (scanJson(out.text, out)) return true;
    out.arena.clear();
    return parseJsonGeneral(out.text, out, error);
}

bool parseJsonGeneral(const std::string& text, JsonTree& out, std::string& error) {
    JsonBuilder b(out);
    if (nlohmann::json::sax_parse(text, &b)) return true;
    // The byte position counts from 1 and may point one past the end.
    size_t upto = std::min(b.errorByte > 0 ? b.errorByte - 1 : 0, text.size());
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(upto), '\n'));
    size_t lineStart = upto == 0 ? std::string::npos : text.rfind('\n', upto - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    std::string detail = b.errorText.empty() ? "cannot be read" : b.errorText;
    // Drops the library's bracketed tag, then its "parse error at ..." lead, whose position would
    // repeat ours. Messages of another kind lose the tag only.
    if (detail.starts_with("[json.exception.") && detail.find("] ") != std::string::npos)
        detail = detail.substr(detail.find("] ") + 2);
    if (size_t cut = detail.find(": "); detail.starts_with("parse error") && cut != std::string::npos)
        detail = detail.substr(cut + 2);
    error = "line " + std::to_string(line) + ", column " + std::to_string(upto - lineStart + 1) + ": " + detail;
    return false;
}

}  // namespace sk::scenefile
