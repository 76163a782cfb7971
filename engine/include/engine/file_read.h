// Reading a file of outside data whole: scene files, prefabs, the build list,
// settings, bindings, fonts, images and sounds all come through here. Only
// regular files are read (never a FIFO, a device or a directory, so a start
// cannot hang on one), and only up to a size set per kind of file, so a huge
// or endless file is refused instead of filling memory. docs/files.md lists
// the limits.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sk {

// The largest file of each kind that is read.
namespace file_limits {
inline constexpr size_t kScene = 64u << 20;      // a scene file or a prefab
inline constexpr size_t kBuildList = 1u << 20;   // content/build.json
inline constexpr size_t kSettings = 64u << 10;   // the advert settings
inline constexpr size_t kBindings = 1u << 20;    // key and controller bindings
inline constexpr size_t kFont = 32u << 20;       // a TrueType font
inline constexpr size_t kImage = 64u << 20;      // a PNG texture
inline constexpr size_t kSound = 64u << 20;      // a WAV sound
inline constexpr size_t kModel = 64u << 20;      // a .glb model
}  // namespace file_limits

enum class FileRead {
    Ok,       // `out` holds the whole file
    Missing,  // nothing at the path (no error for an optional file)
    Failed,   // there is something, but it is not read: `error` says why
};

// Reads the regular file at `path`, of at most `maxBytes` bytes, into `out`.
// On Missing and Failed `error` is "<path>: <reason>" and `out` is empty.
FileRead readFileLimited(const std::string& path, size_t maxBytes, std::string& out, std::string& error);
FileRead readFileLimited(const std::string& path, size_t maxBytes, std::vector<unsigned char>& out,
                         std::string& error);

}  // namespace sk
