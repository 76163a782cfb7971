/*
 * Checks how keys, pointer movement, axes and tilt fed to Input turn into what a frame reads.
 * Feeding calls gather changes and beginFrame makes them the frame's view, so the tests mostly
 * feed, begin a frame and then read. Key edges, mouse movement and scroll last one frame, while
 * held keys and external axis values stay until released or cleared. Refused axis names are
 * observed through the captured log, and the last test compares an allocation counter before and
 * after many frames.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc_counter/alloc_counter.h"
#include "engine/log.h"

namespace {

using sk::Input;
namespace key = sk::key;

// The three answers are independent within a frame: a quick tap is down and up at once without
// being held.
struct KeyState {
    bool down, held, up;
};

void expectKey(const Input& in, int code, KeyState s, const char* when) {
    EXPECT_EQ(in.keyDown(code), s.down) << when;
    EXPECT_EQ(in.keyHeld(code), s.held) << when;
    EXPECT_EQ(in.keyUp(code), s.up) << when;
}

TEST(Input, KeyGoesDownIsHeldAndComesUpAcrossFrames) {
    Input in;
    in.pressKey(key::kC);
    expectKey(in, key::kC, {false, false, false}, "fed but frame not begun yet");
    in.beginFrame();
    expectKey(in, key::kC, {true, true, false}, "frame 1");
    // A repeated press of a key that is already held must not make a second down edge, or one long
    // press would trigger its action again.
    in.pressKey(key::kC);  // keyboard auto-repeat while held
    in.beginFrame();
    expectKey(in, key::kC, {false, true, false}, "frame 2, still held");
    in.releaseKey(key::kC);
    expectKey(in, key::kC, {false, true, false}, "released mid-frame: frame keeps its view");
    in.beginFrame();
    expectKey(in, key::kC, {false, false, true}, "frame 3");
    in.beginFrame();
    expectKey(in, key::kC, {false, false, false}, "frame 4");
    EXPECT_FALSE(in.keyDown(key::kD)) << "other keys untouched";
}

TEST(Input, PressAndReleaseWithinOneFrameCountsOnceAndIsNotHeld) {
    Input in;
    in.beginFrame();
    in.pressKey(key::kReturn);
    // The release arrives before the next beginFrame, so both edges have to be remembered; looking
    // at the final key state alone would lose the tap.
    in.releaseKey(key::kReturn);
    in.beginFrame();
    expectKey(in, key::kReturn, {true, false, true}, "tap frame");
    in.beginFrame();
    expectKey(in, key::kReturn, {false, false, false}, "after the tap");
}

TEST(Input, OutOfRangeKeyCodesAreIgnored) {
    Input in;
    // The codes -1 and kCount lie just outside the accepted range, where an off-by-one check would
    // let them through.
    for (int code : {-1, key::kCount, 100000}) {
        in.pressKey(code);
        in.beginFrame();
        EXPECT_FALSE(in.keyDown(code)) << code;
        EXPECT_FALSE(in.keyHeld(code)) << code;
        in.releaseKey(code);
        EXPECT_FALSE(in.keyUp(code)) << code;
    }
}

TEST(Input, BackKeyIsATapOfEscape) {
    Input in;
    in.pressBack();
    in.beginFrame();
    EXPECT_TRUE(in.backPressed());
    EXPECT_TRUE(in.keyDown(key::kEscape));
    EXPECT_FALSE(in.keyHeld(key::kEscape));
    in.beginFrame();
    EXPECT_FALSE(in.backPressed());

    // With the keyboard's Escape held, the back key does not release it.
    in.pressKey(key::kEscape);
    // This frame uses up the down edge of the keyboard's Escape, so the next frame shows what the
    // back key does to a key that is already held.
    in.beginFrame();
    in.pressBack();
    in.beginFrame();
    EXPECT_TRUE(in.backPressed());
    EXPECT_TRUE(in.keyHeld(key::kEscape));
    EXPECT_FALSE(in.keyUp(key::kEscape));
}

struct AxisCase {
    const char* name;
    std::vector<int> held;
    const char* externalAxis;  // nullptr: none set
    float external;
    sk::Vec2 mouse;
    float expected;
};

TEST(Input, AxesCombineKeysMouseAndExternalValues) {
    // Keys and the external value are added, then limited to -1..1 for Horizontal and Vertical:
    // Left with 0.25 gives -0.75, Right with 0.5 gives 1.5 and reads as 1. Mouse axes add without
    // that limit, so 3 and 0.5 give 3.5. Names match exactly, so lowercase horizontal reads 0, as
    // does a name with no value set.
    const AxisCase cases[] = {
        {"Horizontal", {}, nullptr, 0, {0, 0}, 0},
        {"Horizontal", {key::kLeft}, nullptr, 0, {0, 0}, -1},
        {"Horizontal", {key::kA}, nullptr, 0, {0, 0}, -1},
        {"Horizontal", {key::kRight}, nullptr, 0, {0, 0}, 1},
        {"Horizontal", {key::kD, key::kRight}, nullptr, 0, {0, 0}, 1},
        {"Horizontal", {key::kLeft, key::kRight}, nullptr, 0, {0, 0}, 0},
        {"Horizontal", {key::kLeft}, "Horizontal", 0.25f, {0, 0}, -0.75f},
        {"Horizontal", {key::kRight}, "Horizontal", 0.5f, {0, 0}, 1},
        {"Horizontal", {}, "Horizontal", -3.0f, {0, 0}, -1},
        {"Horizontal", {key::kUp}, nullptr, 0, {0, 0}, 0},
        {"Vertical", {key::kUp}, nullptr, 0, {0, 0}, 1},
        {"Vertical", {key::kW}, nullptr, 0, {0, 0}, 1},
        {"Vertical", {key::kDown}, nullptr, 0, {0, 0}, -1},
        {"Vertical", {key::kS}, "Vertical", -0.5f, {0, 0}, -1},
        {"Vertical", {}, "Horizontal", 0.5f, {0, 0}, 0},
        {"Mouse X", {}, nullptr, 0, {3, -2}, 3},
        {"Mouse Y", {}, nullptr, 0, {3, -2}, -2},
        {"Mouse X", {}, "Mouse X", 0.5f, {3, -2}, 3.5f},
        {"Throttle", {}, "Throttle", 0.4f, {0, 0}, 0.4f},
        {"Throttle", {key::kUp}, nullptr, 0, {5, 5}, 0},
        {"horizontal", {key::kRight}, nullptr, 0, {0, 0}, 0},
        {"", {key::kRight}, nullptr, 0, {0, 0}, 0},
    };
    for (const AxisCase& c : cases) {
        // Each row needs a fresh Input, because held keys and external axes would carry over into
        // the next row.
        Input in;
        for (int k : c.held) in.pressKey(k);
        if (c.externalAxis) in.setAxis(c.externalAxis, c.external);
        in.setMouseDelta(c.mouse);
        in.beginFrame();
        EXPECT_FLOAT_EQ(in.axis(c.name), c.expected)
            << c.name << " with " << c.held.size() << " keys, external "
            << (c.externalAxis ? c.externalAxis : "-") << "=" << c.external;
    }
}

TEST(Input, ExternalAxisStaysUntilClearedAndPointerValuesLastOneFrame) {
    Input in;
    in.setAxis("Horizontal", 0.5f);
    in.setAxis("Horizontal", 0.3f);  // the same slot, replaced
    in.setMouseDelta({4, 1});
    // Scroll steps within a frame add up, here to 3, whereas a second setAxis replaces the first
    // value.
    in.addScroll(1.0f);
    in.addScroll(2.0f);
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.3f);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 4.0f);
    EXPECT_FLOAT_EQ(in.scroll(), 3.0f);

    // Nothing is fed before this frame, which separates the values that persist from those that
    // fall back to zero.
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.3f);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(in.scroll(), 0.0f);

    in.clearAxis("Horizontal");
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);
}

TEST(Input, AxisTableRefusesNamesBeyondItsRoomWithAnError) {
    // Refusals are checked through the log, and clearing it first keeps errors from earlier tests
    // out of the count.
    sk::log().setCapture(true);
    sk::log().clearCapture();
    Input in;
    // Distinct names fill every slot, so the next new name finds no room. Each refused call below
    // logs one error, which makes two.
    for (int i = 0; i < Input::kMaxAxes; ++i) in.setAxis("axis" + std::to_string(i), float(i));
    in.setAxis("oneTooMany", 1.0f);
    in.setAxis(std::string(Input::kMaxAxisName + 1, 'x'), 1.0f);
    in.beginFrame();
    EXPECT_TRUE(sk::log().contains("oneTooMany"));
    EXPECT_EQ(sk::log().count("error: Input axis"), 2u);
    EXPECT_FLOAT_EQ(in.axis("oneTooMany"), 0.0f);
    EXPECT_FLOAT_EQ(in.axis("axis7"), 7.0f);

    // Clearing an axis gives its slot back, so the name refused before now fits.
    in.clearAxis("axis3");
    in.setAxis("oneTooMany", 1.0f);  // room again
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.axis("oneTooMany"), 1.0f);
    EXPECT_FLOAT_EQ(in.axis("axis3"), 0.0f);
}

TEST(Input, AccelerationReadsFlatUntilFedAndThenTheFedTilt) {
    Input in;
    // Read before any beginFrame, so the flat value must be there from construction.
    EXPECT_EQ(in.acceleration(), sk::Vec3(0, 0, -1));
    in.setAcceleration({0.3f, -0.1f, -0.9f});
    in.beginFrame();
    EXPECT_EQ(in.acceleration(), sk::Vec3(0.3f, -0.1f, -0.9f));
}

TEST(Input, SteadyStateFeedingAndReadingDoNotAllocate) {
    Input in;
    in.setAxis("Horizontal", 0.1f);  // first use of a name may take its slot
    in.beginFrame();
    // The count is taken after the warm-up frame, so the axis slot's first use is not charged to
    // the loop.
    uint64_t before = skalloc::allocations();
    // Adding up the results and checking the sum keeps the reads from being optimized away.
    float sum = 0;
    for (int frame = 0; frame < 100; ++frame) {
        in.pressKey(key::kLeft);
        in.releaseKey(key::kUp);
        in.setAxis("Horizontal", 0.2f);
        in.setMouseDelta({1, 2});
        in.addScroll(1);
        in.setAcceleration({0, 0, -1});
        in.beginFrame();
        // The long unknown name would not fit a typical small-string buffer, so a lookup that
        // built a std::string from it would show up in the count.
        sum += in.axis("Horizontal") + in.axis("Vertical") + in.axis("Mouse X") +
               in.axis("Mouse Y") + in.axis("No Such Axis With A Long Name Beyond Small Buffers") +
               in.scroll() + in.acceleration().z;
        sum += in.keyDown(key::kLeft) + in.keyHeld(key::kUp) + in.keyUp(key::kLeft) + in.backPressed();
    }
    EXPECT_EQ(skalloc::allocations(), before);
    EXPECT_NE(sum, 0.0f);
}

}  // namespace
