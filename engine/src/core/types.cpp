// Lookups in component type records.
#include "engine/types.h"

#include <cstdio>

namespace sk {

// Answers lookups by name in type records and words argument kinds and number ranges as text.
// Component lookups start at the type itself and follow base until it is null, so a derived entry
// hides a base entry of the same name. Results point into the records and are null when nothing
// matches.
const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "none";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
    }
    return "?";
}

const OpInfo* TypeInfo::findOp(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& op : t->ops)
            if (op.name == n) return &op;
    return nullptr;
}

const FieldInfo* TypeInfo::findField(std::string_view n, const TypeInfo** owner) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == n) {
                // Tells the caller which type in the chain declares the field; on a miss *owner is
                // left as it was.
                if (owner) *owner = t;
                return &f;
            }
    return nullptr;
}

const FieldInfo* StructInfo::findField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

}  // namespace sk

namespace sk {

static std::string numberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// An infinite bound adds no words, unless aboveMin is set: min 0 with aboveMin and max 1 gives
// "above 0 and at most 1".
std::string FieldRange::text() const {
    std::string lo, hi;
    if (aboveMin)
        lo = "above " + numberText(min);
    else if (min > -std::numeric_limits<double>::infinity())
        lo = "at least " + numberText(min);
    if (max < std::numeric_limits<double>::infinity()) hi = "at most " + numberText(max);
    if (lo.empty()) return hi.empty() ? "any number" : hi;
    return hi.empty() ? lo : lo + " and " + hi;
}

}  // namespace sk
