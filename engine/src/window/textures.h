// Images by name: content/textures/<name>.png, loaded once on first use (the
// renderer asks for every name a scene holds right after it loads). A name
// with no file draws as plain white, tinted by its colour, and is reported once.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "gl.h"

namespace sk::gfx {

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    void init(const std::string& contentDir);
    GLuint white() const { return white_; }
    // The texture for a name; white for an empty or missing one.
    GLuint get(const std::string& name);
    // An image's size in texels (of its full-size level), 0 x 0 for white or
    // a texture not of this cache; and the box of texture coordinates round
    // its texels that are not wholly transparent (the whole image if none are);
    // and the box round its middle whose texels are all one colour (a disc's
    // or a panel's plain inside: drawn without a lookup) or all clear (a
    // ring's hole: not drawn), empty if it has none, in texel units of the
    // full-size level.
    struct Size {
        int width = 0, height = 0;
        float inkMin[2] = {0, 0}, inkMax[2] = {1, 1};
        int coreMin[2] = {0, 0}, coreMax[2] = {0, 0};  // texels [min, max)
        uint8_t coreColor[4] = {0, 0, 0, 0};
        // How far in from each corner (bottom-left, bottom-right, top-left,
        // top-right) the ink starts, along both sides together, in texels: a
        // disc's ink box has clear corners a 45-degree cut can leave out.
        float cornerCut[4] = {0, 0, 0, 0};
    };
    Size size(GLuint texture) const {
        auto it = sizes_.find(texture);
        return it == sizes_.end() ? Size{} : it->second;
    }

private:
    std::string dir_;
    GLuint white_ = 0;
    std::unordered_map<std::string, GLuint> byName_;
    std::unordered_map<GLuint, Size> sizes_;
};

}  // namespace sk::gfx
