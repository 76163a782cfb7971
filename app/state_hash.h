// A fingerprint of the simulated state: every rigid body's pose and velocity
// (active or not, in scene order) and every saved key with its value (in key
// order), each number rounded to 1e-6. Two runs that end in the same state
// print the same line; it is how determinism is checked from the outside.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace skapp {

uint64_t stateHash(sk::Engine& engine);
std::string stateLine(sk::Engine& engine);  // "state: " and 16 lowercase hex digits

}  // namespace skapp
