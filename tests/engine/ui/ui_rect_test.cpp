// Layout on the reference canvas: anchors, pivots, nesting, rotation and the
// mapping from window pixels.
#include <cmath>

#include "ui_fixture.h"

using namespace sk;
using uitest::UiTest;

namespace {

// Compares each axis on its own, within a thousandth of a pixel, because turns and scales leave
// small rounding errors.
void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

// One row gives the raw layout fields and the rectangle they must produce, as minimum and maximum
// corners in canvas pixels with y pointing up.
struct LayoutCase {
    const char* name;
    float canvasWidth;
    bool nested;  // inside a 400 x 200 panel centred on the canvas: (440, 260)-(840, 460)
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect expected;
};

// The size is the anchor span of the parent plus sizeDelta, and the pivot sits at its fraction of
// that span plus the position. In the last row the panel starts at (440, 260) and is 400 wide: the
// size is 400 x 30, the pivot lands at (440 + 0.25 * 400, 260 + 10) = (540, 270), and the left
// edge is 540 - 0.25 * 400 = 440.
const LayoutCase kLayouts[] = {
    {"centred point", 1280, false, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
     {{540, 310}, {740, 410}}},
    {"stretched over the canvas", 1280, false, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {1280, 720}}},
    {"bottom banner strip (y up)", 1280, false, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 50}, {{0, 0}, {1280, 50}}},
    {"top-right corner, pivot top-right", 1280, false, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40},
     {{1170, 670}, {1270, 710}}},
    {"pivot bottom-left moved off the anchor", 1280, false, {0, 0}, {0, 0}, {0, 0}, {20, 60}, {100, 40},
     {{20, 60}, {120, 100}}},
    {"right-anchored on a wider canvas", 1600, false, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {100, 100},
     {{1500, 310}, {1600, 410}}},
    {"stretched in a panel with 10 px insets", 1280, true, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20},
     {{450, 270}, {830, 450}}},
    {"top-left of a panel", 1280, true, {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 20}, {{445, 435}, {495, 455}}},
    {"stretched along a panel's bottom, pivot off-centre", 1280, true, {0, 0}, {1, 0}, {0.25f, 0}, {0, 10},
     {0, 30}, {{440, 270}, {840, 300}}},
};

}  // namespace

TEST_F(UiTest, LayoutsFollowAnchorsPivotAndParent) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        // Set anew for every row, so the 1600 px canvas of one row does not carry over into the
        // next.
        setCanvasSize(engine(), Vec2(c.canvasWidth, 720));
        SceneObject* parent = nullptr;
        if (c.nested) {
            parent = &element("panel", Vec2(0), Vec2(400, 200));
            // The canvas itself may carry a rect; it changes nothing.
            SceneObject& canvas = engine().createObject("canvas");
            canvas.add<UiRect>().setStretch(Vec2(0), Vec2(1));
            parent->setParent(&canvas, false);
        }
        // A null parent makes this a root object, whose anchors are then taken from the canvas
        // itself.
        SceneObject& o = engine().createObject("element", parent);
        UiRect& r = o.add<UiRect>();
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.position;
        r.sizeDelta = c.sizeDelta;
        // No frame has run since the fields were written, so the rectangle must be worked out from
        // their current values.
        Rect got = r.screenRect();
        expectNear(got.min, c.expected.min, "min");
        expectNear(got.max, c.expected.max, "max");
        // The corners run counter-clockwise from the bottom left. Nothing is turned here, so they
        // must match the corners of the rectangle.
        auto k = r.corners();
        expectNear(k[0], c.expected.min, "bottom-left");
        expectNear(k[1], Vec2(c.expected.max.x, c.expected.min.y), "bottom-right");
        expectNear(k[2], c.expected.max, "top-right");
        expectNear(k[3], Vec2(c.expected.min.x, c.expected.max.y), "top-left");
        // In a nested row the panel's parent is the canvas object, and destroying that takes the
        // panel and the element with it; otherwise the element is the only object to remove.
        engine().destroy(parent ? *parent->parent() : o);
        frame();
    }
}

TEST_F(UiTest, StretchInsetsAndCanvasPositionAgreeWithTheLayout) {
    SceneObject& panel = element("panel", Vec2(0), Vec2(400, 200));
    UiRect& r = engine().createObject("inner", &panel).add<UiRect>();
    r.pivot = Vec2(0.2f, 0.7f);
    // The insets are left and bottom, then right and top: 440 + 10 = 450, 260 + 20 = 280, 840 - 30
    // = 810 and 460 - 40 = 420. The uneven pivot shows that the insets hold wherever the pivot is.
    r.setStretch(Vec2(0), Vec2(1), Vec2(10, 20), Vec2(30, 40));
    Rect got = r.screenRect();
    expectNear(got.min, Vec2(450, 280), "inset min");
    expectNear(got.max, Vec2(810, 420), "inset max");

    // The point given is where the pivot goes, not a corner or the centre, and the placement's
    // origin is that same pivot.
    r.setCanvasPosition(Vec2(100, 100));
    UiPlacement p = r.placement();
    expectNear(p.origin, Vec2(100, 100), "pivot placed on the point");
}

