/*
 * Turns image names into GL textures, loading each PNG on first request and answering later
 * requests from a map. A name that cannot be loaded is mapped to a shared white texel, so callers
 * get a usable texture either way. A loaded image is flipped to start at its bottom row, uploaded,
 * then measured for the extent of its non-clear texels, its plain middle and its empty corners,
 * with the results kept by texture id. The directory and the white texel must be set up before the
 * first request.
 */
#include "textures.h"

#include <stb/stb_image.h>

#include <algorithm>

#include "engine/file_read.h"
#include "engine/log.h"

namespace sk::gfx {

namespace {
// Larger images would not fit the smallest texture size a GL 3.3 driver may have.
constexpr int kMaxImageSide = 8192;

// The largest box round the middle texel whose texels all have its colour
// (or, for a clear middle, are all clear, whatever their colour): grown as a
// square, then wider and taller while the edges stay plain.
void plainMiddle(const unsigned char* rgba, int w, int h, TextureCache::Size& size) {
    const int cx = w / 2, cy = h / 2;
    auto at = [&](int x, int y) { return rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4; };
    const unsigned char* c = at(cx, cy);
    const bool clear = c[3] == 0;
    // A box that leaves the image counts as not plain, which is what ends the growing loops at the
    // borders.
    auto plain = [&](int x0, int y0, int x1, int y1) {  // inclusive
        if (x0 < 0 || y0 < 0 || x1 >= w || y1 >= h) return false;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (clear ? at(x, y)[3] != 0 : !std::equal(c, c + 4, at(x, y))) return false;
        return true;
    };
    int x0 = cx, y0 = cy, x1 = cx, y1 = cy;
    // The rows above and below include the corners and the side columns leave them out, so the
    // four strips cover the next ring exactly. Both sides must pass before either moves, so the
    // box stays centred: in a wholly plain 4 x 4 image it grows from texel 2 to 1..3 and stops, as
    // 4 is outside.
    while (plain(x0 - 1, y0 - 1, x1 + 1, y0 - 1) && plain(x0 - 1, y1 + 1, x1 + 1, y1 + 1) &&
           plain(x0 - 1, y0, x0 - 1, y1) && plain(x1 + 1, y0, x1 + 1, y1)) {
        --x0, --y0, ++x1, ++y1;
    }
    while (plain(x0 - 1, y0, x0 - 1, y1) && plain(x1 + 1, y0, x1 + 1, y1)) --x0, ++x1;
    while (plain(x0, y0 - 1, x1, y0 - 1) && plain(x0, y1 + 1, x1, y1 + 1)) --y0, ++y1;
    size.coreMin[0] = x0;
    size.coreMin[1] = y0;
    // The maximum is stored one past the last texel, so 1..3 becomes 1 to 4.
    size.coreMax[0] = x1 + 1;
    size.coreMax[1] = y1 + 1;
    std::copy(c, c + 4, size.coreColor);
}

}  // namespace

// Failed names map to the white texel too, so it is skipped in the loop and deleted once at the
// end. The GL context must still be current.
TextureCache::~TextureCache() {
    for (auto& [name, id] : byName_)
        if (id && id != white_) glDeleteTextures(1, &id);
    if (white_) glDeleteTextures(1, &white_);
}

void TextureCache::init(const std::string& contentDir) {
    dir_ = contentDir + "/textures/";
    const unsigned char px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// The first load of an image leaves its texture bound to GL_TEXTURE_2D; a name already known
// changes no GL state.
GLuint TextureCache::get(const std::string& name) {
    if (name.empty()) return white_;
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second;
    const std::string path = dir_ + name + ".png";
    int w = 0, h = 0, n = 0;
    std::vector<unsigned char> file;
    std::string error;
    unsigned char* data = nullptr;
    if (readFileLimited(path, file_limits::kImage, file, error) != FileRead::Ok) {
        // error names the path already
    } else if (file.size() > static_cast<size_t>(INT32_MAX) ||
               !stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n)) {
        error = path + ": not an image that can be read (" + (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")";
    } else if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        error = path + ": the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
                std::to_string(kMaxImageSide) + " a side are drawn";
    } else {
        // Reached only once the header's size has passed the limit, so an oversized image is never
        // decoded. The 4 asks for RGBA whatever the file holds, which the four-byte steps below
        // rely on.
        data = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
        if (!data) error = path + ": the image cannot be decoded (" + (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")";
    }
    GLuint id = white_;
    if (!data) {
        log().warning("renderer: no image '" + name + "' (" + error + "): drawn in its plain colour");
    } else {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Images are stored top row first; the renderer's texture coordinates
        // start at the bottom.
        std::vector<unsigned char> flipped(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // With three rows, row 0 goes to row 2 and row 1 stays. All measurements below read this
        // copy, so their y also counts from the bottom.
        for (int y = 0; y < h; ++y)
            std::copy(data + static_cast<size_t>(y) * static_cast<size_t>(w) * 4,
                      data + static_cast<size_t>(y + 1) * static_cast<size_t>(w) * 4,
                      flipped.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        stbi_image_free(data);
        Size size{w, h};
        int lo[2] = {w, h}, hi[2] = {-1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (flipped[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3]) {
                    lo[0] = std::min(lo[0], x);
                    lo[1] = std::min(lo[1], y);
                    hi[0] = std::max(hi[0], x);
                    hi[1] = std::max(hi[1], y);
                }
        const int dims[2] = {w, h};
        // A wholly clear image leaves hi at -1 and keeps the default extent. Otherwise ink in
        // columns 2 to 5 of 8 gives 0.25 to 0.75.
        for (int a = 0; a < 2 && hi[0] >= 0; ++a) {
            size.inkMin[a] = static_cast<float>(lo[a]) / static_cast<float>(dims[a]);
            size.inkMax[a] = static_cast<float>(hi[a] + 1) / static_cast<float>(dims[a]);
        }
        plainMiddle(flipped.data(), w, h, size);
        // For each corner, the fewest steps across plus up or down to a texel that is not clear,
        // in the order bottom left, bottom right, top left, top right. A filled corner gives 0; if
        // only the corner texel itself is clear, it gives 1.
        float cut[4] = {1e9f, 1e9f, 1e9f, 1e9f};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (flipped[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3]) {
                    const float l = static_cast<float>(x), r = static_cast<float>(w - 1 - x);
                    const float b = static_cast<float>(y), t = static_cast<float>(h - 1 - y);
                    cut[0] = std::min(cut[0], l + b);
                    cut[1] = std::min(cut[1], r + b);
                    cut[2] = std::min(cut[2], l + t);
                    cut[3] = std::min(cut[3], r + t);
                }
        for (int i = 0; i < 4 && hi[0] >= 0; ++i) size.cornerCut[i] = cut[i];
        sizes_[id] = size;
    }
    // Failures are remembered as well, so a missing image is read and warned about once, not at
    // every request.
    byName_.emplace(name, id);
    return id;
}

}  // namespace sk::gfx
