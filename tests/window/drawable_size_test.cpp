// The frame always fills the surface GL really draws into, whatever SDL
// believes: F11 and resizes through SDL's own event queue, then every pixel
// read back is the scene's and a marker anchored to the top-right corner sits
// in that corner. CTest runs this offscreen (where SDL reports a full screen
// of the display's size while its surface keeps its first size) and under
// Xvfb with no window manager (where a full-screen request leaves the X
// window as it was).
#include "engine/input.h"
#include "window_fixture.h"

using namespace wintest;
using sk::Color;
using sk::Vec2;
using sk::Vec3;

namespace {

constexpr Rgba kGreen{0, 255, 0}, kMarker{255, 0, 255};

bool near(Rgba p, Rgba want) {
    return std::abs(p.r - want.r) <= 6 && std::abs(p.g - want.g) <= 6 && std::abs(p.b - want.b) <= 6;
}

// Every pixel read back was drawn this frame (nothing black from outside the
// surface), and the corner marker is where the window's corner is.
void expectFilled(WindowWorld& w, const char* step) {
    w.readBack();
    const int width = w.window().width(), height = w.window().height();
    ASSERT_GT(width, 0) << step;
    ASSERT_GT(height, 0) << step;
    int undrawn = 0;
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 7) {
            Rgba p = w.pixel(x, y);
            undrawn += !near(p, kGreen) && !near(p, kMarker);
        }
    EXPECT_EQ(undrawn, 0) << step << ": pixels of the " << width << "x" << height << " frame that nothing drew";
    EXPECT_TRUE(near(w.pixel(width - 3, 2), kMarker)) << step << ": the top-right marker in the top-right corner";
    EXPECT_TRUE(near(w.pixel(width / 2, height / 2), kGreen)) << step << ": the scene in the middle";
}

}  // namespace

TEST(DrawableSize, FollowsTheRealSurfaceThroughFullScreenAndResizes) {
    WindowWorld w(800, 450);
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    addCamera(e, "Main Camera", Vec3(0), Color{0, 1, 0, 1});
    sk::SceneObject& canvas = addCanvas(e);
    addUi(e, "Corner", &canvas, Vec2(1, 1), Vec2(60, 60), Vec2(0), Vec2(1, 1)).add<sk::Image>().color =
        Color{1, 0, 1, 1};
    w.frames(2);
    expectFilled(w, "windowed");

    auto pressF11 = [&] {
        w.pump().post({sk::SyntheticEvent::KeyDown, 0, 0, 0, sk::key::kF11});
        w.pump().post({sk::SyntheticEvent::KeyUp, 0, 0, 0, sk::key::kF11});
        w.frames(6);
    };
    pressF11();
    EXPECT_TRUE(w.window().isFullscreen());
    expectFilled(w, "after F11");
    pressF11();
    EXPECT_FALSE(w.window().isFullscreen());
    expectFilled(w, "after F11 again");
    w.window().resize(640, 360);
    w.frames(6);
    expectFilled(w, "after a resize");
    EXPECT_EQ(e.ui().windowSize(), Vec2(static_cast<float>(w.window().width()), static_cast<float>(w.window().height())))
        << "the canvas is laid out for the surface drawn";
}
