// Glowing materials: the road's fade and its switching timeline, a frame long
// enough to jump to the target, a pause holding the colour, a shared material
// glowing in step on every object, and an object's own copy left to itself.
#include <cmath>

#include "alloc_counter/alloc_counter.h"
#include "effects/emission_script.h"
#include "effects_fixture.h"
#include "engine/visual/mesh_renderer.h"

using effects::kMagenta;
using effects::kYellow;
using sk::Color;

namespace {

::testing::AssertionResult same(const Color& a, const Color& b, float tol = 1e-5f) {
    // The bound is inclusive, so a tolerance of 0 asks for exact equality. A NaN channel fails
    // every comparison and so counts as different. The result carries both colours, so a failed
    // EXPECT_TRUE prints them.
    if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
        std::fabs(a.a - b.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs (" << b.r
                                         << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}
// Alpha is doubled too, as in the emission the road script writes: (1, 0, 1, 1) becomes (2, 0, 2,
// 2).
Color twice(const Color& c) { return Color{2 * c.r, 2 * c.g, 2 * c.b, 2 * c.a}; }

// Road pieces all draw with road_, and the road script writes its glow into that same material, so
// a test can read the glow from road_ without going through an object.
class EmissionTest : public fxtest::EffectsTest {
protected:
    std::shared_ptr<sk::Material> road_ = sk::Material::create("RoadGlow");
    sk::SceneObject& roadPiece(const char* name) {
        sk::SceneObject& o = object(name);
        o.add<sk::MeshRenderer>().setSharedMaterial(road_);
        return o;
    }
    EmissionScriptRoad& roadScript(sk::SceneObject& o) {
        auto& s = o.add<EmissionScriptRoad>();
        // Assigned straight after add, before any frame runs, because the script needs its
        // material from the first step.
        s.BallMat = road_;
        return s;
    }
};

}  // namespace

TEST_F(EmissionTest, RoadTargetSwitchesEverySecondFromYellowToMagenta) {
    auto& s = roadScript(roadPiece("Road"));
    struct Step {
        double at;
        int counter;
        Color target;
    } timeline[] = {{0.5, 0, kYellow}, {1.5, 1, kYellow}, {2.5, 2, kMagenta},
                    {3.5, 3, kYellow}, {4.5, 4, kMagenta}, {5.5, 5, kYellow}};
    // The switches fall on whole seconds and the probes halfway between, so a frame of rounding
    // cannot change the answer. The first switch, to 1, leaves yellow in place; after it even
    // counts give magenta and odd ones yellow.
    for (const Step& step : timeline) {
        until(step.at);
        EXPECT_EQ(s.counter, step.counter) << "at " << step.at << " s";
        EXPECT_TRUE(same(s.targetcolor, step.target)) << "at " << step.at << " s";
        EXPECT_TRUE(same(road_->emissionColor(), twice(s.roadcolor))) << "glows at twice the colour";
    }
}

TEST_F(EmissionTest, EachFrameClosesTheFrameTimeOfTheGapAndAFullSecondJumps) {
    auto& s = roadScript(roadPiece("Road"));
    frames(1);  // the first frame: from black a sixtieth of the way to yellow
    EXPECT_TRUE(same(s.roadcolor, Color{kYellow.r / 60, kYellow.g / 60, kYellow.b / 60, 1.0f / 60}, 1e-4f));

    // Frame time = scaled time; a time scale lifts it past the engine's frame cap.
    struct Case {
        float scale, dt;
        float closes;  // the fraction of the gap closed in that frame
    } cases[] = {{1, 1.0f / 60, 1.0f / 60}, {1, 0.25f, 0.25f}, {2, 0.25f, 0.5f}, {4, 0.25f, 1}, {10, 0.3f, 1}};
    // The fraction closed is scale times dt, limited to 1: 2 x 0.25 closes half, 4 x 0.25 arrives
    // exactly, and 10 x 0.3 stops at the target and does not shoot past it.
    for (const Case& c : cases) {
        // Starting from all zeros makes the result the closed fraction of magenta, in alpha as
        // well. Start and target are set anew so that no row depends on the one before.
        s.roadcolor = Color{0, 0, 0, 0};
        s.targetcolor = kMagenta;
        e().setTimeScale(c.scale);
        e().frame(c.dt);
        EXPECT_TRUE(same(s.roadcolor, Color{c.closes, 0, c.closes, c.closes}, 1e-5f))
            << "scale " << c.scale << ", frame " << c.dt;
    }
}

TEST_F(EmissionTest, APauseHoldsTheColourAndTheSwitching) {
    auto& s = roadScript(roadPiece("Road"));
    // 0.2 s after the switch to magenta, so the colour is caught in the middle of a fade.
    until(2.2);
    const Color held = s.roadcolor;
    const int counter = s.counter;
    e().setTimeScale(0);
    // Counted frames, not until: the game clock stands still at scale 0, so until would loop
    // forever. These are 5 s of real frames, enough for five switches if the pause did not hold.
    frames(300);
    EXPECT_TRUE(same(s.roadcolor, held, 0));
    EXPECT_EQ(s.counter, counter);
    e().setTimeScale(1);
    // From 2.2 to 3.3 s the clock passes one switch, the one at 3 s.
    until(e().time().time + 1.1);
    EXPECT_EQ(s.counter, counter + 1) << "the switching carries on where it stood";
}

TEST_F(EmissionTest, SharedMaterialGlowsInStepAndAnOwnCopyStaysApart) {
    sk::SceneObject& a = roadPiece("RoadA");
    sk::SceneObject& b = roadPiece("RoadB");
    auto& s = roadScript(a);
    sk::SceneObject& ball = roadPiece("Ball");  // starts on the road's material too
    auto& glow = ball.add<EmissionScript>();
    frames(90);
    auto& ra = a.require<sk::MeshRenderer>();
    auto& rb = b.require<sk::MeshRenderer>();
    auto& rball = ball.require<sk::MeshRenderer>();
    EXPECT_EQ(ra.sharedMaterial(), road_.get());
    EXPECT_EQ(rb.sharedMaterial(), road_.get()) << "both pieces draw with the one material";
    // If the ball wrote to the shared material, its steady yellow would show up here in place of
    // the doubled road colour.
    EXPECT_TRUE(same(road_->emissionColor(), twice(s.roadcolor))) << "the ball never writes the shared one";
    ASSERT_TRUE(rball.ownsMaterial());
    EXPECT_NE(rball.sharedMaterial(), road_.get());
    EXPECT_EQ(glow.BallMat.get(), rball.sharedMaterial()) << "BallMat is the ball's own copy";
    EXPECT_TRUE(same(rball.sharedMaterial()->emissionColor(), kYellow, 0)) << "a steady yellow";
    // The copy keeps the name of the material it was made from.
    EXPECT_EQ(rball.sharedMaterial()->name(), "RoadGlow");

    // The triangle wave of 2 s, not followed by the glow.
    struct Probe {
        double at;
        float value;
    } wave[] = {{2.25, 0.25f}, {3.0, 1.0f}, {3.5, 0.5f}, {4.0, 0.0f}};
    // colorVal climbs from 0 to 1 between 2 and 3 s and falls back by 4 s, so 2.25 s gives 0.25
    // and 3.5 s gives 0.5. The tolerance of 0.02 is just over one frame's step of 1/60.
    for (const Probe& p : wave) {
        until(p.at);
        EXPECT_NEAR(glow.colorVal, p.value, 0.02f) << "at " << p.at;
        EXPECT_TRUE(same(rball.sharedMaterial()->emissionColor(), kYellow, 0));
    }

    // Once running, neither script allocates.
    const uint64_t before = skalloc::allocations();
    // 3 s of frames take in three switches of the road and more than one full wave of the ball.
    frames(180);
    EXPECT_EQ(skalloc::allocations(), before);
}

TEST_F(EmissionTest, WithoutARendererOrMaterialTheFrameStepEndsAndIsLogged) {
    object("NoRenderer").add<EmissionScript>();
    object("NoMaterial").add<EmissionScriptRoad>();
    frames(3);
    // Each object lacks one thing, a renderer or a material, and the log is searched for the
    // object's name, so a failure can be traced to its object.
    EXPECT_TRUE(world_.logged("NoRenderer")) << world_.logText();
    EXPECT_TRUE(world_.logged("NoMaterial")) << world_.logText();
    EXPECT_EQ(e().find("NoMaterial")->require<EmissionScriptRoad>().counter, 0);
}
