// The theme's panels: one round sprite sliced into rounded rectangles of any
// size, corners kept round instead of stretched into an ellipse.
#include "window_fixture.h"

using namespace wintest;
using sk::Vec2;

namespace {

bool lit(WindowWorld& w, int x, int y) { return w.pixel(x, y).g > 200; }
bool dark(WindowWorld& w, int x, int y) { return w.pixel(x, y).g < 40; }

TEST(Theme, ASlicedPanelKeepsRoundCornersAtAnySize) {
    WindowWorld w(1280, 720);  // one window pixel a reference pixel
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    addCamera(e, "Main Camera", sk::Vec3(0, 0, -10), sk::Color{0, 0, 0, 1});
    sk::SceneObject& canvas = addCanvas(e);
    // A wide panel, corners of 40 px: canvas x 100..500, y 100..220.
    auto& wide = addUi(e, "Wide", &canvas, Vec2(0), Vec2(400, 120), Vec2(100, 100), Vec2(0)).add<sk::Image>();
    wide.sprite = "ui/round";
    wide.slice = 40;
    // The same sprite stretched, for contrast: canvas x 700..1100.
    addUi(e, "Stretched", &canvas, Vec2(0), Vec2(400, 120), Vec2(700, 100), Vec2(0)).add<sk::Image>().sprite = "ui/round";
    // A corner larger than half the side is held there: a disc.
    auto& disc = addUi(e, "Disc", &canvas, Vec2(0), Vec2(120, 120), Vec2(100, 400), Vec2(0)).add<sk::Image>();
    disc.sprite = "ui/round";
    disc.slice = 500;
    w.frames(2);
    // Window rows count from the top: canvas y 215 is row 505.
    EXPECT_TRUE(lit(w, 300, 560)) << "the middle";
    EXPECT_TRUE(lit(w, 103, 560)) << "the left edge, straight between the corners";
    EXPECT_TRUE(lit(w, 300, 503)) << "the top edge";
    EXPECT_TRUE(dark(w, 102, 502)) << "the corner is cut";
    EXPECT_TRUE(lit(w, 130, 505)) << "inside the 40 px corner's curve";
    EXPECT_TRUE(dark(w, 730, 505)) << "where the stretched disc has already curved away";
    EXPECT_TRUE(lit(w, 160, 260)) << "the disc's centre";
    EXPECT_TRUE(dark(w, 104, 204)) << "the disc's corner";
    EXPECT_TRUE(lit(w, 104, 260)) << "the disc's left edge";
}

}  // namespace
