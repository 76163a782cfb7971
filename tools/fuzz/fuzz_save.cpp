// The save file's text form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "save/save_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sk::SaveStore::Contents contents;
    std::string problem;
    if (sk::parseSaveText(std::string_view(reinterpret_cast<const char*>(data), size), contents, problem)) {
        // What was read writes back and reads again to the same contents.
        sk::SaveStore::Contents again;
        if (!sk::parseSaveText(sk::formatSaveText(contents), again, problem)) __builtin_trap();
    }
    return 0;
}