TEST_F(UiTest, CornersTurnAndScaleWithTheObjectAndItsParents) {
    // A wheel 200 x 100 at the centre, turned 90 degrees about Z: positive
    // turns counter-clockwise on a y-up screen, so its long side stands up.
    SceneObject& wheel = element("wheel", Vec2(0), Vec2(200, 100));
    wheel.transform().setLocalEulerAngles(Vec3(0, 0, 90));
    UiRect& r = wheel.require<UiRect>();
    // Corners keep their identity when turned. The bottom left starts at (-100, -50) from the
    // centre, a quarter turn maps (x, y) to (-y, x), and the result (50, -100) puts it at (690,
    // 260), on the lower right of the screen.
    auto k = r.corners();
    expectNear(k[0], Vec2(690, 260), "bottom-left corner");
    expectNear(k[1], Vec2(690, 460), "bottom-right corner");
    expectNear(k[2], Vec2(590, 460), "top-right corner");
    expectNear(k[3], Vec2(590, 260), "top-left corner");
    expectNear(r.center(), Vec2(640, 360), "centre stays on the pivot");
    // screenRect gives the upright box around the turned corners, while contains tests the turned
    // shape itself.
    Rect bounds = r.screenRect();
    expectNear(bounds.min, Vec2(590, 260), "bounds min");
    expectNear(bounds.max, Vec2(690, 460), "bounds max");
    // The point is 80 px above the centre, which is 80 px along the wheel's own long side, within
    // its half length of 100. The next point is 80 px to the side, beyond the half height of 50.
    EXPECT_TRUE(r.contains(Vec2(640, 440)));
    EXPECT_FALSE(r.contains(Vec2(720, 360)));  // inside the unturned rectangle only

    // The steering wheel turns clockwise for a positive angle: rotation -30.
    wheel.transform().setLocalEulerAngles(Vec3(0, 0, -30));
    k = r.corners();
    float c = std::cos(30 * kDeg2Rad), s = std::sin(30 * kDeg2Rad);
    Vec2 br(100, -50);
    expectNear(k[1], Vec2(640, 360) + Vec2(br.x * c + br.y * s, -br.x * s + br.y * c), "clockwise turn");

    // Scale about the pivot, and a child inherits its parent's turn and scale.
    wheel.transform().setLocalEulerAngles(Vec3(0, 0, 90));
    // Scale applies before the turn: the top right corner (100, 50) becomes (200, 50), then (-50,
    // 200), and lands at (590, 560).
    wheel.transform().setLocalScale(Vec3(2, 1, 1));
    expectNear(r.corners()[2], Vec2(590, 560), "scaled along its own x");
    SceneObject& knob = engine().createObject("knob", &wheel);
    knob.add<UiRect>().setPoint(Vec2(1, 0.5f), Vec2(10, 10));  // at the wheel's right edge
    expectNear(knob.require<UiRect>().center(), Vec2(640, 560), "child follows the turned, scaled parent");

    // Squashed flat: nothing to touch.
    wheel.transform().setLocalScale(Vec3(0, 1, 1));
    // A zero scale cannot be undone to bring the point into the wheel's own space, so even the
    // centre must count as outside.
    EXPECT_FALSE(r.contains(Vec2(640, 360)));
}

// The minimum edges belong to the element and the maximum edges do not. A neighbour starting at x
// = 690 would own that column alone, so a touch on the seam has one answer.
TEST_F(UiTest, EdgesAreHalfOpenSoTouchingElementsShareNoPoint) {
    UiRect& r = element("e", Vec2(0), Vec2(100, 100)).require<UiRect>();  // (590, 310)-(690, 410)
    EXPECT_TRUE(r.contains(Vec2(590, 310)));
    EXPECT_FALSE(r.contains(Vec2(690, 360)));
    EXPECT_FALSE(r.contains(Vec2(640, 410)));
}

TEST_F(UiTest, WindowPixelsMapToReferencePixelsByHeight) {
    UiLayer& ui = uiLayer(engine());
    expectNear(ui.canvasSize(), Vec2(1280, 720), "headless canvas");
    // The canvas stays 720 high, so the scale is 1080 / 720 = 1.5 and the width is 1920 / 1.5 =
    // 1280.
    ui.setWindowSize(Vec2(1920, 1080));
    expectNear(ui.canvasSize(), Vec2(1280, 720), "16:9 window");
    expectNear(ui.windowToCanvas(Vec2(0, 0)), Vec2(0, 720), "window top-left is the canvas top");
    expectNear(ui.windowToCanvas(Vec2(1920, 1080)), Vec2(1280, 0), "window bottom-right");
    // Window y runs down from the top, so the height is flipped before scaling: (720 - 50) * 1.5 =
    // 1005, and x is 640 * 1.5 = 960.
    expectNear(ui.canvasToWindow(Vec2(640, 50)), Vec2(960, 1005), "back to window pixels");

    ui.setWindowSize(Vec2(2560, 1080));  // wider: the canvas grows in width only
    EXPECT_NEAR(ui.canvasSize().x, 720.0f * 2560 / 1080, 1e-3f);
    EXPECT_FLOAT_EQ(ui.canvasSize().y, 720);
    EXPECT_FLOAT_EQ(ui.scale(), 1.5f);

    // A zero width and a NaN width must both leave the earlier canvas in place. NaN compares false
    // with everything, so a test for "zero or less" would let it through; the check has to ask
    // whether the size is positive.
    ui.setWindowSize(Vec2(0, 1080));
    ui.setCanvasSize(Vec2(NAN, 720));
    EXPECT_NEAR(ui.canvasSize().x, 720.0f * 2560 / 1080, 1e-3f);  // bad sizes are refused
    EXPECT_TRUE(world.logged("is not positive"));
}
