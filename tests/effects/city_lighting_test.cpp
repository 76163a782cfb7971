// The city's lighting as a level meets it: the environment chosen in the
// menus is read on the first frame and sets the sun, the sky and the glow of
// the lamps and windows below the city; glass elsewhere (a bus) stays as it
// is, and the glow goes when the city does.
#include <cmath>

#include "effects/city_lighting.h"
#include "effects_fixture.h"
#include "engine/scene_file.h"
#include "engine/visual/visuals.h"
#include "state/shared_statics.h"

namespace {

// Builds a small city from scene text, writes the environment number into a static, steps a frame
// and reads back the sun, the sky and the glow of the materials. The static is read on the first
// frame, so a test has to set it before any frame runs. Renderers that name the same material can
// share one object, so the tests compare addresses to see what is shared and read a glow through
// an object that draws with it. The scene puts Glass both inside and outside Buildings to tell
// windows from other glass.
const char* const kScene = R"({ "objects": [
  { "name": "Materials", "components": [ { "type": "MaterialLibrary", "fields": { "materials": [
      { "name": "LampGlow" }, { "name": "Glass" }, { "name": "BusGlass" }, { "name": "Sky", "shader": "sky" } ] } } ] },
  { "name": "City", "children": [
      { "name": "Sun", "components": [ { "type": "Light" } ] },
      { "name": "Sky", "components": [ { "type": "Sky", "fields": { "material": { "name": "Sky" } } } ] },
      { "name": "Lighting", "components": [ { "type": "CityLighting", "fields": {
          "sun": "City/Sun", "sky": "City/Sky", "lampsUnder": "City/Static", "windowsUnder": [ "City/Static/Buildings" ] } } ] },
      { "name": "Static", "children": [
          { "name": "Lamp1", "components": [ { "type": "MeshRenderer", "fields": { "materials": [ { "name": "LampGlow" } ] } } ] },
          { "name": "Lamp2", "components": [ { "type": "MeshRenderer", "fields": { "materials": [ { "name": "LampGlow" } ] } } ] },
          { "name": "Shelter", "components": [ { "type": "MeshRenderer", "fields": { "materials": [ { "name": "Glass" } ] } } ] },
          { "name": "Buildings", "children": [
              { "name": "House", "components": [ { "type": "MeshRenderer", "fields": { "materials": [ { "name": "Glass" } ] } } ] } ] } ] } ] },
  { "name": "Bus", "components": [ { "type": "MeshRenderer", "fields": { "materials": [ { "name": "Glass" }, { "name": "LampGlow" } ] } } ] }
] })";

class CityLightingTest : public fxtest::EffectsTest {
protected:
    // The static outlives each test's world, so a choice left here would reach whichever test runs
    // next.
    void TearDown() override { state::GameConstantsStatics::enviormentNo = 1; }
    // Takes the world as a parameter so that the table test can load the city into a new one for
    // each row. It returns void because ASSERT_TRUE leaves the function with a plain return.
    static void load(sktest::TestWorld& world) {
        std::vector<sk::SceneError> errors;
        auto doc = sk::parseSceneDocument(kScene, "city.json", world.dir().path(), errors);
        std::string text;
        for (const auto& err : errors) text += err.text() + "\n";
        // The && keeps buildScene from dereferencing an empty document when parsing failed.
        ASSERT_TRUE(doc && sk::buildScene(world.engine(), *doc, errors)) << text;
    }
    // Returns the renderer's material itself, not a copy, so the address of the result shows
    // whether two objects share it.
    static sk::Material& mat(sk::Engine& e, const char* object, size_t slot = 0) {
        return *e.find(object)->require<sk::MeshRenderer>().sharedMaterial(slot);
    }
    // The weights add up to 1, so white gives 1 while pure blue gives 0.0722; alpha plays no part.
    static float luminance(const sk::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
};

}  // namespace

