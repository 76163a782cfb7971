// TrueType fonts: the table checks, then stb_truetype's bake of what passed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "font_bake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sk::gfx::FontBake bake;
    std::string why;
    sk::gfx::bakeFont(data, size, bake, why);
    return 0;
}
