// The bindings at work, without a window: keys and controller buttons press
// on-screen controls only while they are shown, turn the steering wheel as a
// drag would, tilt the device when neither is shown, leave keys that scripts
// read to the scripts, and unbound or resting axes produce nothing.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "engine/window/input_router.h"
#include "test_world.h"

using sk::Vec2;
namespace key = sk::key;

namespace {

// Stands in for a scene script that reads the device axes itself.
class AxisReader : public sk::Behaviour {
    SK_TYPE(AxisReader, sk::Behaviour)
public:
    static void describe(sk::TypeBuilder<AxisReader>&) {}
};

// Records where the steering wheel's pointer went.
class WheelProbe : public sk::Behaviour {
    SK_TYPE(WheelProbe, sk::Behaviour)
public:
    static void describe(sk::TypeBuilder<WheelProbe>& t) {
        t.op("Press", &WheelProbe::Press);
        t.op("Drag", &WheelProbe::Drag);
        t.op("Release", &WheelProbe::Release);
    }
    void Press() { last = trigger().lastPosition(), ++presses; }
    void Drag() { last = trigger().lastPosition(), ++drags; }
    void Release() { ++releases; }
    sk::PointerTrigger& trigger() { return *get<sk::PointerTrigger>(); }
    Vec2 last{0};
    int presses = 0, drags = 0, releases = 0;
};

class Router : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sk::registerEngineTypes();
        sk::registerType<AxisReader>();
        sk::registerType<WheelProbe>();
    }
    Router() {
        canvas_ = &e().createObject("Canvas");
        canvas_->add<sk::UiRect>().setStretch(Vec2(0), Vec2(1));
    }
    sk::Engine& e() { return world_.engine(); }
    sk::SceneObject& control(const char* name, Vec2 anchor) {
        sk::SceneObject& o = e().createObject(name, canvas_);
        o.add<sk::UiRect>().setPoint(anchor, Vec2(120, 120), Vec2(0));
        o.add<sk::Image>();
        return o;
    }
    sk::PointerTrigger& pedal(const char* name, Vec2 anchor) { return control(name, anchor).add<sk::PointerTrigger>(); }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            router_.update(1.0f / 60.0f);
            e().frame(1.0f / 60.0f);
        }
    }

    sktest::TestWorld world_;
    sk::InputRouter router_{world_.engine(), sk::Bindings::defaults()};
    sk::SceneObject* canvas_ = nullptr;
};

}  // namespace

TEST_F(Router, KeysPressShownControlsAndOnlyThose) {
    auto& gas = pedal("Accelerator", Vec2(0.9f, 0.2f));
    auto& brake = pedal("Brake", Vec2(0.1f, 0.2f));
    brake.object().setActive(false);  // hidden, as under a dialog
    frame();
    router_.keyDown(key::kUp);
    router_.keyDown(key::kDown);
    frame(5);
    EXPECT_TRUE(gas.isHeld()) << "Up holds the accelerator while the key is held";
    EXPECT_FALSE(brake.isHeld()) << "Down finds the brake hidden and presses nothing";
    EXPECT_TRUE(e().input().keyHeld(key::kUp)) << "scripts still see the key";
    router_.keyDown(key::kW);  // a second key on the same pedal
    router_.keyUp(key::kUp);
    frame();
    EXPECT_TRUE(gas.isHeld()) << "W still holds it";
    router_.keyUp(key::kW);
    frame();
    EXPECT_FALSE(gas.isHeld());

    // Shown while the key is already down: only a new press reaches it.
    brake.object().setActive(true);
    frame();
    EXPECT_FALSE(brake.isHeld());
    router_.keyUp(key::kDown);
    router_.keyDown(key::kDown);
    frame();
    EXPECT_TRUE(brake.isHeld());
}

TEST_F(Router, ButtonsClickOnReleaseAndScriptKeysAreLeftToScripts) {
    sk::SceneObject& pause = control("PauseButton", Vec2(0.95f, 0.9f));
    auto& button = pause.add<sk::Button>();
    sk::SceneObject& cam = control("CameraButton", Vec2(0.95f, 0.6f));
    auto& camButton = cam.add<sk::Button>();
    frame();
    router_.keyDown('p');
    frame();
    EXPECT_EQ(button.clickCount(), 0) << "a click lands on release";
    router_.keyUp('p');
    frame();
    EXPECT_EQ(button.clickCount(), 1);
    // C is the camera script's own key: it reaches the input and nothing else.
    router_.keyDown(key::kC);
    frame();
    EXPECT_TRUE(e().input().keyHeld(key::kC));
    router_.keyUp(key::kC);
    frame();
    EXPECT_EQ(camButton.clickCount(), 0);
    // The controller's camera button does press it.
    router_.controllerButton("y", true);
    router_.controllerButton("y", false);
    frame();
    EXPECT_EQ(camButton.clickCount(), 1);
}

TEST_F(Router, AKeyFilterTakesKeysFirst) {
    auto& gas = pedal("Accelerator", Vec2(0.9f, 0.2f));
    bool advertUp = true;
    router_.setKeyFilter([&](int) { return advertUp; });
    frame();
    router_.keyDown(key::kUp);
    frame();
    EXPECT_FALSE(gas.isHeld());
    EXPECT_FALSE(e().input().keyHeld(key::kUp)) << "a key the advert took never reaches the game";
    router_.keyUp(key::kUp);
    advertUp = false;
    router_.keyDown(key::kUp);
    frame();
    EXPECT_TRUE(gas.isHeld());
}

