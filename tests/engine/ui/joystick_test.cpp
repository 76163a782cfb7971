// The on-screen joystick through pointers (fingers on its base), through the
// desktop bindings (keys, the left stick), switched off, and the saved values
// it writes every frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/save_store.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "engine/window/input_router.h"
#include "test_world.h"

using sk::Vec2;
namespace key = sk::key;

namespace {

// Base 200 px wide at (300, 200) from the bottom-left corner: travel 100 px.
constexpr Vec2 kCentre{300, 200};

// Sets up a canvas with a base, a knob and a joystick and steps them by hand. Tests send pointer
// events straight to the UI layer, or keys and stick axes to the router, then call frame() so that
// they take effect. Results are read in three places: the joystick's value, the knob's offset in
// pixels and the two saved floats.
class JoystickTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before the first fixture is built and adds its components.
    static void SetUpTestSuite() { sk::registerEngineTypes(); }
    JoystickTest() {
        sk::SceneObject& canvas = e().createObject("Canvas");
        canvas.add<sk::UiRect>().setStretch(Vec2(0), Vec2(1));
        base_ = &e().createObject("JoyStick", &canvas);
        base_->add<sk::UiRect>().setPoint(Vec2(0), Vec2(200, 200), kCentre);
        base_->add<sk::Image>();
        knob_ = &e().createObject("Knob", base_);
        // Anchored to the middle of the base, so the knob's anchored position is its distance from
        // the centre and reads 0 at rest.
        knob_->add<sk::UiRect>().setPoint(Vec2(0.5f), Vec2(80, 80));
        knob_->add<sk::Image>();
        stick_ = &base_->add<sk::Joystick>();
        // Gives the joystick its first frame before a test body starts. The saved values are
        // already written by then, which the last test checks.
        frame();
    }
    sk::Engine& e() { return world_.engine(); }
    sk::UiPointer& pointer() { return sk::uiLayer(e()).pointer(); }
    // The router goes first, so keys and axes set by a test have been passed on when the engine
    // runs its frame.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            router_.update(1.0f / 60.0f);
            e().frame(1.0f / 60.0f);
        }
    }
    Vec2 knobOffset() const { return knob_->get<sk::UiRect>()->anchoredPosition; }
    // The fallback -9 lies outside the joystick's range of -1 to 1, so a value that was never
    // written is not mistaken for 0.
    Vec2 stored() { return Vec2(e().store().getFloat("JoyStickValX", -9), e().store().getFloat("JoyStickValY", -9)); }

    sktest::TestWorld world_;
    // Has to follow world_, since it is built from that world's engine and members are initialised
    // in declaration order.
    sk::InputRouter router_{world_.engine(), sk::Bindings::defaults()};
    sk::SceneObject* base_ = nullptr;
    sk::SceneObject* knob_ = nullptr;
    sk::Joystick* stick_ = nullptr;
};

void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

}  // namespace

// The joystick belongs to the finger that pressed it first, until that finger is lifted. A second
// finger is ignored then and afterwards, even if it is still down, and a new press is needed to
// take over.
TEST_F(JoystickTest, FirstFingerHoldsItAndReleaseReturnsToZero) {
    pointer().pointerDown(1, kCentre + Vec2(10, 0));
    pointer().pointerMove(1, kCentre + Vec2(150, 0));  // past the rim: full deflection
    frame();
    expectNear(stick_->value(), Vec2(1, 0), "the first finger drags it");
    expectNear(knobOffset(), Vec2(100, 0), "the knob is drawn at the rim");

    pointer().pointerDown(2, kCentre + Vec2(0, -50));
    pointer().pointerMove(2, kCentre + Vec2(0, -100));
    frame();
    expectNear(stick_->value(), Vec2(1, 0), "a second finger on it changes nothing");

    pointer().pointerUp(1, kCentre + Vec2(150, 0));
    frame();
    expectNear(stick_->value(), Vec2(0), "letting go reads 0");
    expectNear(knobOffset(), Vec2(0), "and the knob springs back");
    EXPECT_FALSE(stick_->isHeld());
    pointer().pointerMove(2, kCentre + Vec2(-100, 0));
    frame();
    expectNear(stick_->value(), Vec2(0), "the ignored finger does not take over");
    pointer().pointerUp(2, kCentre);
    // 99 px of 100 is 0.99. With the dead zone of 0.1 taken off and the rest stretched back to 1,
    // that reads (0.99 - 0.1) / 0.9, about 0.989.
    pointer().pointerDown(3, kCentre + Vec2(0, 99));
    frame();
    expectNear(stick_->value(), Vec2(0, (0.99f - 0.1f) / 0.9f), "a new press takes it");
}

// The length of the offset decides, not its two parts: (5, 5) is about 7 px long and inside the 10
// px dead zone, while (60, 80) is exactly 100 px long and reaches the rim.
TEST_F(JoystickTest, DeadZoneAndRangeShapeTheValue) {
    struct Case {
        Vec2 offset;
        Vec2 value;
        const char* what;
    };
    // Half the travel does not read 0.5: (0.5 - 0.1) / 0.9 is about 0.444. The rescaling lets the
    // value start from 0 at the edge of the dead zone instead of jumping to 0.1.
    const float half = (0.5f - 0.1f) / 0.9f;
    const Case cases[] = {
        {{5, 5}, {0, 0}, "inside the dead zone"},
        {{0, 10}, {0, 0}, "on its edge"},
        {{50, 0}, {half, 0}, "half way: rescaled past the dead zone"},
        {{0, -100}, {0, -1}, "at the rim"},
        {{-300, 0}, {-1, 0}, "far outside: held at the rim"},
        {{60, 80}, {0.6f, 0.8f}, "a diagonal at the rim keeps its direction"},
    };
    for (const Case& c : cases) {
        pointer().pointerDown(1, kCentre);
        pointer().pointerMove(1, kCentre + c.offset);
        frame();
        expectNear(stick_->value(), c.value, c.what);
        // Letting go and running a frame gives the next case a fresh press.
        pointer().pointerUp(1, kCentre);
        frame();
    }
}

