// Pointers through the window's own event queue: a button anchored to the
// top-right corner is hit where it is drawn at every window size, and a held
// pointer keeps a pedal pressed across frames while a finger holds another.
#include "window_fixture.h"

using namespace wintest;
using sk::SyntheticEvent;
using sk::Vec2;

namespace {

struct WindowSize {
    int width, height;
    const char* name;
};

void PrintTo(const WindowSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class ButtonHit : public ::testing::TestWithParam<WindowSize> {};

void post(WindowWorld& w, SyntheticEvent::Kind kind, Vec2 at, long long finger = 0) {
    SyntheticEvent e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    e.finger = finger;
    w.pump().post(e);
}

void tap(WindowWorld& w, Vec2 at) {
    post(w, SyntheticEvent::MouseDown, at);
    w.frame();
    post(w, SyntheticEvent::MouseUp, at);
    w.frame();
}

}  // namespace

TEST_P(ButtonHit, AnchoredButtonIsHitWhereItIsDrawn) {
    const WindowSize size = GetParam();
    WindowWorld w(size.width, size.height);
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    sk::SceneObject& canvas = addCanvas(e);
    // 160 x 80 reference pixels, 20 in from the top-right corner.
    sk::SceneObject& pause = addUi(e, "PauseButton", &canvas, Vec2(1, 1), Vec2(160, 80), Vec2(-20, -20), Vec2(1, 1));
    pause.add<sk::Image>().color = sk::Color{0.2f, 0.4f, 0.8f, 1};
    auto& button = pause.add<sk::Button>();
    w.frame();

    // Where the button is on this window: the canvas is 720 high and as wide
    // as the window's aspect makes it; the right anchor follows the edge.
    const float scale = static_cast<float>(size.height) / 720.0f;
    const float right = static_cast<float>(size.width) - 20 * scale, top = 20 * scale;
    const float left = right - 160 * scale, bottom = top + 80 * scale;
    const Vec2 centre((left + right) / 2, (top + bottom) / 2);

    // It is drawn there...
    Rgba inside = w.pixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_NEAR(inside.b, 204, 6) << "the button's colour at its centre";
    // ...and hit there, and not just outside its edges.
    struct Case {
        Vec2 at;
        int clicks;
        const char* what;
    };
    const Case cases[] = {
        {centre, 1, "centre"},
        {Vec2(left + 3, top + 3), 1, "just inside the top-left corner"},
        {Vec2(right - 3, bottom - 3), 1, "just inside the bottom-right corner"},
        {Vec2(left - 4, centre.y), 0, "just left of it"},
        {Vec2(centre.x, bottom + 4), 0, "just below it"},
    };
    for (const Case& c : cases) {
        int before = button.clickCount();
        tap(w, c.at);
        EXPECT_EQ(button.clickCount() - before, c.clicks) << size.name << ": " << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ButtonHit,
                         ::testing::Values(WindowSize{1280, 720, "Reference"}, WindowSize{1920, 1080, "FullHd"},
                                           WindowSize{1000, 800, "Narrow"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pedals, HeldPointerKeepsAPedalPressedAcrossFrames) {
    WindowWorld w(1280, 720);
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    sk::SceneObject& canvas = addCanvas(e);
    sk::SceneObject& gas = addUi(e, "Accelerator", &canvas, Vec2(1, 0), Vec2(120, 200), Vec2(-100, 160));
    gas.add<sk::Image>();
    auto& gasTrigger = gas.add<sk::PointerTrigger>();
    sk::SceneObject& brake = addUi(e, "Brake", &canvas, Vec2(0, 0), Vec2(120, 200), Vec2(100, 160));
    brake.add<sk::Image>();
    auto& brakeTrigger = brake.add<sk::PointerTrigger>();
    w.frame();

    // Window pixels (y down) of the two pedals' centres.
    const Vec2 gasAt(1280 - 100, 720 - 160), brakeAt(100, 720 - 160);
    post(w, SyntheticEvent::MouseDown, gasAt);
    for (int f = 0; f < 30; ++f) {
        // A thumb wanders a little, and once right off the pedal: still held.
        post(w, SyntheticEvent::MouseMove, gasAt + Vec2(f % 3 - 1, f % 2) * 6.0f + (f == 20 ? Vec2(-300, 0) : Vec2(0)));
        if (f == 10) post(w, SyntheticEvent::FingerDown, brakeAt, 7);
        if (f == 25) post(w, SyntheticEvent::FingerUp, brakeAt, 7);
        w.frame();
        EXPECT_TRUE(gasTrigger.isHeld()) << "frame " << f;
        EXPECT_EQ(brakeTrigger.isHeld(), f >= 10 && f < 25) << "the finger on the brake, frame " << f;
    }
    post(w, SyntheticEvent::MouseUp, gasAt);
    w.frame();
    EXPECT_FALSE(gasTrigger.isHeld());
    EXPECT_EQ(e.ui().pointer().downCount(), 0);
}
