// Writing and reading the save file's text.
#include "save/save_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/json_read.h"

namespace sk {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kFormatName = "skarrowdelve-save";
constexpr int kVersion = 1;

std::string jsonString(std::string_view s) {
    // Keys come from the game's own literals; should one ever hold bytes that are
    // not UTF-8 they are replaced rather than stopping the save.
    return Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void appendFloat(std::string& out, float f) {
    if (std::isnan(f)) {
        out += "\"nan\"";
        return;
    }
    if (std::isinf(f)) {
        out += f > 0 ? "\"inf\"" : "\"-inf\"";
        return;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    // The file is read back through a double, and for a very few floats the
    // shortest float digits round differently on the way through a double
    // (7.038531e-26 is one). Those are written with the double's digits instead,
    // which always come back exactly.
    double back = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    if (std::bit_cast<uint32_t>(static_cast<float>(back)) != std::bit_cast<uint32_t>(f)) {
        res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f));
        text = std::string_view(buf, static_cast<size_t>(res.ptr - buf));
    }
    out += text;
    // "-0" would read back as the integer 0 and lose its sign; a decimal point
    // keeps every value a JSON float.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

template <class Entry>
std::vector<const Entry*> sortedByKey(const std::vector<Entry>& entries) {
    std::vector<const Entry*> sorted;
    sorted.reserve(entries.size());
    for (const auto& e : entries) sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry* a, const Entry* b) { return a->key < b->key; });
    return sorted;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest
// names the line, the column and what was found there.
std::string syntaxProblem(const char* what) {
    std::string_view s(what);
    if (s.starts_with("[json.exception.")) {
        size_t end = s.find("] ");
        if (end != std::string_view::npos) s.remove_prefix(end + 2);
    }
    return "it is not valid JSON (" + std::string(s) + ")";
}

// Converts a JSON number to a float if it lies in the float range (values just
// past the largest float still round to it).
bool toFloat(const Json& v, float& out) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "nan") out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "inf") out = std::numeric_limits<float>::infinity();
        else if (s == "-inf") out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    constexpr double kMax = std::numeric_limits<float>::max();
    constexpr double kRoundsToInf = 0x1.ffffffp127;  // the largest float plus half a step
    if (std::fabs(d) > kMax) {
        if (std::fabs(d) >= kRoundsToInf) return false;
        d = std::copysign(kMax, d);
    }
    out = static_cast<float>(d);
    return true;
}

bool toInt(const Json& v, int& out) {
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
        return true;
    }
    return false;
}

std::string typeName(const Json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "an array";
    if (v.is_object()) return "an object";
    return "binary data";
}

// A short description of a value for an error line. Arrays and objects are named
// by kind only: printing them could be huge (or nested deep enough to exhaust
// the stack).
std::string describe(const Json& v) {
    if (v.is_array()) return "an array";
    if (v.is_object()) return "an object";
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        constexpr size_t kShown = 40;
        if (s.size() > kShown) return "a string " + jsonString(s.substr(0, kShown)) + "...";
        return "the string " + jsonString(s);
    }
    return v.dump();
}

}  // namespace

std::string formatSaveText(const SaveStore::Contents& contents) {
    std::string out;
    out.reserve(64 + 32 * (contents.ints.size() + contents.floats.size()));
    out += "{\n  \"format\": ";
    out += jsonString(kFormatName);
    out += ",\n  \"version\": ";
    out += std::to_string(kVersion);
    out += ",\n  \"ints\": {";
    const char* sep = "\n    ";
    for (const auto* e : sortedByKey(contents.ints)) {
        out += sep;
        out += jsonString(e->key);
        out += ": ";
        out += std::to_string(e->value);
        sep = ",\n    ";
    }
    out += contents.ints.empty() ? "}" : "\n  }";
    out += ",\n  \"floats\": {";
    sep = "\n    ";
    for (const auto* e : sortedByKey(contents.floats)) {
        out += sep;
        out += jsonString(e->key);
        out += ": ";
        appendFloat(out, e->value);
        sep = ",\n    ";
    }
    out += contents.floats.empty() ? "}" : "\n  }";
    out += "\n}\n";
    return out;
}

bool parseSaveText(std::string_view text, SaveStore::Contents& out, std::string& problem) {
    out = {};
    if (text.empty()) {
        problem = "the file is empty";
        return false;
    }
    Json doc;
    // Strict: a key given twice is no file this game wrote, and which of the
    // two values was meant cannot be known.
    std::string error;
    if (!parseJsonStrict(text, doc, error)) {
        problem = syntaxProblem(error.c_str());
        return false;
    }
    if (!doc.is_object()) {
        problem = "the top level is " + typeName(doc) + ", not an object";
        return false;
    }
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() ||
        format->get_ref<const std::string&>() != kFormatName) {
        problem = "it is not a skarrowdelve save (\"format\" is not \"skarrowdelve-save\")";
        return false;
    }
    auto version = doc.find("version");
    int v = 0;
    if (version == doc.end() || !toInt(*version, v)) {
        problem = "\"version\" is missing or not an integer";
        return false;
    }
    if (v != kVersion) {
        problem = "it has version " + std::to_string(v) + ", this game reads version " +
                  std::to_string(kVersion);
        return false;
    }

    SaveStore::Contents read;
    if (auto ints = doc.find("ints"); ints != doc.end()) {
        if (!ints->is_object()) {
            problem = "\"ints\" is " + typeName(*ints) + ", not an object";
            return false;
        }
        read.ints.reserve(ints->size());
        for (auto it = ints->begin(); it != ints->end(); ++it) {
            int value = 0;
            if (!toInt(it.value(), value)) {
                problem = "\"ints\"." + jsonString(it.key()) + " is " + describe(it.value()) +
                          ", not a 32-bit integer";
                return false;
            }
            read.ints.push_back({it.key(), value});
        }
    }
    if (auto floats = doc.find("floats"); floats != doc.end()) {
        if (!floats->is_object()) {
            problem = "\"floats\" is " + typeName(*floats) + ", not an object";
            return false;
        }
        read.floats.reserve(floats->size());
        for (auto it = floats->begin(); it != floats->end(); ++it) {
            float value = 0.0f;
            if (!toFloat(it.value(), value)) {
                problem = "\"floats\"." + jsonString(it.key()) + " is " + describe(it.value()) +
                          ", not a float";
                return false;
            }
            read.floats.push_back({it.key(), value});
        }
    }
    out = std::move(read);
    return true;
}

}  // namespace sk
