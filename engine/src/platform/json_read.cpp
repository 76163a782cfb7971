// Strict parsing of small JSON files: the library's DOM builder behind a SAX
// filter that knows where it is, so every error has a place.
#include "engine/json_read.h"

#include <algorithm>
#include <set>
#include <vector>

namespace sk {
namespace {

using Json = nlohmann::json;

// Deeper than any settings file needs; keeps a hostile file from costing more.
constexpr size_t kMaxDepth = 64;

struct Duplicate {
    std::string message;
};

class StrictSax {
public:
    explicit StrictSax(Json& out) : dom_(out, false) {}

    bool null() { return value() && dom_.null(); }
    bool boolean(bool v) { return value() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return value() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return value() && dom_.number_float(v, s); }
    bool string(Json::string_t& s) { return value() && dom_.string(s); }
    bool binary(Json::binary_t& b) { return value() && dom_.binary(b); }
    bool start_object(std::size_t n) { return open(false) && dom_.start_object(n); }
    bool start_array(std::size_t n) { return open(true) && dom_.start_array(n); }
    bool end_object() { return close() && dom_.end_object(); }
    bool end_array() { return close() && dom_.end_array(); }
    bool key(Json::string_t& k) {
        Frame& f = frames_.back();
        if (!f.keys.insert(k).second) {
            error = (frames_.size() > 1 ? "at " + path() + ": " : std::string()) + "key '" + k + "' appears twice";
            return false;
        }
        f.key = k;
        return dom_.key(k);
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        // The position is just past the offending character, or past the whole
        // number for one out of range: the place shown is the number's start.
        errorByte = position;
        tokenLength = e.id == 406 ? std::min(token.size(), position) : 1;
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..."
        size_t cut = what.find("] ");
        if (cut != std::string::npos) what = what.substr(cut + 2);
        if (size_t c = what.find(": ", what.find("parse error")); what.starts_with("parse error") && c != std::string::npos)
            what = what.substr(c + 2);
        error = what;
        return false;
    }

    std::string error;
    size_t errorByte = 0;  // bytes read when the error was found; 0 when it has no position
    size_t tokenLength = 0;

private:
    struct Frame {
        bool array;
        size_t index = 0;
        std::string key;
        std::set<std::string, std::less<>> keys;
    };
    // A value ends an element of an enclosing array.
    bool value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    bool open(bool array) {
        if (frames_.size() >= kMaxDepth) {
            error = "at " + path() + ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        frames_.push_back(Frame{array, 0, {}, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return value();
    }
    // Where the innermost container sits: "actions[2].keys".
    std::string path() const {
        std::string p;
        for (size_t i = 0; i + 1 < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (f.array) {
                p += '[';
                p += std::to_string(f.index);
                p += ']';
            } else {
                if (!p.empty()) p += '.';
                p += f.key;
            }
        }
        return p.empty() ? "top level" : p;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<Frame> frames_;
};

}  // namespace

std::string jsonPlace(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
    size_t lineStart = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

bool parseJsonStrict(std::string_view text, Json& out, std::string& error) {
    out = Json();
    StrictSax sax(out);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &sax);
    } catch (const Json::exception& e) {
        sax.error = e.what();
    }
    if (ok) return true;
    out = Json();
    if (sax.errorByte > 0)
        error = jsonPlace(text, sax.errorByte - std::max<size_t>(sax.tokenLength, 1)) + ": " + sax.error;
    else
        error = sax.error.empty() ? "cannot be read" : sax.error;
    return false;
}

}  // namespace sk
