// Images by name: content/textures/<name>.png, loaded once on first use (the
// renderer asks for every name a scene holds right after it loads). A name
// with no file draws as plain white, tinted by its colour, and is reported once.
#pragma once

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

private:
    std::string dir_;
    GLuint white_ = 0;
    std::unordered_map<std::string, GLuint> byName_;
};

}  // namespace sk::gfx
