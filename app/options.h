// Command-line options of the game executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store_settings.h"

namespace skapp {

struct Options {
    bool headless = false;
    bool help = false;
    bool fullscreen = false;
    bool gles = false;       // window: draw through an OpenGL ES 3.0 context, as phones do
    float renderScale = 1;   // window: the 3D scene's share of the window's pixels each way, 0.5..1
    bool sunShadows = false; // window: the sun's shadow map (costly without a GPU)
    std::string scene;       // empty: the first scene of the build list
    float seconds = -1;      // how long to run, in frames of 1/fps s; < 0: until quit (or, with a bot, its end)
    float fps = 60;          // headless and --screenshot: the fixed frame time is 1/fps
    std::string savePath;    // empty: the user's data directory
    uint32_t seed = 1;
    std::string bot;         // a scripted player by name
    std::string screenshot;  // window: write a PNG of frame `frames` (1 if not given) and exit
    int windowWidth = 1280;  // window (and so --screenshot): the drawing surface in pixels
    int windowHeight = 720;
    int frames = -1;
    std::string contentDir;  // empty: the built-in content directory
    std::string adsSettings; // empty: the advert settings in the user's config directory
    std::vector<StoreSetting> settings;  // --set, written into the save store before the first scene
};

struct ParseResult {
    std::optional<Options> options;  // empty on error
    std::string error;               // what was wrong, for the usage message
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

}  // namespace skapp
