// The effects as a level's scene file writes them: every type and field by
// name, references to materials, lens flares, an image and objects, a button
// bound to the reveal, and a particle burst; then a few seconds of play.
#include "alloc_counter/alloc_counter.h"
#include "effects/emission_script.h"
#include "effects/flame_animation.h"
#include "effects/police_lights.h"
#include "effects/small_scripts.h"
#include "effects/spinners.h"
#include "effects_fixture.h"
#include "engine/anim/animator.h"
#include "engine/scene_file.h"
#include "engine/ui/button.h"
#include "engine/visual/visuals.h"

namespace {

// Loads one scene that puts the effect types side by side, plays it for some seconds and checks
// what each has done to its object. The order of the test matters: one frame applies the
// first-frame changes, a warm-up follows, then a stretch in which allocations are counted, and the
// state checks read what that stretch left behind. The button is pressed last, going through its
// scene binding to the script. Because one object slows the time scale, seconds here are game
// seconds, and each takes twice as many frames.
const char* const kScene = R"({ "objects": [
  { "name": "Materials", "components": [ { "type": "MaterialLibrary", "fields": { "materials": [
      { "name": "RoadGlow", "color": [0.2, 0.2, 0.25] }, { "name": "Ball", "color": [1, 1, 1] } ] } } ] },
  { "name": "Road", "children": [
      { "name": "A", "components": [ { "type": "MeshRenderer", "fields": { "materials": [ { "name": "RoadGlow" } ] } },
                                     { "type": "EmissionScriptRoad", "fields": { "BallMat": { "name": "RoadGlow" } } } ] },
      { "name": "B", "components": [ { "type": "MeshRenderer", "fields": { "materials": [ { "name": "RoadGlow" } ] } } ] } ] },
  { "name": "Ball", "components": [ { "type": "MeshRenderer", "fields": { "shape": 1, "materials": [ { "name": "Ball" } ] } },
                                    { "type": "EmissionScript" },
                                    { "type": "ParticleBurst", "fields": { "count": 16, "playOnEnable": false } } ] },
  { "name": "PoliceCar", "children": [
      { "name": "Blue", "components": [ { "type": "LensFlare", "fields": { "color": [0, 0.3, 1] } } ] },
      { "name": "Red", "components": [ { "type": "LensFlare", "fields": { "color": [1, 0, 0] } } ] } ],
    "components": [ { "type": "LensFlayerHandlerScript", "fields": { "car1BL": "PoliceCar/Blue", "car1RL": "PoliceCar/Red" } } ] },
  { "name": "Flame", "components": [ { "type": "Image", "fields": { "sprite": "flame_0" } },
      { "type": "FlameAnimation", "fields": { "flame1": "flame_1", "flame2": "flame_2", "flame3": "flame_3",
                                              "flame4": "flame_4", "Flame": "Flame", "time": 5 } } ] },
  { "name": "Panel", "components": [ { "type": "RotatingPanel", "fields": { "direction": 1, "angle": 30 } } ] },
  { "name": "Coin", "components": [ { "type": "buttonRotate" }, { "type": "rotate", "fields": { "speed": 90 } } ] },
  { "name": "Dancer", "components": [ { "type": "Animator" }, { "type": "testanimator" } ] },
  { "name": "Slow", "components": [ { "type": "slowmotiontest" } ] },
  { "name": "Secret", "active": false },
  { "name": "Reveal", "components": [ { "type": "TestScript", "fields": { "path": "Secret" } },
      { "type": "Button", "fields": { "onClick": [ { "target": "Reveal", "type": "TestScript", "op": "buttonClicked" } ] } } ] }
] })";

class EffectsSceneTest : public fxtest::EffectsTest {};

}  // namespace

TEST_F(EffectsSceneTest, ALevelsEffectsFromASceneFile) {
    std::vector<sk::SceneError> errors;
    auto doc = sk::parseSceneDocument(kScene, "effects.json", world_.dir().path(), errors);
    std::string text;
    for (const auto& err : errors) text += err.text() + "\n";
    ASSERT_TRUE(doc && sk::buildScene(e(), *doc, errors)) << text;

    frames(1);
    // The script on Slow has halved the scale within the first frame, so a frame of 1/60 s now
    // advances the game by 1/120 s.
    EXPECT_EQ(e().timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(e().find("Dancer")->require<sk::Animator>().speed, 0.15f);
    EXPECT_EQ(e().find("Flame")->require<FlameAnimation>().time, 0.03f) << "the scene's value is replaced";
    // About 6.2 s of frames at half speed. One-time allocations get done here, before the count
    // starts.
    until(3.1);  // game time, at half speed
    const uint64_t before = skalloc::allocations();
    // 240 frames at half speed are 2 game seconds, taking the clock from 3.1 to about 5.1 s.
    frames(240);  // every effect blinks, fades, swings and reverses at least once
    EXPECT_EQ(skalloc::allocations(), before) << "a running scene's effects allocate nothing";

    auto& road = e().find("Road/A")->require<EmissionScriptRoad>();
    // Read through B, which has no script of its own, so a match shows that A's script and B's
    // renderer hold the same object.
    sk::Material* glow = e().find("Road/B")->require<sk::MeshRenderer>().sharedMaterial();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(road.BallMat.get(), glow) << "the name binds to the scene's shared material";
    // The counter goes up once per game second, and the clock stands just past 5 s. Changing the
    // warm-up or the number of counted frames changes this value.
    EXPECT_EQ(road.counter, 5);
    // Red is in both yellow and magenta, so this holds whichever of the two the fade is heading
    // for.
    EXPECT_GT(glow->emissionColor().r, 0.5f);
    auto& ball = e().find("Ball")->require<sk::MeshRenderer>();
    // EmissionScript gives the ball a material of its own, so sharedMaterial on the next line
    // returns that copy.
    EXPECT_TRUE(ball.ownsMaterial());
    EXPECT_EQ(ball.sharedMaterial()->emissionColor(), effects::kYellow);

    auto& burst = e().find("Ball")->require<sk::ParticleBurst>();
    // With playOnEnable false the burst is still idle after all those frames; Play then brings out
    // the full count of 16 at once, with no frame in between.
    EXPECT_FALSE(burst.isPlaying());
    burst.Play();
    EXPECT_EQ(burst.aliveCount(), 16);

    EXPECT_FALSE(e().find("PoliceCar/Blue")->require<sk::LensFlare>().enabled() &&
                 e().find("PoliceCar/Red")->require<sk::LensFlare>().enabled());
    const float y = e().find("Panel")->transform().localEulerAngles().y;
    EXPECT_GE(y, 0);
    // The upper end is the scene's angle of 30, with 0.01 for rounding.
    EXPECT_LE(y, 30.01f);

    e().forEachObject([](sk::SceneObject& o) {
        // Press runs the onClick entry of the scene, which names Reveal as target, TestScript as
        // type and buttonClicked as the operation, so this also tests that the binding was
        // resolved from text.
        if (o.name() == "Reveal") o.require<sk::Button>().Press();
    });
    frames(1);
    ASSERT_NE(e().find("Secret"), nullptr);
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_FALSE(world_.logged("rror")) << world_.logText();
}
