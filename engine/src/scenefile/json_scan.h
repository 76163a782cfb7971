// The fast path for reading scene files: a tokenizer of our own that fills the
// compact tree straight from the text. It takes exactly the JSON the general
// parser takes and builds the same tree, but it does not explain a refusal:
// it only says whether it took the text, and parseJson then reads a refused
// text again with the general parser for the message (line, column, what).
#pragma once

#include <string_view>

#include "scenefile/json_tree.h"

namespace sk::scenefile {

// Fills `out` and returns true, or returns false for anything it does not take
// (bad syntax, a number past a double, a byte order mark cut short...). After
// a false, `out` holds no root but may hold arena blocks. Strings without
// escapes point into `text`, which must last as long as the tree.
bool scanJson(std::string_view text, JsonTree& out);

}  // namespace sk::scenefile
