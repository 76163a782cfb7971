// Spinners and small motion scripts: the panel's ping-pong, its reflection
// into range and its reversals; spinning buttons and objects; slow motion
// that leaves a pause alone; the animator slowdown; the reveal button.
#include <cmath>

#include "effects/small_scripts.h"
#include "effects/spinners.h"
#include "effects_fixture.h"
#include "engine/anim/animator.h"
#include "engine/ui/button.h"

using sk::Vec3;

namespace {

// Steps the motion scripts and reads their effect from transforms, the time scale, the animator's
// speed and an object's active state. The panel helper sets the starting angle before the script
// is added, and the range and direction before any frame runs. One world serves a whole test, so
// its clock keeps running from one table row to the next and times are measured from each row's
// start. Angles are compared by the shortest way round, because a value just below 0 may read back
// as nearly 360.
class MotionTest : public fxtest::EffectsTest {
protected:
    RotatingPanel& panel(float direction, float angle, float startY) {
        sk::SceneObject& o = object("Panel");
        o.transform().setLocalEulerAngles(Vec3(0, startY, 0));
        auto& p = o.add<RotatingPanel>();
        p.direction = direction;
        p.angle = angle;
        return p;
    }
    static float yOf(const sk::Component& c) { return c.transform().localEulerAngles().y; }
    // Degrees between two angles, either way round.
    static float apart(float a, float b) { return std::fabs(sk::deltaAngle(a, b)); }
};

}  // namespace

