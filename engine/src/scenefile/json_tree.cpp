// The compact JSON tree and the SAX handler that fills it.
#include "scenefile/json_tree.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>

namespace sk::scenefile {

double JValue::number() const {
    switch (type_) {
        case JType::Int: return static_cast<double>(i_);
        case JType::Unsigned: return static_cast<double>(u_);
        case JType::Float: return f_;
        default: return 0;
    }
}

const JValue* JValue::find(std::string_view key) const {
    for (const JMember& m : members())
        if (m.key == key) return &m.value;
    return nullptr;
}

static std::string_view firstDuplicate(std::span<const JMember> ms) {
    if (ms.size() <= 32) {
        for (size_t a = 1; a < ms.size(); ++a)
            for (size_t b = 0; b < a; ++b)
                if (ms[a].key == ms[b].key) return ms[a].key;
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
    bytes = (bytes + 7) & ~size_t(7);
    if (bytes > left_) {
        constexpr size_t kBlock = 256 * 1024;
        size_t size = std::max(kBlock, bytes);
        blocks_.push_back(std::make_unique<std::byte[]>(size));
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

// Values of the containers being read wait on one stack; a finished container
// moves its part of the stack into the arena as one block.
class JsonBuilder {
public:
    using Json = nlohmann::json;
    explicit JsonBuilder(JsonTree& tree) : tree_(tree) {}

    bool null() { return push(JValue()); }
    bool boolean(bool v) {
        JValue j;
        j.type_ = JType::Bool;
        j.b_ = v;
        return push(j);
    }
    bool number_integer(Json::number_integer_t v) {
        JValue j;
        j.type_ = JType::Int;
        j.i_ = v;
        return push(j);
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        JValue j;
        // Small non-negative integers are plain integers; only the top half of the range is unsigned.
        if (v <= static_cast<uint64_t>(INT64_MAX)) {
            j.type_ = JType::Int;
            j.i_ = static_cast<int64_t>(v);
        } else {
            j.type_ = JType::Unsigned;
            j.u_ = v;
        }
        return push(j);
    }
    bool number_float(Json::number_float_t v, const Json::string_t&) {
        JValue j;
        j.type_ = JType::Float;
        j.f_ = v;
        return push(j);
    }
    bool string(Json::string_t& s) {
        if (s.size() > UINT32_MAX) return false;
        JValue j;
        j.type_ = JType::String;
        std::string_view c = tree_.arena.copy(s);
        j.s_ = c.data();
        j.size_ = static_cast<uint32_t>(c.size());
        return push(j);
    }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return open(); }
    bool key(Json::string_t& k) {
        key_ = tree_.arena.copy(k);
        return true;
    }
    bool end_object() {
        Frame f = close();
        size_t n = stack_.size() - f.start;
        auto* ms = static_cast<JMember*>(tree_.arena.allocate(n * sizeof(JMember)));
        for (size_t i = 0; i < n; ++i) new (&ms[i]) JMember(stack_[f.start + i]);
        stack_.resize(f.start);
        JValue j;
        j.type_ = JType::Object;
        j.size_ = static_cast<uint32_t>(n);
        j.obj_ = ms;
        j.duplicates_ = !firstDuplicate({ms, n}).empty();
        key_ = f.key;
        return push(j);
    }
    bool end_array() {
        Frame f = close();
        size_t n = stack_.size() - f.start;
        auto* vs = static_cast<JValue*>(tree_.arena.allocate(n * sizeof(JValue)));
        for (size_t i = 0; i < n; ++i) new (&vs[i]) JValue(stack_[f.start + i].value);
        stack_.resize(f.start);
        JValue j;
        j.type_ = JType::Array;
        j.size_ = static_cast<uint32_t>(n);
        j.arr_ = vs;
        key_ = f.key;
        return push(j);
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
    struct Frame {
        size_t start;
        std::string_view key;  // the key the container itself sits under
    };
    bool push(const JValue& v) {
        if (frames_.empty())
            tree_.root = v;
        else
            stack_.push_back(JMember{key_, v});
        key_ = {};
        return true;
    }
    bool open() {
        frames_.push_back(Frame{stack_.size(), key_});
        key_ = {};
        return true;
    }
    Frame close() {
        Frame f = frames_.back();
        frames_.pop_back();
        return f;
    }

    JsonTree& tree_;
    std::vector<JMember> stack_;
    std::vector<Frame> frames_;
    std::string_view key_;
};

bool parseJson(const std::string& text, JsonTree& out, std::string& error) {
    JsonBuilder b(out);
    if (nlohmann::json::sax_parse(text, &b)) return true;
    // The byte position counts from 1 and may point one past the end.
    size_t upto = std::min(b.errorByte > 0 ? b.errorByte - 1 : 0, text.size());
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(upto), '\n'));
    size_t lineStart = upto == 0 ? std::string::npos : text.rfind('\n', upto - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    std::string detail = b.errorText.empty() ? "cannot be read" : b.errorText;
    if (detail.starts_with("[json.exception.") && detail.find("] ") != std::string::npos)
        detail = detail.substr(detail.find("] ") + 2);
    if (size_t cut = detail.find(": "); detail.starts_with("parse error") && cut != std::string::npos)
        detail = detail.substr(cut + 2);
    error = "line " + std::to_string(line) + ", column " + std::to_string(upto - lineStart + 1) + ": " + detail;
    return false;
}

}  // namespace sk::scenefile
