// Text at the window sizes the game supports, from 800 x 450 to 3840 x 2160:
// labels keep every glyph even below the theme's smallest size (20 reference
// pixels; these are 16 and 24, so 10 window pixels in the smallest window).
// Each glyph's cell (the middle of its advance) must hold about as much ink,
// for its area, as the same cell at the 1280 x 720 reference, and a pixel
// that is clearly lit: a thin stroke falling between pixel centres (the lost
// "l" of "Roll") fails both.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "font.h"
#include "font_bake.h"
#include "window_fixture.h"

using namespace wintest;
using sk::Vec2;

namespace {

struct Line {
    const char* text;
    float size;
    float y;  // the box's centre, reference pixels from the bottom
};
constexpr Line kLines[] = {
    {"Ten ball-run tracks", 16, 660},
    {"Roll now", 16, 610},
    {"Left and right buttons", 24, 560},
    {"Illicit jiffy |!:;.,' 1110 lilt", 16, 510},
    {"Quick brown fox jumps: 0123456789", 16, 460},
    {"Wavy kerning: AVAWAY Tj ff fi rt", 16, 410},
};
constexpr float kLeft = 40;     // the boxes' left edge, reference pixels
constexpr float kBoxH = 40;

const sk::gfx::FontBake& bake() {
    static const sk::gfx::FontBake b = [] {
        std::ifstream in(std::string(SK_DEFAULT_CONTENT_DIR) + "/fonts/DejaVuSans.ttf", std::ios::binary);
        std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        sk::gfx::FontBake out;
        std::string why;
        EXPECT_TRUE(sk::gfx::bakeFont(ttf.data(), ttf.size(), out, why)) << why;
        return out;
    }();
    return b;
}

void buildLabels(sk::Engine& e) {
    addCamera(e, "Main Camera", sk::Vec3(0, 0, -10), sk::Color{0, 0, 0, 1});
    sk::SceneObject& canvas = addCanvas(e);
    for (const Line& l : kLines) {
        sk::SceneObject& o = addUi(e, l.text, &canvas, Vec2(0, 0), Vec2(1000, kBoxH), Vec2(kLeft, l.y), Vec2(0, 0.5f));
        auto& label = o.add<sk::TextLabel>();
        label.text = l.text;
        label.fontSize = l.size;
        label.alignment = 3;  // middle left: the pen starts at the box's left edge
    }
}

struct Cell {
    float brightest = 0;  // 0..1
    float ink = 0;        // summed brightness over the cell, in reference pixels squared
};

// Every visible glyph's cell, read from the drawn frame at `scale` window
// pixels per reference pixel.
std::vector<Cell> measure(WindowWorld& w, int height, float scale) {
    std::vector<Cell> cells;
    for (const Line& l : kLines) {
        const float f = l.size / sk::gfx::FontBake::kBakeSize;
        const int y0 = static_cast<int>((720 - l.y - kBoxH / 2) * scale), y1 = static_cast<int>((720 - l.y + kBoxH / 2) * scale);
        float pen = kLeft;
        const std::string_view text(l.text);
        for (size_t i = 0; i < text.size();) {
            const uint32_t cp = sk::gfx::nextCodepoint(text, i);
            const float adv = bake().direct[cp].advance * f;
            if (cp != ' ') {
                // The middle of the advance: neighbours' overhangs stay out.
                const int x0 = static_cast<int>((pen + adv * 0.2f) * scale), x1 = static_cast<int>((pen + adv * 0.8f) * scale) + 1;
                Cell c;
                for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
                    for (int x = x0; x < x1; ++x) {
                        const Rgba p = w.pixel(x, y);
                        const float v = static_cast<float>(std::max({p.r, p.g, p.b})) / 255.0f;
                        c.brightest = std::max(c.brightest, v);
                        c.ink += v / (scale * scale);
                    }
                cells.push_back(c);
            }
            pen += adv;
        }
    }
    return cells;
}

std::vector<Cell> render(int width, int height) {
    WindowWorld w(width, height);
    EXPECT_TRUE(w.ready()) << w.error();
    if (!w.ready()) return {};
    buildLabels(w.engine());
    w.frames(2);
    if (const char* dir = std::getenv("SK_TEST_SCREENSHOT_DIR"))
        w.savePng(std::string(dir) + "/text_" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    return measure(w, height, static_cast<float>(height) / 720.0f);
}

TEST(TextSizes, EveryGlyphKeepsItsInkFromTheSmallestWindowToTheLargest) {
    const std::vector<Cell> reference = render(1280, 720);
    ASSERT_FALSE(reference.empty());
    for (const Cell& c : reference) EXPECT_GT(c.brightest, 0.5f) << "the reference itself draws every glyph";
    for (auto [width, height] : {std::pair{800, 450}, std::pair{3840, 2160}}) {
        const std::vector<Cell> cells = render(width, height);
        ASSERT_EQ(cells.size(), reference.size());
        size_t at = 0;
        for (const Line& l : kLines) {
            const std::string_view text(l.text);
            for (size_t i = 0; i < text.size();) {
                const size_t start = i;
                if (sk::gfx::nextCodepoint(text, i) == ' ') continue;
                const std::string glyph(text.substr(start, i - start));
                const Cell& c = cells[at];
                const Cell& r = reference[at++];
                EXPECT_GT(c.brightest, 0.3f) << "'" << glyph << "' of \"" << l.text << "\" at " << width << "x" << height;
                EXPECT_GT(c.ink, r.ink * 0.6f) << "'" << glyph << "' of \"" << l.text << "\" at " << width << "x" << height;
                EXPECT_LT(c.ink, r.ink * 1.6f) << "'" << glyph << "' of \"" << l.text << "\" at " << width << "x" << height;
            }
        }
    }
}

}  // namespace