TEST_F(CityLightingTest, TheChosenEnvironmentSetsSunSkyLampsAndWindows) {
    struct Case {
        int chosen;
        int applied;
        bool sunOn;
        bool lampsLit;
    };
    // 0 and 7 come from no choice or a bad save: they play as day.
    const Case cases[] = {{1, 1, true, false}, {2, 2, true, true}, {3, 3, false, true}, {0, 1, true, false},
                          {7, 1, true, false}};
    // Filled by the first row, which applies environment 1. The darker-than-day checks of the
    // later rows need that row to stay first.
    float dayAmbient = 0, daySky = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // A new world for each row, so no glow or applied environment carries over from the row
        // before.
        sktest::TestWorld world;
        sk::Engine& e = world.engine();
        state::GameConstantsStatics::enviormentNo = c.chosen;
        load(world);
        auto& lighting = e.find("City/Lighting")->require<CityLighting>();
        EXPECT_EQ(lighting.environment, 0) << "nothing happens before the first frame";
        world.frames(1);
        EXPECT_EQ(lighting.environment, c.applied);
        // Lamp1 and Lamp2 draw with one material, so two lamps count as 1.
        EXPECT_EQ(lighting.lampMaterialCount(), 1u);
        EXPECT_EQ(lighting.windowMaterialCount(), 1u) << "only the buildings' glass";

        const effects::CityLook& look = effects::cityLook(c.applied);
        auto& sun = e.find("City/Sun")->require<sk::Light>();
        EXPECT_EQ(sun.isLit(), c.sunOn);
        if (c.sunOn) {
            EXPECT_FLOAT_EQ(sun.intensity, look.sunIntensity);
            // A light shines along its forward axis, so the opposite direction points at the sun.
            // For a unit vector, y above 0.2 is more than about 11.5 degrees of height.
            const sk::Vec3 toSun = -sun.transform().forward();
            EXPECT_GT(toSun.y, 0.2f) << "the sun is above the horizon";
        }
        auto& sky = e.find("City/Sky")->require<sk::Sky>();
        EXPECT_EQ(sky.material().color(), look.skyTint);
        EXPECT_FLOAT_EQ(sky.ambientIntensity, look.ambientIntensity);
        if (c.applied == 1) {
            // Intensity times the colour's luminance is what gets compared, so a dimmer colour at
            // a higher intensity is judged by its real effect.
            dayAmbient = sky.ambientIntensity * luminance(sky.ambientColor);
            daySky = luminance(sky.material().color());
        } else {
            EXPECT_LT(sky.ambientIntensity * luminance(sky.ambientColor), dayAmbient) << "darker than day";
            // Environment 2 may have a sky up to 0.1 brighter than day, although its ambient light
            // must be lower; environment 3 gets no such allowance.
            EXPECT_LT(luminance(sky.material().color()), daySky + (c.applied == 2 ? 0.1f : 0.0f));
        }

        const float lamp = luminance(mat(e, "City/Static/Lamp1").emissionColor());
        const float window = luminance(mat(e, "City/Static/Buildings/House").emissionColor());
        // Comparing two booleans checks both ways: an unlit row must stay at or below the
        // threshold, not merely miss being bright.
        EXPECT_EQ(lamp > 0.3f, c.lampsLit);
        EXPECT_EQ(window > 0.1f, c.lampsLit);
        if (c.applied == 3) {
            EXPECT_GT(window, luminance(effects::cityLook(2).windowGlow)) << "more windows lit at night";
        }
        EXPECT_EQ(&mat(e, "City/Static/Lamp2"), &mat(e, "City/Static/Lamp1")) << "one shared lamp material";
        EXPECT_EQ(&mat(e, "Bus", 0), &mat(e, "City/Static/Shelter")) << "the same Glass, outside the buildings";
    }
}

TEST_F(CityLightingTest, ASceneFixedAtNightIgnoresTheMenusChoice) {
    state::GameConstantsStatics::enviormentNo = 1;
    load(world_);
    // Set between loading and the first frame, because the environment is applied on that frame.
    // The static says 1, so a result of 3 can come only from this field.
    e().find("City/Lighting")->require<CityLighting>().fixedEnvironment = 3;
    frames(1);
    EXPECT_EQ(e().find("City/Lighting")->require<CityLighting>().environment, 3);
    EXPECT_FALSE(e().find("City/Sun")->require<sk::Light>().isLit());

    std::vector<sk::SceneError> errors;
    // A 4 in the scene file is an error, unlike an out-of-range menu choice such as 7, which plays
    // as day. The text still parses; validation is what rejects it, and its message has to name
    // the field.
    const std::string bad = R"({ "objects": [ { "name": "L", "components": [
        { "type": "CityLighting", "fields": { "fixedEnvironment": 4 } } ] } ] })";
    auto doc = sk::parseSceneDocument(bad, "bad.json", world_.dir().path(), errors);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(sk::validateScene(*doc, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].text().find("fixedEnvironment"), std::string::npos) << errors[0].text();
}

TEST_F(CityLightingTest, TheGlowGoesWithTheCity) {
    state::GameConstantsStatics::enviormentNo = 3;
    load(world_);
    frames(1);
    // Both references are taken while the city exists, since its paths lead nowhere once it is
    // destroyed.
    sk::Material& lamp = mat(e(), "City/Static/Lamp1");
    sk::Material& window = mat(e(), "City/Static/Buildings/House");
    EXPECT_GT(lamp.emissionColor().r, 0.5f);
    e().destroy(*e().find("City"));
    frames(1);
    // The glow must be gone a frame after the destroy, back to black with alpha 1.
    EXPECT_EQ(lamp.emissionColor(), (sk::Color{0, 0, 0, 1}));
    EXPECT_EQ(window.emissionColor(), (sk::Color{0, 0, 0, 1}));
}
