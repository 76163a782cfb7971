// The text form of the save file: a small JSON document that a person can read
// and, in a pinch, edit by hand.
//
//   {
//     "format": "skarrowdelve-save",
//     "version": 1,
//     "ints": { "CurrentLevel": 3, "UserCash": 1500 },
//     "floats": { "BusSpeed": 12.5, "Time": 59.9 }
//   }
//
// Floats are written in their shortest exact decimal form, so that reading the
// file back gives every value bit for bit; infinities and NaN, which JSON has no
// numbers for, are written as the strings "inf", "-inf" and "nan".
#pragma once

#include <string>
#include <string_view>

#include "engine/save_store.h"

namespace sk {

std::string formatSaveText(const SaveStore::Contents& contents);

// Fills `out` from the text. On failure returns false with `problem` saying what
// is wrong (and where, for syntax errors); `out` is then left empty.
bool parseSaveText(std::string_view text, SaveStore::Contents& out, std::string& problem);

}  // namespace sk
