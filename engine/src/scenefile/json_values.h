// Plain values in scene files: numbers, vectors, rotations, colours. Shared by
// the reader (transforms) and the field writer.
#pragma once

#include <string>

#include "engine/math.h"
#include "scenefile/json_tree.h"

namespace sk::scenefile {

// What a JSON value is, for messages: "a string", "an array of 2", "the number 1.5".
std::string describe(const JValue& v);

// Each returns an empty string on success, else what is wrong with the value.
std::string readInteger(const JValue& v, long long& out);
std::string readFloat(const JValue& v, float& out);
std::string readVec(const JValue& v, float* out, int n);
// An array of three Euler angles in degrees, or a quaternion {"x","y","z","w"}.
std::string readRotation(const JValue& v, Quat& out);
// [r, g, b] or [r, g, b, a] from 0 to 1, or "#RRGGBB" / "#RRGGBBAA".
std::string readColor(const JValue& v, Color& out);

}  // namespace sk::scenefile
