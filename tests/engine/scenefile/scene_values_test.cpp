// Scene values that make no physical sense are refused when the file is
// validated, with the file, object, component and field named, and nothing of
// the file is built; mesh data is checked whole at the same time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/rigid_body.h"
#include "engine/registry.h"
#include "engine/scene_file.h"
#include "test_world.h"

using namespace sk;

namespace {

// Wraps a component's fields in a small scene, loads it and checks that values out of range are
// refused with the right place named, or that values on the limit are accepted. The table rows get
// their text from sceneWith(), and load() runs parse and build with one shared error list. The
// limits belong to the engine's own components, so registerEngineTypes() has to run before a load.
// Every load starts from an empty world, so an object found after a refusal could only have come
// from the refused file.
std::string joined(const std::vector<SceneError>& errors) {
    std::string out;
    for (const auto& e : errors) out += e.text() + "\n";
    return out;
}

// One object "Thing" with one component of `type` holding `fields`.
std::string sceneWith(const std::string& type, const std::string& fields, const std::string& transform = "{}") {
    // The arguments are pasted in as raw JSON and have to be valid as they stand. Thing sits below
    // Ground, so errors must give the path Ground/Thing. The text is a single line, and the row
    // with 1e400 expects column 164, where that number starts, so lengthening anything ahead of it
    // breaks that row.
    return R"({ "scene": "Values", "objects": [ { "name": "Ground", "children": [ { "name": "Thing", "transform": )" +
           transform + R"(, "components": [ { "type": ")" + type + R"(", "fields": )" + fields + " } ] } ] } ] }";
}

bool load(sktest::TestWorld& world, const std::string& text, std::vector<SceneError>& errors) {
    SceneDocumentPtr doc = parseSceneDocument(text, "values.json", world.dir().path(), errors);
    // The && keeps a null document from being dereferenced when the parse has already refused the
    // text.
    return doc && buildScene(world.engine(), *doc, errors);
}

// Expected is a piece to be found in the joined errors, so most rows leave out the file and path
// that the first one spells out.
struct ValueCase {
    const char* what;
    std::string scene;
    std::string expected;
};

// Three rows separate the ways a number can be too large. 1e38 fits a float, whose limit is about
// 3.4e38, but is past the mass limit of 1e7. 1e39 no longer fits a float, so it is reported as out
// of range before a limit is named. 1e400 is beyond a double, about 1.8e308, and is already a JSON
// error.
const std::vector<ValueCase>& valueCases() {
    // Limits can include their end or not: mass takes "at least 0.001", while a wheel's radius
    // must be "above 0", so exactly 0 is refused. In the mesh rows three vertices allow the
    // indices 0 to 2, which makes 3, 7 and -1 wrong, and lists of 2 or 4 indices do not divide
    // into triangles of 3.
    static const std::vector<ValueCase> cases = {
        {"mass 0 (the bus left at 7.7e28 m/s)", sceneWith("RigidBody", R"({ "mass": 0 })"),
         "values.json: Ground/Thing: component RigidBody: field 'mass': 0 is outside the values this field takes "
         "(at least 0.001 and at most 10000000)"},
        {"negative mass", sceneWith("RigidBody", R"({ "mass": -10500 })"),
         "component RigidBody: field 'mass': -10500 is outside"},
        {"mass 1e38 (wrote nan into the save)", sceneWith("RigidBody", R"({ "mass": 1e38 })"),
         "component RigidBody: field 'mass': 1e+38 is outside"},
        {"mass past a float", sceneWith("RigidBody", R"({ "mass": 1e39 })"),
         "component RigidBody: field 'mass': the number 1e+39 is out of range"},
        {"negative drag", sceneWith("RigidBody", R"({ "drag": -1 })"), "field 'drag': -1 is outside"},
        {"wheel radius 0", sceneWith("WheelCollider", R"({ "radius": 0 })"),
         "component WheelCollider: field 'radius': 0 is outside the values this field takes (above 0 and at most 100)"},
        {"wheel radius -1", sceneWith("WheelCollider", R"({ "radius": -1 })"), "field 'radius': -1 is outside"},
        {"negative suspension travel", sceneWith("WheelCollider", R"({ "suspensionDistance": -0.1 })"),
         "field 'suspensionDistance': -0.1 is outside"},
        {"negative spring inside a struct", sceneWith("WheelCollider", R"({ "suspensionSpring": { "spring": -5 } })"),
         "component WheelCollider: field 'suspensionSpring.spring': -5 is outside"},
        {"negative box size", sceneWith("BoxCollider", R"({ "size": [1, -2, 1] })"),
         "component BoxCollider: field 'size': y -2 is outside"},
        {"capsule axis 3", sceneWith("CapsuleCollider", R"({ "direction": 3 })"),
         "component CapsuleCollider: field 'direction': 3 is outside the values this field takes (at least 0 and at most 2)"},
        {"camera field of view 0", sceneWith("Camera", R"({ "fieldOfView": 0 })"), "field 'fieldOfView': 0 is outside"},
        {"camera near clip 0", sceneWith("Camera", R"({ "nearClip": 0 })"), "field 'nearClip': 0 is outside"},
        {"bounciness above 1", sceneWith("PhysicsMaterial", R"({ "bounciness": 1.5 })"),
         "component PhysicsMaterial: field 'bounciness': 1.5 is outside"},
        {"text of size 0", sceneWith("TextMesh", R"({ "characterSize": 0 })"), "field 'characterSize': 0 is outside"},
        {"zero scale", sceneWith("RigidBody", "{}", R"({ "scale": [1, 0, 1] })"),
         "values.json: Ground/Thing: field 'transform.scale': element 1: the scale 0 is outside"},
        {"negative scale", sceneWith("RigidBody", "{}", R"({ "scale": [-1, 1, 1] })"),
         "field 'transform.scale': element 0: the scale -1 is outside"},
        {"scale past a float", sceneWith("RigidBody", "{}", R"({ "scale": [1e39, 1, 1] })"),
         "field 'transform.scale': element 0: the number 1e+39 is out of range"},
        {"a number past a double", sceneWith("RigidBody", R"({ "mass": 1e400 })"),
         "values.json: not valid JSON: line 1, column 164: number overflow parsing '1e400'"},
        {"mesh index past the vertices (the ground vanished)",
         sceneWith("MeshRenderer", R"({ "meshData": { "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1, 3] } })"),
         "values.json: Ground/Thing: component MeshRenderer: field 'meshData': 'indices[2]' is 3, outside the 3 vertices"},
        {"negative mesh index",
         sceneWith("MeshRenderer", R"({ "meshData": { "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, -1, 2] } })"),
         "field 'meshData': 'indices[1]' is -1, outside the 3 vertices"},
        {"mesh indices not in triangles",
         sceneWith("MeshRenderer", R"({ "meshData": { "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1] } })"),
         "field 'meshData': 'indices' holds 2 entries, not whole triangles of 3"},
        {"mesh normals that do not match",
         sceneWith("MeshRenderer",
                   R"({ "meshData": { "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1, 2], "normals": [[0,1,0]] } })"),
         "field 'meshData': 'normals' holds 1 entries for 3 vertices"},
        {"mesh collider index past its vertices",
         sceneWith("MeshCollider", R"({ "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 2, 7] })"),
         "component MeshCollider: field 'triangles[2]': index 7 is outside the 3 vertices"},
        {"mesh collider triangles not whole",
         sceneWith("MeshCollider", R"({ "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 2, 1, 0] })"),
         "component MeshCollider: field 'triangles': holds 4 indices, not whole triangles of 3"},
    };
    return cases;
}

