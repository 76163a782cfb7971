// A compact read-only JSON tree. Scene files are large and read once, so every
// value, key and string of a file goes into one arena instead of a heap block
// each: a 5,000-object scene parses in a fraction of the time a general-purpose
// JSON document takes, and frees at once. Our own tokenizer fills it
// (json_scan.h); a text it refuses is read again by nlohmann-json's SAX parser
// for the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sk::scenefile {

enum class JType : uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };

struct JMember;

class JValue {
public:
    JValue() : i_(0) {}

    JType type() const { return type_; }
    bool isNull() const { return type_ == JType::Null; }
    bool isBool() const { return type_ == JType::Bool; }
    bool isInteger() const { return type_ == JType::Int || type_ == JType::Unsigned; }
    bool isNumber() const { return isInteger() || type_ == JType::Float; }
    bool isString() const { return type_ == JType::String; }
    bool isArray() const { return type_ == JType::Array; }
    bool isObject() const { return type_ == JType::Object; }

    bool boolean() const { return b_; }
    int64_t integer() const { return i_; }
    uint64_t unsignedInteger() const { return u_; }
    double number() const;  // any number
    std::string_view str() const { return {s_, size_}; }
    size_t size() const { return size_; }  // elements, members or string length
    std::span<const JValue> items() const { return {arr_, isArray() ? size_ : 0}; }
    const JValue& operator[](size_t i) const { return arr_[i]; }
    std::span<const JMember> members() const;
    const JValue* find(std::string_view key) const;  // the first member of that name
    // An object in which some key appears more than once; the key, else empty.
    std::string_view duplicateKey() const;

    // The value as written, for messages: numbers and short strings in full.
    std::string text() const;

private:
    friend class JsonAssembler;
    JType type_ = JType::Null;
    bool duplicates_ = false;
    uint32_t size_ = 0;
    union {
        bool b_;
        int64_t i_;
        uint64_t u_;
        double f_;
        const char* s_;
        const JValue* arr_;
        const JMember* obj_;
    };
};

struct JMember {
    std::string_view key;
    JValue value;
};

inline std::span<const JMember> JValue::members() const { return {obj_, isObject() ? size_ : 0}; }

// Whether some key appears more than once among `ms`.
bool hasDuplicateKey(std::span<const JMember> ms);

// Bump allocation in large blocks; everything goes at once with the arena.
class JsonArena {
public:
    void* allocate(size_t bytes);
    std::string_view copy(std::string_view s);
    void clear();

private:
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    size_t left_ = 0;
};

// One parsed file. Strings without escapes point into its text, so a tree stays
// where it was parsed (it is neither copied nor moved).
struct JsonTree {
    JsonTree() = default;
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;

    std::string text;
    JValue root;
    JsonArena arena;
};

// Parses `text` into `out`, which keeps the text. On a syntax error returns
// false and sets `error` to "line L, column C: what is wrong".
bool parseJson(std::string text, JsonTree& out, std::string& error);
// The same with the general parser alone: the reference the tokenizer is held to.
bool parseJsonGeneral(const std::string& text, JsonTree& out, std::string& error);

}  // namespace sk::scenefile
