// Model files (.glb): every offset, length and index comes from the file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/assets/model_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sk::ModelFile model;
    std::string error;
    if (sk::readModelFile(std::span<const uint8_t>(data, size), "fuzz.glb", model, error)) {
        if (!error.empty()) __builtin_trap();  // success leaves no message behind
    } else if (error.rfind("fuzz.glb: ", 0) != 0) {
        __builtin_trap();  // every refusal names the file
    }
    return 0;
}