TEST(PingPong, ReflectsIntoTheRange) {
    // The value folds back at both ends, with a period of twice the length. 35 over 30 is 5 past
    // the end, hence 25; 350 leaves 50 of a period of 60, hence 10; -5 mirrors to 5. A length of
    // zero or less, NaN and infinity give 0, so a bad angle never reaches the transform.
    struct Case {
        float v, length, want;
    } cases[] = {{0, 30, 0},    {20, 30, 20},  {35, 30, 25}, {60, 30, 0},   {350, 30, 10}, {-5, 30, 5},
                 {10.3f, 10, 9.7f}, {5, 0, 0}, {5, -10, 0}, {NAN, 30, 0}, {INFINITY, 30, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(RotatingPanel::pingPong(c.v, c.length), c.want, 1e-3f) << c.v << " over " << c.length;
}

TEST_F(MotionTest, PanelSwingsWithinItsRangeAndReversesEverySecond) {
    // at counts seconds from the panel's creation. A direction of 1 turns 20 degrees per second, a
    // third of a degree per frame, so most tolerances allow about one frame. The row at 2.0 s
    // allows 1, because a reversal one frame late costs a step out and a step back, 0.67 in all.
    struct Case {
        float direction, angle, startY;
        double at;
        float want, tolerance;
        const char* what;
    } cases[] = {
        {1, 30, 0, 1.0, 20, 0.5f, "20 degrees per second for a second"},
        {1, 30, 0, 2.0, 0, 1, "and back again in the next"},
        {1, 30, 0, 3.0, 20, 0.5f, "and out again"},
        {-1, 30, 0, 0.5, 0, 0.4f, "a negative direction holds it at the lower end"},
        {-1, 30, 0, 1.5, 10, 0.5f, "until the first reversal"},
        {1, 10, 0, 0.5, 10, 0.4f, "a short range is reached within half a second"},
        {1, 10, 0, 0.95, 10, 0.4f, "and hovered at until the reversal"},
        {1, 10, 0, 1.6, 0, 0.4f, "then it swings back"},
        {2, 30, 0, 0.5, 20, 0.5f, "the direction's size scales the rate"},
        {0, 30, 350, 1.0 / 60, 10, 1e-2f, "350 is brought into range as 10"},
        {1, 30, 350, 1.0 / 60, 10, 0.4f, "350 is brought into range on the first frame"},
        {1, 0, 40, 0.5, 0, 1e-3f, "an empty range holds it at 0"},
    };
    for (const Case& c : cases) {
        RotatingPanel& p = panel(c.direction, c.angle, c.startY);
        // Earlier rows have moved the clock on, so the row's time is added to the present one.
        const double start = e().time().time;
        until(start + c.at);
        EXPECT_LT(apart(yOf(p), c.want), c.tolerance) << c.what << ": y " << yOf(p);
        EXPECT_FALSE(std::isnan(yOf(p)));
        // Removed, with a frame to let that take effect, so that the next row starts with a panel
        // and a reversal timer of its own.
        e().destroy(p.object());
        frames(1);
    }
}

TEST_F(MotionTest, APauseHoldsEverySpinnerAndTheReversals) {
    RotatingPanel& p = panel(1, 30, 0);
    sk::SceneObject& button = object("Button");
    button.add<buttonRotate>();
    sk::SceneObject& wheel = object("Wheel");
    wheel.add<rotate>().speed = 90;
    until(0.5);
    const sk::Quat b = button.transform().rotation(), w = wheel.transform().rotation();
    const float y = yOf(p);
    e().setTimeScale(0);
    frames(300);
    // The button has to hold its rotation exactly; the wheel is allowed rounding and is checked by
    // where its x axis points.
    EXPECT_EQ(button.transform().rotation(), b);
    EXPECT_LT(sk::angleBetween(w * Vec3(1, 0, 0), wheel.transform().right()), 1e-2f)
        << "rewritten from its Euler angles every frame, it keeps them";
    EXPECT_EQ(yOf(p), y);
    EXPECT_EQ(p.direction, 1) << "the reversal waits too";
    e().setTimeScale(1);
    // 0.5 s before the pause and 0.6 s after it pass the first reversal, due at 1 s, but not the
    // second.
    until(e().time().time + 0.6);
    EXPECT_EQ(p.direction, -1);
}

TEST_F(MotionTest, SpinnersTurnAtTheirRates) {
    sk::SceneObject& button = object("Button");
    button.transform().setEulerAngles(Vec3(90, 0, 0));  // lying flat: own z is not the world's
    button.add<buttonRotate>();
    sk::SceneObject& parent = object("Tilted");
    parent.transform().setEulerAngles(Vec3(0, 0, 30));
    sk::SceneObject& wheel = object("Wheel", &parent);
    wheel.add<rotate>().speed = -45;
    frames(6);  // 0.1 s
    const Vec3 axis = button.transform().forward();  // own z, unchanged by a spin about it
    // A pitch of 90 degrees points the button's own z straight down.
    EXPECT_LT(glm::length(axis - Vec3(0, -1, 0)), 1e-4f);
    // Multiplying by the inverse of the starting rotation leaves only the spin about the button's
    // own axis: 1000 degrees per second for 0.1 s is 100.
    const sk::Quat turned = glm::inverse(sk::quatFromEuler(Vec3(90, 0, 0))) * button.transform().rotation();
    EXPECT_NEAR(sk::eulerFromQuat(turned).z, 100, 0.1f) << "1000 degrees per second about its own z";
    // The wheel has no rotation of its own at first, so it starts at its parent's 30 degrees; -45
    // for 0.1 s is -4.5.
    EXPECT_NEAR(sk::deltaAngle(30, wheel.transform().eulerAngles().z), -4.5f, 0.05f) << "world z, -45 per second";
    // Under a parent turned about two axes, as the angles read and written back say.
    sk::SceneObject& leaning = object("Leaning");
    leaning.transform().setEulerAngles(Vec3(40, 25, 0));
    sk::SceneObject& fan = object("Fan", &leaning);
    fan.transform().setLocalEulerAngles(Vec3(-20, 70, 15));
    fan.add<rotate>().speed = 120;
    frames(1);  // the first frame only takes the transform
    // World angles, taken as the baseline once the first frame is over.
    const Vec3 e0 = fan.transform().eulerAngles();
    frames(6);
    // 120 degrees per second for 6 frames adds 12 to world z while x and y stay. Two axes are
    // compared because right and up together fix the whole orientation.
    const sk::Quat expected = sk::quatFromEuler(Vec3(e0.x, e0.y, e0.z + 12));
    EXPECT_LT(sk::angleBetween(expected * Vec3(1, 0, 0), fan.transform().right()), 0.05f);
    EXPECT_LT(sk::angleBetween(expected * Vec3(0, 1, 0), fan.transform().up()), 0.05f);
}

TEST_F(MotionTest, SlowMotionHalvesAScaleOfOneAndLeavesOthers) {
    // Starting from neither 1 nor 0.5 shows that the first frame sets the scale itself before
    // halving it.
    e().setTimeScale(0.8f);
    object("Slow").add<slowmotiontest>();
    frames(1);
    EXPECT_EQ(e().timeScale(), 0.5f) << "set to 1 on the first frame, then halved";
    struct Step {
        float set, next;
    } steps[] = {{1, 0.5f}, {0, 0}, {0.25f, 0.25f}, {2, 2}, {1, 0.5f}};
    // Only a scale of exactly 1 is halved, so a pause at 0 stays a pause. Two frames per step show
    // that the resulting 0.5 is not halved again.
    for (const Step& s : steps) {
        e().setTimeScale(s.set);
        frames(2);
        EXPECT_EQ(e().timeScale(), s.next) << "set to " << s.set;
    }
}

TEST_F(MotionTest, AnimatorSlowdownAndTheRevealButton) {
    sk::SceneObject& dancer = object("Dancer");
    auto& anim = dancer.add<sk::Animator>();
    dancer.add<testanimator>();
    object("Lonely").add<testanimator>();  // no animator: logged, nothing else
    sk::SceneObject& secret = object("Secret");
    // Hidden before any frame runs; the script reaches it through the reference stored in path.
    secret.setActive(false);
    sk::SceneObject& b = object("RevealButton");
    b.add<TestScript>().path = secret.ref();
    auto& button = b.add<sk::Button>();
    // The same binding a scene file would write as target, type and operation, here with an empty
    // last argument.
    button.onClick.push_back(sk::Binding{b.ref(), "TestScript", "buttonClicked", {}});
    frames(1);
    EXPECT_FLOAT_EQ(anim.speed, 0.15f);
    EXPECT_TRUE(world_.logged("Lonely"));
    // Ten frames without a press show that the script alone reveals nothing.
    frames(10);
    EXPECT_FALSE(secret.activeSelf());
    button.Press();
    frames(1);
    EXPECT_TRUE(secret.activeInHierarchy());
}