TEST_F(Router, SteeringSchemesLeftAndRight) {
    // The wheel scheme: the wheel is shown, so Left turns it as a drag would.
    sk::SceneObject& wheel = control("Steering", Vec2(0.2f, 0.3f));
    auto& probe = wheel.add<WheelProbe>();
    auto& trigger = sk::PointerTrigger::on(wheel);
    trigger.onPointerDown.push_back(sk::bindingTo(probe, "Press"));
    trigger.onDrag.push_back(sk::bindingTo(probe, "Drag"));
    trigger.onPointerUp.push_back(sk::bindingTo(probe, "Release"));
    auto& leftButton = pedal("LeftButton", Vec2(0.1f, 0.3f));
    frame();
    const Vec2 centre = wheel.get<sk::UiRect>()->center();
    router_.keyDown(key::kLeft);
    frame(15);  // a quarter of a second at 360 degrees a second
    EXPECT_EQ(probe.presses, 1);
    EXPECT_GE(probe.drags, 10);
    EXPECT_FALSE(leftButton.isHeld()) << "the wheel takes Left while it is shown";
    const Vec2 d = probe.last - centre;
    const float angle = std::atan2(d.x, d.y) * sk::kRad2Deg;  // clockwise from the top
    EXPECT_NEAR(angle, -90, 12) << "turned a quarter left";
    router_.keyUp(key::kLeft);
    frame();
    EXPECT_EQ(probe.releases, 1);

    // The buttons scheme: the wheel hidden, Left presses the left button.
    wheel.setActive(false);
    router_.keyDown(key::kLeft);
    frame();
    EXPECT_TRUE(leftButton.isHeld());
    router_.keyUp(key::kLeft);

    // The tilt scheme: neither shown, Left tilts the device.
    leftButton.object().setActive(false);
    router_.keyDown(key::kLeft);
    frame(30);
    EXPECT_LT(e().input().acceleration().x, -0.5f);
    router_.keyUp(key::kLeft);
    frame(30);
    EXPECT_FLOAT_EQ(e().input().acceleration().x, 0.0f);
}

TEST_F(Router, ControllerAxesNeedABindingAndLeaveTheirDeadZone) {
    auto& gas = pedal("Accelerator", Vec2(0.9f, 0.2f));
    frame();
    struct Case {
        const char* axis;
        float value;
        float tilt;        // expected device tilt
        float horizontal;  // expected "Horizontal"
        bool gasHeld;
        const char* what;
    };
    const Case cases[] = {
        {"righty", 0.8f, 0, 0, false, "an unbound stick resting off centre"},
        {"rightx", -0.9f, 0, 0, false, "another unbound one"},
        {"leftx", 0.12f, 0, 0, false, "the bound stick inside its dead zone"},
        {"leftx", 1.0f, 1, 1, false, "the bound stick pushed right"},
        {"righttrigger", 0.3f, 0, 0, false, "the accelerator trigger half-way to its threshold"},
        {"righttrigger", 0.9f, 0, 0, true, "the trigger pulled"},
    };
    for (const Case& c : cases) {
        router_.controllerRemoved();
        router_.controllerAxis(c.axis, c.value);
        frame();
        EXPECT_NEAR(e().input().acceleration().x, c.tilt, 1e-4) << c.what;
        EXPECT_NEAR(e().input().axis("Horizontal"), c.horizontal, 1e-4) << c.what;
        EXPECT_EQ(gas.isHeld(), c.gasHeld) << c.what;
        EXPECT_EQ(e().input().axis("Vertical"), 0.0f) << c.what;
    }
}

TEST_F(Router, ScenesThatReadTheAxesGetNoPresses) {
    sk::Bindings b = sk::Bindings::defaults();
    b.axisReaders = {"AxisReader"};
    sk::InputRouter router(e(), b);
    auto& gas = pedal("Accelerator", Vec2(0.9f, 0.2f));
    e().createObject("Ball").add<AxisReader>();
    frame();
    router.keyDown(key::kUp);
    router.update(1.0f / 60);
    e().frame(1.0f / 60);
    EXPECT_FALSE(gas.isHeld()) << "the arrows only feed the axes here";
    EXPECT_EQ(e().input().axis("Vertical"), 1.0f);
    router.keyUp(key::kUp);
    router.controllerButton("dpleft", true);
    router.update(1.0f / 60);
    e().frame(1.0f / 60);
    EXPECT_EQ(e().input().axis("Horizontal"), -1.0f) << "the controller's d-pad drives the same axis";
    router.controllerButton("dpleft", false);
    router.update(1.0f / 60);
    e().frame(1.0f / 60);
    EXPECT_EQ(e().input().axis("Horizontal"), 0.0f);
}

TEST_F(Router, LosingFocusLetsGoOfEverything) {
    auto& gas = pedal("Accelerator", Vec2(0.9f, 0.2f));
    auto& brake = pedal("Brake", Vec2(0.1f, 0.2f));
    frame();
    router_.keyDown(key::kUp);
    const Vec2 brakeWindow = e().ui().canvasToWindow(brake.object().get<sk::UiRect>()->center());
    router_.pointerDown(sk::InputRouter::kMousePointer, brakeWindow);
    frame();
    ASSERT_TRUE(gas.isHeld() && brake.isHeld());
    router_.focusLost();
    frame();
    EXPECT_FALSE(gas.isHeld());
    EXPECT_FALSE(brake.isHeld());
    EXPECT_FALSE(e().input().keyHeld(key::kUp));
}
