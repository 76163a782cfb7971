// The key and controller bindings file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/window/bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sk::BindingsLoad load = sk::parseBindings(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    // A refused file falls back to the defaults, which have actions.
    if (!load.errors.empty() && load.bindings.actions.empty()) __builtin_trap();
    return 0;
}
