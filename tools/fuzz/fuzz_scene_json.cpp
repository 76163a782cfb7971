// The scene files' tokenizer held to the general parser: a text the tokenizer
// takes, the general parser takes too, into the same tree; a text it refuses,
// the general parser refuses as well, unless the text holds a number that
// underflows (left to the general parser on purpose).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "scenefile/json_scan.h"
#include "scenefile/json_tree.h"

namespace {

using sk::scenefile::JMember;
using sk::scenefile::JType;
using sk::scenefile::JValue;

[[noreturn]] void differ(const char* what) {
    std::fprintf(stderr, "tokenizer and general parser differ: %s\n", what);
    __builtin_trap();
}

bool sameScalar(const JValue& a, const JValue& b) {
    switch (a.type()) {
        case JType::Null: return true;
        case JType::Bool: return a.boolean() == b.boolean();
        case JType::Int: return a.integer() == b.integer();
        case JType::Unsigned: return a.unsignedInteger() == b.unsignedInteger();
        case JType::Float: {
            const double x = a.number(), y = b.number();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case JType::String: return a.str() == b.str();
        default: return true;
    }
}

// Without recursion: inputs nest tens of thousands deep.
void compare(const JValue& fast, const JValue& general) {
    std::vector<std::pair<const JValue*, const JValue*>> todo{{&fast, &general}};
    while (!todo.empty()) {
        auto [a, b] = todo.back();
        todo.pop_back();
        if (a->type() != b->type()) differ("a value's type");
        if (!sameScalar(*a, *b)) differ("a value");
        if (a->isArray()) {
            if (a->size() != b->size()) differ("an array's length");
            for (size_t i = 0; i < a->size(); ++i) todo.emplace_back(&(*a)[i], &(*b)[i]);
        } else if (a->isObject()) {
            if (a->size() != b->size()) differ("an object's size");
            if (a->duplicateKey() != b->duplicateKey()) differ("a key given twice");
            auto ma = a->members(), mb = b->members();
            for (size_t i = 0; i < ma.size(); ++i) {
                if (ma[i].key != mb[i].key) differ("a key");
                todo.emplace_back(&ma[i].value, &mb[i].value);
            }
        }
    }
}

bool holdsTinyNumber(const JValue& root) {
    std::vector<const JValue*> todo{&root};
    while (!todo.empty()) {
        const JValue* v = todo.back();
        todo.pop_back();
        if (v->type() == JType::Float && (v->number() == 0 || std::fpclassify(v->number()) == FP_SUBNORMAL))
            return true;
        for (const JValue& e : v->items()) todo.push_back(&e);
        for (const JMember& m : v->members()) todo.push_back(&m.value);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sk::scenefile::JsonTree fast, general;
    std::string error;
    const bool took = sk::scenefile::scanJson(text, fast);
    const bool generalTook = sk::scenefile::parseJsonGeneral(text, general, error);
    if (took && !generalTook) differ("the tokenizer took a text the general parser refuses");
    if (took) compare(fast.root, general.root);
    if (!took && generalTook && !holdsTinyNumber(general.root)) differ("the tokenizer refused a good text");
    // The path the reader takes says where a refused text goes wrong.
    if (!took) {
        sk::scenefile::JsonTree viaReader;
        std::string again;
        if (sk::scenefile::parseJson(text, viaReader, again) != generalTook || again != error)
            differ("parseJson and the general parser");
    }
    return 0;
}
