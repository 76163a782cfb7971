// Screenshots: PNG files through stb_image_write.
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstring>

#include "engine/window/window.h"

namespace sk {

bool writePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error) {
    if (!rgba || width <= 0 || height <= 0) {
        error = path + ": nothing to write (the frame is empty)";
        return false;
    }
    // Cleared first because a stale value from an earlier call would be reported as the cause; if
    // it is still zero after a failed write, the message ends without a reason.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        error = path + ": cannot write the PNG" + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

}  // namespace sk