// The same keys serve two controls, and which one they reach depends on what is shown. The first
// half proves that W goes to the pedal while the joystick is hidden, the second that it goes to
// the joystick once they swap.
TEST_F(JoystickTest, KeysAndTheLeftStickDragItWhileShown) {
    // Hidden, the same keys drive: W presses the accelerator pedal.
    sk::SceneObject& gas = e().createObject("Accelerator", base_->parent());
    gas.add<sk::UiRect>().setPoint(Vec2(0.9f, 0.2f), Vec2(120, 120));
    gas.add<sk::Image>();
    auto& pedal = gas.add<sk::PointerTrigger>();
    base_->setActive(false);
    frame();
    router_.keyDown(key::kW);
    frame();
    EXPECT_TRUE(pedal.isHeld());
    // W is released before the swap, so no key is carried over into the cases below.
    router_.keyUp(key::kW);
    gas.setActive(false);  // on foot: driving controls hidden, joystick shown
    base_->setActive(true);
    frame();

    struct Case {
        std::vector<int> keys;
        Vec2 value;
        const char* what;
    };
    // About 0.707, so (-d, d) has length 1. Two keys together would otherwise give (-1, 1), which
    // is longer than full deflection.
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{key::kW}, {0, 1}, "W pushes up"},
        {{key::kDown}, {0, -1}, "Down pushes down"},
        {{'a', key::kUp}, {-d, d}, "A and Up: a diagonal at full deflection, not beyond"},
        {{'d', key::kLeft}, {0, 0}, "opposite keys cancel"},
    };
    for (const Case& c : cases) {
        for (int k : c.keys) router_.keyDown(k);
        frame(2);
        expectNear(stick_->value(), c.value, c.what);
        // Every key of the case is lifted, or it would still be held in the next one.
        for (int k : c.keys) router_.keyUp(k);
        frame(2);
        expectNear(stick_->value(), Vec2(0), "released");
    }

    router_.controllerAxis("leftx", 1);
    router_.controllerAxis("lefty", 1);  // a controller's stick pulled down reads +y
    frame(2);
    // Both axes at 1 are cut back to length 1, and y changes sign because up is positive for the
    // joystick.
    expectNear(stick_->value(), Vec2(d, -d), "the left stick drags it");
    router_.controllerAxis("leftx", 0.05f);  // resting slightly off centre
    router_.controllerAxis("lefty", 0);
    frame(2);
    expectNear(stick_->value(), Vec2(0), "inside the stick's dead zone it lets go");
}

TEST_F(JoystickTest, SwitchedOffReadsZeroAndLetsGo) {
    pointer().pointerDown(1, kCentre);
    pointer().pointerMove(1, kCentre + Vec2(0, 100));
    // Two frames are needed: the first handles the touch, and the second writes the resulting
    // value to the store.
    frame(2);
    ASSERT_TRUE(stick_->isHeld());
    expectNear(stored(), Vec2(0, 1), "held up");

    // No frame runs between this and the checks, so switching off must itself clear the value, the
    // saved floats and the hold.
    base_->setActive(false);  // a script switches off the joystick object
    expectNear(stick_->value(), Vec2(0), "off reads 0 at once");
    expectNear(stored(), Vec2(0), "and leaves 0 in the saved values");
    EXPECT_FALSE(stick_->isHeld());
    frame();
    base_->setActive(true);
    // Finger 1 was never lifted. Its move comes without a new press, so it must not take hold
    // again.
    pointer().pointerMove(1, kCentre + Vec2(100, 0));  // the old finger goes on dragging
    frame(2);
    EXPECT_FALSE(stick_->isHeld()) << "shown again, it is not held";
    expectNear(stick_->value(), Vec2(0), "the old finger does nothing");
    expectNear(stored(), Vec2(0), "");
}

// Fixes the order inside a frame: the saved values are written first and touches are handled after
// that, so the store runs one frame behind value().
TEST_F(JoystickTest, WritesTheSavedValuesEveryFrameBeforeTouches) {
    // Reads 0 and not the fallback -9, thanks to the frame run by the constructor.
    expectNear(stored(), Vec2(0), "written from its first frame on");
    pointer().pointerDown(1, kCentre);
    pointer().pointerMove(1, kCentre + Vec2(-100, 0));
    frame();
    expectNear(stick_->value(), Vec2(-1, 0), "the touch is handled this frame");
    expectNear(stored(), Vec2(0), "after the value was written");
    frame();
    expectNear(stored(), Vec2(-1, 0), "the next frame writes it");
    // A script zeroes the saved values (the fine position); held, the next
    // frame writes them again.
    e().store().setFloat("JoyStickValX", 0);
    // The finger has not moved since, so X can return to -1 only if the joystick writes without
    // waiting for a change.
    frame();
    expectNear(stored(), Vec2(-1, 0), "rewritten every frame");
}