TEST(SceneValues, ValuesOutsideWhatAFieldTakesAreRefusedAtValidation) {
    registerEngineTypes();
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.what);
        sktest::TestWorld world;
        std::vector<SceneError> errors;
        EXPECT_FALSE(load(world, c.scene, errors));
        // Nothing was created before the load, so even Ground, which has no fault of its own, must
        // not exist.
        EXPECT_TRUE(world.engine().roots().empty()) << "nothing of a refused file is built";
        EXPECT_NE(joined(errors).find(c.expected), std::string::npos) << "errors were:\n" << joined(errors);
    }
}

// The counterpart of the table: values on or close to a limit must pass, so that a check made too
// strict is noticed.
TEST(SceneValues, SensibleValuesAtTheEdgesBuild) {
    registerEngineTypes();
    sktest::TestWorld world;
    std::vector<SceneError> errors;
    // Mass sits exactly on its upper limit. A box may be flat with a size of 0 although -2 is
    // refused, suspensionDistance may be 0, and sprungMass takes -1 where other fields refuse
    // negatives. The MeshCollider gives no vertices or triangles at all, which is accepted too.
    const std::string scene = R"({ "scene": "Edges", "objects": [
        { "name": "Bus", "transform": { "scale": [0.01, 1, 1e6] }, "components": [
            { "type": "RigidBody", "fields": { "mass": 10000000, "drag": 0 } },
            { "type": "BoxCollider", "fields": { "size": [0, 1, 1] } } ],
          "children": [ { "name": "Wheel", "components": [
            { "type": "WheelCollider", "fields": { "radius": 0.001, "suspensionDistance": 0, "sprungMass": -1 } } ] } ] },
        { "name": "Road", "components": [
            { "type": "MeshRenderer", "fields": { "meshData": { "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 2, 1] } } },
            { "type": "MeshCollider" } ] } ] })";
    EXPECT_TRUE(load(world, scene, errors)) << joined(errors);
    // Bus and Road are roots and Wheel is a child. ASSERT protects the index on the next line.
    ASSERT_EQ(world.engine().roots().size(), 2u);
    // An exact comparison works because 10000000 is a whole number below 2 to the 24th, which a
    // float holds without rounding.
    EXPECT_EQ(world.engine().roots()[0]->get<RigidBody>()->mass(), 1e7f);
}

}  // namespace
