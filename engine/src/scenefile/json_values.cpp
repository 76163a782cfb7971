// Plain values in scene files.
#include "scenefile/json_values.h"

#include <cmath>
#include <cstdint>

namespace sk::scenefile {

// Converts JSON values into engine numbers, vectors, rotations and colours, and reports a failure
// as text. readFloat is the shared step: the vector, rotation and colour-array readers call it for
// each element and put the place in front of its message, as in "Euler angles: element 1: expected
// a number, got null". describe supplies the part after "got". Rotations and colours are written
// only on success, but readVec may already have filled earlier elements when a later one fails.
std::string describe(const JValue& v) {
    switch (v.type()) {
        case JType::Null: return "null";
        case JType::Bool: return v.boolean() ? "true" : "false";
        case JType::Int:
        case JType::Unsigned:
        case JType::Float: return "the number " + v.text();
        case JType::String: return v.size() <= 40 ? "the string " + v.text() : "a string";
        case JType::Array: return "an array of " + std::to_string(v.size());
        case JType::Object: return "an object";
    }
    return "an unreadable value";
}

std::string readInteger(const JValue& v, long long& out) {
    if (v.type() == JType::Int) {
        out = v.integer();
        return {};
    }
    // Unsigned is refused whatever its value, so integers that fit must arrive as Int. Floats are
    // refused too, even whole ones such as 3.0.
    if (v.type() == JType::Unsigned) return "the number " + v.text() + " is too large";
    return "expected an integer, got " + describe(v);
}

std::string readFloat(const JValue& v, float& out) {
    if (!v.isNumber()) return "expected a number, got " + describe(v);
    float f = static_cast<float>(v.number());
    // Checked after narrowing: 1e39 is a finite double but infinite as a float.
    if (!std::isfinite(f)) return "the number " + v.text() + " is out of range";
    out = f;
    return {};
}

std::string readVec(const JValue& v, float* out, int n) {
    // A wrong shape looks up its message by n, so n must lie between 0 and 4, and out needs room
    // for n floats.
    static const char* const kShapes[] = {"", "[x]", "[x, y]", "[x, y, z]", "[x, y, z, w]"};
    if (!v.isArray() || v.size() != static_cast<size_t>(n))
        return std::string("expected ") + kShapes[n] + ", got " + describe(v);
    for (int i = 0; i < n; ++i) {
        std::string e = readFloat(v[static_cast<size_t>(i)], out[i]);
        if (!e.empty()) return "element " + std::to_string(i) + ": " + e;
    }
    return {};
}

std::string readRotation(const JValue& v, Quat& out) {
    if (v.isArray()) {
        Vec3 e;
        std::string err = readVec(v, &e.x, 3);
        if (!err.empty()) return "Euler angles: " + err;
        out = quatFromEuler(e);
        return {};
    }
    if (v.isObject()) {
        float c[4];
        static const char* const kKeys[] = {"x", "y", "z", "w"};
        for (const JMember& m : v.members())
            if (m.key != "x" && m.key != "y" && m.key != "z" && m.key != "w")
                return "unknown key '" + std::string(m.key) + "' in a quaternion (it has x, y, z, w)";
        // find returns the first match, so without this check a second "x" would be ignored in
        // silence.
        if (!v.duplicateKey().empty()) return "key '" + std::string(v.duplicateKey()) + "' appears twice";
        for (int i = 0; i < 4; ++i) {
            const JValue* it = v.find(kKeys[i]);
            if (!it) return std::string("a quaternion needs \"") + kKeys[i] + "\"";
            std::string err = readFloat(*it, c[i]);
            if (!err.empty()) return std::string("quaternion ") + kKeys[i] + ": " + err;
        }
        // The constructor takes w first, while c holds x, y, z, w.
        Quat q(c[3], c[0], c[1], c[2]);
        float len = glm::length(q);
        // Lengths up to 1e-6 count as zero, since dividing by them would give no usable direction.
        // Anything longer is scaled to length 1: (0, 0, 0, 2) becomes the identity.
        if (!(len > 1e-6f)) return "a quaternion of length 0 is no rotation";
        out = q / len;
        return {};
    }
    return "expected Euler angles [x, y, z] in degrees or a quaternion {\"x\", \"y\", \"z\", \"w\"}, got " +
           describe(v);
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string readColor(const JValue& v, Color& out) {
    if (v.isString()) {
        std::string_view s = v.str();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return "a colour string is \"#RRGGBB\" or \"#RRGGBBAA\", got " + describe(v);
        float ch[4] = {1, 1, 1, 1};
        // Each step reads the two digits after position i; the length of 7 or 9 checked above
        // guarantees whole pairs. "#FF8000" gives 1, 128/255 and 0, and alpha keeps its preset 1.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return "a colour string is \"#RRGGBB\" or \"#RRGGBBAA\", got " + describe(v);
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Color{ch[0], ch[1], ch[2], ch[3]};
        return {};
    }
    if (v.isArray() && (v.size() == 3 || v.size() == 4)) {
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            std::string err = readFloat(v[i], ch[i]);
            if (!err.empty()) return "colour channel " + std::to_string(i) + ": " + err;
            // Both ends are allowed. The hex form needs no such test, as two digits cannot exceed
            // 255.
            if (ch[i] < 0 || ch[i] > 1)
                return "colour channel " + std::to_string(i) + " is " + v[i].text() + "; channels go from 0 to 1";
        }
        out = Color{ch[0], ch[1], ch[2], ch[3]};
        return {};
    }
    return "expected a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\", got " + describe(v);
}

}  // namespace sk::scenefile
