// Visual components from a scene file: renderers naming the scene's materials,
// a camera, a sky; and a misspelt material name that is reported, not fatal.
#include <gtest/gtest.h>

#include "engine/scene_file.h"
#include "engine/visual/visuals.h"
#include "test_world.h"

using namespace sk;

namespace {

// Parse and build errors go into the same list. A document that fails to parse comes back null,
// and the && keeps it from being dereferenced. Registration runs on each call, so it has to
// tolerate being repeated.
bool build(sktest::TestWorld& w, const char* text, std::vector<SceneError>& errors) {
    registerVisualTypes();
    SceneDocumentPtr doc = parseSceneDocument(text, "visuals.json", w.dir().path(), errors);
    return doc && buildScene(w.engine(), *doc, errors);
}

// Gives one error per line, used both as the failure message and as the text that tests search. An
// empty list gives an empty string.
std::string joined(const std::vector<SceneError>& errors) {
    std::string out;
    for (const auto& e : errors) out += e.text() + "\n";
    return out;
}

// The material library is the last object, after the renderers and the sky that name its entries,
// so names must resolve whatever the order in the file. Road/A uses a built-in shape while Road/B
// carries its own mesh data, and both name RoadGlow so that sharing can be checked.
const char* const kScene = R"({ "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "components": [
      { "type": "Camera", "fields": { "fieldOfView": 55, "depth": 1, "clear": 1, "clearColor": "#203040" } } ] },
  { "name": "Road", "children": [
      { "name": "A", "components": [ { "type": "MeshRenderer", "fields": {
          "shape": 4, "materials": [ { "name": "RoadGlow" } ] } } ] },
      { "name": "B", "components": [ { "type": "MeshRenderer", "fields": {
          "mesh": "road_bend", "castShadows": false, "materials": [ { "name": "RoadGlow" }, { "name": "Kerb" } ],
          "meshData": { "vertices": [[0, 0, 0], [0, 0, 1], [1, 0, 0]], "indices": [0, 1, 2] } } } ] } ] },
  { "name": "Sky", "components": [ { "type": "Sky", "fields": { "material": { "name": "SkyDay" } } } ] },
  { "name": "Materials", "components": [ { "type": "MaterialLibrary", "fields": { "materials": [
      { "name": "RoadGlow", "color": [0.2, 0.2, 0.25], "emissionColor": [0, 0, 0, 1] },
      { "name": "Kerb", "texture": "kerb_stripes", "colors": [ { "name": "_Tint", "value": [1, 0, 0, 1] } ] },
      { "name": "SkyDay", "shader": "sky", "floats": [ { "name": "_Rotation", "value": 15 } ] } ] } } ] }
] })";

TEST(VisualSceneFile, RenderersCameraAndSkyFromAFile) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    ASSERT_TRUE(build(w, kScene, errors)) << joined(errors);
    Engine& e = w.engine();

    Camera* cam = mainCamera(e);
    ASSERT_NE(cam, nullptr);
    // The scene has a single camera, so the lookup for the main camera and the one for the active
    // camera must meet at the same object.
    EXPECT_EQ(cam, activeCamera(e));
    EXPECT_EQ(cam->fieldOfView, 55);
    EXPECT_EQ(cam->clear, CameraClear::SolidColor);
    // The blue channel of #203040 is 0x40, 64 of 255 or about 0.251. Checking the last pair also
    // catches channels read in the wrong order.
    EXPECT_NEAR(cam->clearColor.b, 0x40 / 255.0f, 1e-6f);

    auto& a = e.find("Road/A")->require<MeshRenderer>();
    auto& b = e.find("Road/B")->require<MeshRenderer>();
    EXPECT_EQ(a.shape, PrimitiveShape::Plane);
    EXPECT_FALSE(a.usesMesh());
    EXPECT_TRUE(b.usesMesh());
    EXPECT_FALSE(b.castShadows);
    ASSERT_NE(b.meshData(), nullptr);
    // Three indices make one triangle.
    EXPECT_EQ(b.meshData()->triangleCount(), 1u);

    // Named materials are the library's, shared by both pieces of road.
    Material* glow = findMaterial(e, "RoadGlow").get();
    ASSERT_NE(glow, nullptr);
    // These compare pointers, not contents: a copy of RoadGlow for each renderer would look the
    // same but fail here, and a change to the library's material would no longer reach both
    // pieces.
    EXPECT_EQ(a.sharedMaterial(), glow);
    EXPECT_EQ(b.sharedMaterial(0), glow);
    EXPECT_FLOAT_EQ(glow->color().b, 0.25f);
    // Stops the test if the second slot is absent, before index 1 is used below.
    ASSERT_EQ(b.materialCount(), 2u);
    EXPECT_EQ(b.sharedMaterial(1)->texture(), "kerb_stripes");
    EXPECT_EQ(b.sharedMaterial(1)->getColor("_Tint"), (Color{1, 0, 0, 1}));

    Sky* sky = activeSky(e);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->material().shader(), "sky");
    // The sky takes its rotation from the material's _Rotation float, set to 15 in the scene; the
    // Sky component itself has no such field there.
    EXPECT_EQ(sky->rotation(), 15);
    EXPECT_FALSE(w.logged("error"));
}

TEST(VisualSceneFile, UnknownMaterialNameIsReportedAndAPlainOneStandsIn) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    // A name that matches no material still lets the build succeed, unlike a malformed field,
    // which refuses the scene. The renderer gets a usable material and the log names the object
    // and the slot.
    ASSERT_TRUE(build(w, R"({ "objects": [ { "name": "Coin", "components": [
        { "type": "MeshRenderer", "fields": { "materials": [ { "name": "Gold" } ] } } ] } ] })", errors))
        << joined(errors);
    auto& r = w.engine().find("Coin")->require<MeshRenderer>();
    ASSERT_NE(r.sharedMaterial(), nullptr);
    EXPECT_TRUE(w.logged("'Coin': MeshRenderer: field 'materials[0]': no material 'Gold'")) << w.logText();
    EXPECT_EQ(w.loggedCount("no material 'Gold'"), 1u);
    r.material().setColor("_EmissionColor", Color{1, 1, 0, 1});
    w.frames(2);
    EXPECT_EQ(w.loggedCount("no material 'Gold'"), 1u) << "reported once, not every use";
}

TEST(VisualSceneFile, BadFieldsAreRefusedWithTheirPlace) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    // The two mistakes lie at different depths: a shape number out of range on the component, and
    // a misspelt key inside a list element. Both must come out of one build, the second with its
    // full place, materials[0].nmae.
    EXPECT_FALSE(build(w, R"({ "objects": [ { "name": "Box", "components": [
        { "type": "MeshRenderer", "fields": { "shape": 9, "materials": [ { "nmae": "Gold" } ] } } ] } ] })",
                       errors));
    std::string text = joined(errors);
    EXPECT_NE(text.find("Box: component MeshRenderer: field 'shape'"), std::string::npos) << text;
    EXPECT_NE(text.find("field 'materials[0].nmae'"), std::string::npos) << text;
}

}  // namespace
