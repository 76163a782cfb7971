// Parsing a small JSON file of outside data (settings, bindings, the build
// list) into a nlohmann::json document, strictly: a key given twice in one
// object is refused (the library would keep the last one without a word), a
// number too large for a double is a reported error (the library throws), and
// so is nesting deeper than any of these files needs. Scene files have a
// reader of their own (src/scenefile).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sk {

// Parses `text` into `out`. On failure returns false with `error` holding the
// place and the problem, without the file's name: "line 3, column 12: number
// overflow parsing '1e400'" or "at tilt: key 'deadZone' appears twice".
// Never throws a library exception.
bool parseJsonStrict(std::string_view text, nlohmann::json& out, std::string& error);

// "line L, column C" of a byte offset into `text`.
std::string jsonPlace(std::string_view text, size_t offset);

}  // namespace sk
