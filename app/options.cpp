// Command-line parsing: every value is checked; a bad one is an error, never a guess.
#include "options.h"

#include <charconv>
#include <cmath>

namespace skapp {

namespace {
// The whole text must be a number: "1.5x" stops short of the end and fails, and so does an empty
// string. The isfinite() test is needed because from_chars accepts "inf" and "nan". `out` may have
// been written even when the result is false ("1.5x" leaves 1.5 in it), so a caller must not use
// it then.
bool parseFloat(const std::string& s, float& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}
// The type of `out` sets the range. For an unsigned 32-bit value "-1" fails, as from_chars takes
// no minus sign there, and "4294967296" fails as out of range. An int accepts "-3", so any
// narrower range is for the caller to test.
template <class T>
bool parseInt(const std::string& s, T& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}
// These limits are repeated as plain text in the messages below, so both must change together.
constexpr float kMaxFps = 1000;
constexpr int kMinWindow[2] = {320, 180};
constexpr int kMaxWindow[2] = {7680, 4320};

// "1280x720": two whole numbers of pixels within the limits.
bool parseWindowSize(const std::string& s, int& w, int& h) {
    // Splits at the first lowercase 'x': "1x2x3" leaves "2x3" as the height, which parseInt()
    // refuses, and "800X450" has no split at all.
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    int pw = 0, ph = 0;
    if (!parseInt(s.substr(0, x), pw) || !parseInt(s.substr(x + 1), ph)) return false;
    if (pw < kMinWindow[0] || ph < kMinWindow[1] || pw > kMaxWindow[0] || ph > kMaxWindow[1]) return false;
    // Written only after both numbers have passed, so a refused size leaves the caller's defaults
    // as they were.
    w = pw;
    h = ph;
    return true;
}
}  // namespace

// Printed to stdout for --help and to stderr after a usage error. The defaults quoted here are
// copies of those in Options and must be kept in step with them.
std::string usage() {
    return "usage: skarrowdelve [options]\n"
           "  --headless           run without a window, at fixed frames (see --fps), as fast as possible\n"
           "  --scene NAME         start in scene NAME (default: the first scene of the build list)\n"
           "  --seconds S          stop after S seconds of game frames (headless or in the window)\n"
           "  --fps N              headless and --screenshot: fixed frames of 1/N s (default 60)\n"
           "  --save FILE          keep the saved progress in FILE (default: the user's data directory)\n"
           "  --set KEY=VALUE      write a saved key before the first scene starts (repeatable)\n"
           "  --seed N             seed of the random source (default 1)\n"
           "  --bot NAME           let a scripted player play (idle, drive, timeout, play, soak,\n"
           "                       menu-grid, menu-routes);\n"
           "                       the run ends when the level is won or lost\n"
           "  --content DIR        read scenes and assets from DIR\n"
           "  --ads FILE           read the offline advert settings from FILE\n"
           "  --fullscreen         open the window full screen (F11 switches while playing)\n"
           "  --gles               draw through OpenGL ES 3.0, as phones do\n"
           "  --window-size WxH    the window's size in pixels, from 320x180 to 7680x4320 (default\n"
           "                       1280x720); --screenshot writes a picture of that size\n"
           "  --render-scale S     draw the 3D scene at S (0.5 to 1) of the window's size each way,\n"
           "                       the controls and text at full size (default 1)\n"
           "  --sun-shadows        let the sun cast shadow maps where a scene's light asks (costly\n"
           "                       without a GPU; blob shadows are drawn either way)\n"
           "  --screenshot FILE    write a PNG of frame N (see --frames) and exit\n"
           "  --frames N           the frame for --screenshot (default 1)\n"
           "  --help               show this text\n"
           "A headless run ends with a \"state:\" line (a hash of the bodies and saved keys) and a\n"
           "\"result: won|lost|unfinished ...\" line. Exit status: 0 won, or unfinished with the bot's\n"
           "script running or done (and every run without --bot); 1 lost, or unfinished after the\n"
           "bot gave up waiting; 2 bad usage.\n";
}

// Goes through the arguments once, from left to right, starting from the defaults in Options. The
// first fault ends the parse through fail(), which returns no options, so a caller cannot mistake
// a half-filled set for a good one. A repeated option replaces its earlier value, except --set,
// whose entries collect in the order given. Options are checked singly; no combination of them is
// refused.
ParseResult parseOptions(const std::vector<std::string>& args) {
    Options o;
    auto fail = [](std::string why) { return ParseResult{std::nullopt, std::move(why)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands and moves `i` past it, so "--scene --gles" names a
        // scene called "--gles". At the end of the list it returns false and leaves `out` alone.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--gles") {
            o.gles = true;
        } else if (a == "--sun-shadows") {
            o.sunShadows = true;
        } else if (a == "--render-scale") {
            // Parsing writes straight into `o` before the range is tested; a refused 1.5 goes no
            // further, because fail() drops `o`.
            if (!value(v) || !parseFloat(v, o.renderScale) || o.renderScale < 0.5f || o.renderScale > 1)
                return fail("--render-scale needs a number from 0.5 to 1");
        } else if (a == "--window-size") {
            if (!value(v) || !parseWindowSize(v, o.windowWidth, o.windowHeight))
                return fail("--window-size needs WIDTHxHEIGHT in pixels, from 320x180 to 7680x4320 (as 800x450)");
        } else if (a == "--scene") {
            // An empty name is refused because an empty string in Options means that the option
            // was not given; the other text options follow the same rule.
            if (!value(o.scene) || o.scene.empty()) return fail("--scene needs a scene name");
        } else if (a == "--seconds") {
            // Negative values are kept for "no limit", the meaning of the default -1, so they
            // cannot be asked for here.
            if (!value(v) || !parseFloat(v, o.seconds) || o.seconds < 0)
                return fail("--seconds needs a number of seconds, 0 or more");
        } else if (a == "--fps") {
            // The frame time is 1/fps, so zero must be refused; fractions are allowed, and 0.5
            // gives frames of 2 s.
            if (!value(v) || !parseFloat(v, o.fps) || o.fps <= 0 || o.fps > kMaxFps)
                return fail("--fps needs a number of frames per second above 0, at most 1000");
        } else if (a == "--set") {
            StoreSetting setting;
            std::string why;
            if (!value(v)) return fail("--set needs KEY=VALUE");
            // The reason is passed on unchanged, as it already begins with the option's name.
            if (!parseStoreSetting(v, setting, why)) return fail(why);
            o.settings.push_back(std::move(setting));
        } else if (a == "--save") {
            if (!value(o.savePath) || o.savePath.empty()) return fail("--save needs a file");
        } else if (a == "--seed") {
            if (!value(v) || !parseInt(v, o.seed)) return fail("--seed needs a whole number from 0 to 4294967295");
        } else if (a == "--bot") {
            if (!value(o.bot) || o.bot.empty()) return fail("--bot needs a bot name");
        } else if (a == "--content") {
            if (!value(o.contentDir) || o.contentDir.empty()) return fail("--content needs a directory");
        } else if (a == "--ads") {
            if (!value(o.adsSettings) || o.adsSettings.empty()) return fail("--ads needs a file");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot needs a file");
        } else if (a == "--frames") {
            if (!value(v) || !parseInt(v, o.frames) || o.frames < 1) return fail("--frames needs a frame number, 1 or more");
        } else {
            // Arguments are compared whole, so "--seed=5" and bare words end up here too.
            return fail("unknown option '" + a + "'");
        }
    }
    return ParseResult{o, {}};
}

}  // namespace skapp
