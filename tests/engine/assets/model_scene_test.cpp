// Models placed by scene files: the node hierarchy becomes children with
// renderers that draw the model's meshes, colours and materials; scene
// references reach the parts; a broken or missing model refuses the scene
// with the place named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/model.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/behaviour.h"
#include "engine/registry.h"
#include "engine/scene_file.h"
#include "engine/visual/visuals.h"
#include "test_world.h"

using namespace sk;

namespace {

// Registers the visual and physics types before parsing, so that type names in the JSON such as
// Model and MeshRenderer can be looked up. The scene path is just a label here, since the text is
// passed in; error texts begin with it. Model paths are looked up under the default content
// directory, so a test that brings its own directory calls parseSceneDocument itself.
SceneDocumentPtr read(const std::string& text, std::vector<SceneError>& errors) {
    registerVisualTypes();
    registerPhysicsTypes();
    return parseSceneDocument(text, "content/scenes/street.json", SK_DEFAULT_CONTENT_DIR, errors);
}

// Points at a part of a model by path, as a bus script points at its wheels.
class PartPointer : public Behaviour {
    SK_TYPE(PartPointer, Behaviour)
public:
    // Filled from a path string. Inside a prefab the path starts at the prefab's own object
    // ("Shelter/StopSign"); on a plain scene object it starts at the top of the scene
    // ("Stop2/Shelter/Frame").
    ObjectRef part;
    static void describe(TypeBuilder<PartPointer>& t) { t.field("part", &PartPointer::part); }
};

// Puts one error on each line, so a test can search the whole list for one piece of text and print
// it when a check fails. An empty list gives an empty string.
std::string joined(const std::vector<SceneError>& errors) {
    std::string out;
    for (const auto& e : errors) out += e.text() + "\n";
    return out;
}

}  // namespace

TEST(ModelScene, AModelBuildsItsPartsAsChildren) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    auto doc = read(R"({ "objects": [
      { "name": "Stop", "transform": { "position": [10, 0, 5] },
        "components": [ { "type": "Model", "fields": { "path": "models/shelter.glb" } } ],
        "children": [ { "name": "Timetable" } ] },
      { "name": "Camera", "components": [ { "type": "Camera" } ] }
    ] })", errors);
    // Stops here when parsing fails, because the next line dereferences the document.
    ASSERT_TRUE(doc) << joined(errors);
    ASSERT_TRUE(buildScene(w.engine(), *doc, errors)) << joined(errors);
    SceneObject* stop = w.engine().find("Stop");
    ASSERT_NE(stop, nullptr);
    // The object's own children first, then the model's root.
    ASSERT_EQ(stop->childCount(), 2u);
    EXPECT_EQ(stop->child(0).name(), "Timetable");
    EXPECT_EQ(stop->child(1).name(), "Shelter");
    SceneObject* sign = w.engine().find("Stop/Shelter/StopSign");
    ASSERT_NE(sign, nullptr);
    // This is the world position: Stop stands at x = 10 and the sign sits 2.9 from its parent,
    // which gives 12.9. If the model's root were not parented to Stop, the 10 would be lost.
    EXPECT_NEAR(sign->transform().position().x, 12.9f, 1e-4f);
    auto& frame = w.engine().find("Stop/Shelter/Frame")->require<MeshRenderer>();
    // A mesh is named as file, '#', then the mesh's name in the file. That name is separate from
    // the node's: the node Frame draws the mesh ShelterFrame.
    EXPECT_EQ(frame.mesh, "models/shelter.glb#ShelterFrame");
    ASSERT_NE(frame.meshData(), nullptr);
    EXPECT_EQ(frame.meshData()->triangleCount(), 96u);
    // Colours run parallel to vertices, one for each, so the two sizes must match.
    EXPECT_EQ(frame.meshData()->colors.size(), frame.meshData()->vertices.size());
    // Without materials of its own a part draws with the model's.
    auto& glass = w.engine().find("Stop/Shelter/Glass")->require<MeshRenderer>();
    ASSERT_NE(glass.sharedMaterial(), nullptr);
    EXPECT_EQ(glass.sharedMaterial()->name(), "Glass");
    EXPECT_LT(glass.sharedMaterial()->color().a, 1.0f);
    // The Model keeps its file for scripts and the animator.
    auto& model = stop->require<Model>();
    ASSERT_NE(model.asset(), nullptr);
    EXPECT_EQ(model.asset()->path, "models/shelter.glb");
}

TEST(ModelScene, TwoInstancesShareOneMesh) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    auto doc = read(R"({ "objects": [
      { "name": "A", "components": [ { "type": "Model", "fields": { "path": "models/tree.glb" } } ] },
      { "name": "B", "components": [ { "type": "Model", "fields": { "path": "models/tree.glb" } } ] }
    ] })", errors);
    ASSERT_TRUE(doc && buildScene(w.engine(), *doc, errors)) << joined(errors);
    const MeshData* a = w.engine().find("A/Tree/Crown")->require<MeshRenderer>().meshData();
    const MeshData* b = w.engine().find("B/Tree/Crown")->require<MeshRenderer>().meshData();
    // Two null pointers would also compare equal, so this must hold before the comparison below
    // can show sharing.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(w.engine().find("A")->require<Model>().clip("Sway"), nullptr);
}

TEST(ModelScene, PartsAreReachableByPathsAndOverrides) {
    sktest::TestWorld w;
    // The registrations are made here because read() is not used; PartPointer has to be known
    // before the prefab that names it is parsed.
    registerVisualTypes();
    registerType<PartPointer>();
    // A prefab carrying a model, in a content directory of its own that sees the game's models.
    sktest::TempDir dir;
    // The link makes "models/..." resolve inside the temporary directory, so the prefab can use
    // the same paths as the game's content.
    std::filesystem::create_directory_symlink(std::string(SK_DEFAULT_CONTENT_DIR) + "/models", dir.file("models"));
    std::filesystem::create_directory(dir.file("prefabs"));
    // The stream is a temporary, destroyed at the end of this statement, so the prefab is flushed
    // and closed before the parser opens it.
    std::ofstream(dir.file("prefabs/stop.json")) << R"({ "object": { "name": "Stop", "components": [
        { "type": "Model", "fields": { "path": "models/shelter.glb" } },
        { "type": "PartPointer", "fields": { "part": "Shelter/StopSign" } } ] } })";
    std::vector<SceneError> errors;
    auto doc = parseSceneDocument(R"({ "objects": [
      { "prefab": "prefabs/stop.json", "name": "Stop1",
        "overrides": [ { "path": "Shelter/StopSign", "set": { "transform": { "position": [3, 0, 0] } } },
                       { "path": "Shelter/Glass", "component": "MeshRenderer", "enabled": false } ] },
      { "prefab": "prefabs/stop.json", "name": "Stop2" },
      { "name": "Watcher", "components": [ { "type": "PartPointer", "fields": { "part": "Stop2/Shelter/Frame" } } ] },
      { "name": "Spare", "components": [ { "type": "MeshRenderer", "fields": { "mesh": "models/lamp_post.glb#LampHead[1]" } } ] },
      { "name": "Lamp", "components": [ { "type": "Model", "fields": { "path": "models/lamp_post.glb" } } ] }
    ] })", "content/scenes/street.json", dir.path(), errors);
    // The && keeps a null document from being dereferenced: buildScene runs only when parsing gave
    // a document.
    ASSERT_TRUE(doc && buildScene(w.engine(), *doc, errors)) << joined(errors);
    Engine& e = w.engine();
    // Each instance points at its own sign; the override moved only the first.
    EXPECT_EQ(e.find("Stop1")->require<PartPointer>().part.get(), e.find("Stop1/Shelter/StopSign"));
    EXPECT_EQ(e.find("Stop2")->require<PartPointer>().part.get(), e.find("Stop2/Shelter/StopSign"));
    EXPECT_EQ(e.find("Watcher")->require<PartPointer>().part.get(), e.find("Stop2/Shelter/Frame"));
    // Local positions are compared, so the numbers are those of the override (3) and of the model
    // file (2.9). The second instance keeping 2.9 shows that an override does not leak into the
    // prefab or the shared model.
    EXPECT_NEAR(e.find("Stop1/Shelter/StopSign")->transform().localPosition().x, 3.0f, 1e-5f);
    EXPECT_NEAR(e.find("Stop2/Shelter/StopSign")->transform().localPosition().x, 2.9f, 1e-5f);
    EXPECT_FALSE(e.find("Stop1/Shelter/Glass")->require<MeshRenderer>().isDrawn());
    EXPECT_TRUE(e.find("Stop2/Shelter/Glass")->require<MeshRenderer>().isDrawn());
    // A prefab's model cannot change file by an override.
    std::vector<SceneError> refused;
    // Parsing alone reports a bad override, so no scene is built. The errors go into a list of
    // their own, apart from those of the valid scene.
    parseSceneDocument(R"({ "objects": [ { "prefab": "prefabs/stop.json", "name": "S",
        "overrides": [ { "path": "", "component": "Model", "fields": { "path": "models/tree.glb" } } ] } ] })",
                       "content/scenes/street.json", dir.path(), refused);
    EXPECT_NE(joined(refused).find("S: component Model: field 'path': a Model's path cannot be overridden"),
              std::string::npos)
        << joined(refused);
    // Nor can an override name a mesh the file lacks.
    refused.clear();
    parseSceneDocument(R"({ "objects": [ { "prefab": "prefabs/stop.json", "name": "S",
        "overrides": [ { "path": "Shelter/Frame", "component": "MeshRenderer", "fields": { "mesh": "models/shelter.glb#Roof" } } ] } ] })",
                       "content/scenes/street.json", dir.path(), refused);
    EXPECT_NE(joined(refused).find("S/Shelter/Frame: component MeshRenderer: field 'mesh': models/shelter.glb: no mesh named 'Roof'"),
              std::string::npos)
        << joined(refused);
    // The index in "LampHead[1]" counts from 0, so this is the mesh's second part. The scene gives
    // no material, so the part's own one, LampGlow, comes from the model file.
    auto& spare = w.engine().find("Spare")->require<MeshRenderer>();
    ASSERT_NE(spare.meshData(), nullptr);
    EXPECT_EQ(spare.meshData()->triangleCount(), 2u);
    ASSERT_NE(spare.sharedMaterial(), nullptr);
    EXPECT_EQ(spare.sharedMaterial()->name(), "LampGlow");
    // The lamp's head holds two parts, one renderer each.
    EXPECT_EQ(w.engine().find("Lamp/LampPost/Head")->getAll<MeshRenderer>().size(), 2u);
}

TEST(ModelScene, MeshCollidersUseTheModelsTriangles) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    auto doc = read(R"({ "objects": [
      { "name": "Bench", "components": [ { "type": "Model", "fields": {
          "path": "models/bench.glb", "meshColliders": ["Bench"] } } ] }
    ] })", errors);
    ASSERT_TRUE(doc && buildScene(w.engine(), *doc, errors)) << joined(errors);
    // The first "Bench" is the scene object and the second is the model's root node beneath it.
    // The entry in meshColliders names the node, so the collider is expected there and not on the
    // scene object.
    SceneObject* b = w.engine().find("Bench/Bench");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->get<MeshCollider>(), nullptr);
    w.frames(2);
    // A ray dropped onto the seat stops on its top, 0.49 m up.
    RaycastHit hit;
    // The ray starts 3 m up and may travel 10 m, so it would go on to y = -7 if nothing stopped
    // it. Hitting the seat at 0.49 means it travelled 2.51 m.
    ASSERT_TRUE(physicsWorld(w.engine()).raycast(Vec3(0, 3, 0), Vec3(0, -1, 0), 10, hit));
    EXPECT_NEAR(hit.point.y, 0.49f, 1e-3f);
}

TEST(ModelScene, InstantiateInCodeBuildsTheSameTree) {
    sktest::TestWorld w;
    registerVisualTypes();
    SceneObject& o = w.engine().createObject("Tree1");
    auto& m = o.add<Model>();
    // The path is set before instantiate(), which reads it to find the file. A failure returns
    // false and puts the reason in the string passed in.
    m.path = "models/tree.glb";
    std::string error;
    ASSERT_TRUE(m.instantiate(&error)) << error;
    ASSERT_NE(w.engine().find("Tree1/Tree/Crown"), nullptr);
    EXPECT_NE(w.engine().find("Tree1/Tree/Trunk")->require<MeshRenderer>().meshData(), nullptr);
    m.path = "models/none.glb";
    EXPECT_FALSE(m.instantiate(&error));
    EXPECT_NE(error.find("models/none.glb: cannot read the model file"), std::string::npos) << error;
}

TEST(ModelScene, BrokenReferencesRefuseTheSceneWithThePlaceNamed) {
    struct Case {
        const char* components;
        // Matched as a part of the joined errors. The first case spells out the full place:
        // document, object path, component and field; the others leave out the start. In
        // "Bench[3]" the index counts from 0, so it asks for a fourth part, hence "not 4".
        const char* expected;
    } cases[] = {
        {R"([ { "type": "Model", "fields": { "path": "models/missing.glb" } } ])",
         "content/scenes/street.json: Street/Stop: component Model: field 'path': "},
        {R"([ { "type": "Model", "fields": { "path": "fonts/DejaVuSans.ttf" } } ])",
         "component Model: field 'path': "},
        {R"([ { "type": "Model", "fields": { "path": "models/bench.glb", "meshColliders": ["Bench/Nope"] } } ])",
         "component Model: field 'meshColliders[0]': 'models/bench.glb' has no node 'Bench/Nope'"},
        {R"([ { "type": "MeshRenderer", "fields": { "mesh": "models/bench.glb#Sofa" } } ])",
         "component MeshRenderer: field 'mesh': models/bench.glb: no mesh named 'Sofa'"},
        {R"([ { "type": "MeshRenderer", "fields": { "mesh": "models/bench.glb#Bench[3]" } } ])",
         "component MeshRenderer: field 'mesh': models/bench.glb: mesh 'Bench' has 1 part(s), not 4"},
        {R"([ { "type": "MeshRenderer", "fields": { "lodRange": [40, 20] } } ])",
         "component MeshRenderer: field 'lodRange': the far end must be beyond the near one"},
        {R"([ { "type": "MeshRenderer", "fields": { "lodRange": [-1, 0] } } ])",
         "component MeshRenderer: field 'lodRange': the distances must be 0 or more"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh world and error list, so neither objects nor messages from an
        // earlier case can satisfy its checks.
        sktest::TestWorld w;
        std::vector<SceneError> errors;
        // The components are placed inside Stop, a child of Street. The closing text ends Stop,
        // the children list, Street, the objects list and the document, in that order.
        std::string text = std::string(R"({ "objects": [ { "name": "Street", "children": [ { "name": "Stop", "components": )") +
                           c.components + " } ] } ] }";
        auto doc = read(text, errors);
        // A mistake may surface in parsing or in building; both add to the same list, so the
        // checks below hold for either.
        if (doc) buildScene(w.engine(), *doc, errors);
        std::string all = joined(errors);
        EXPECT_FALSE(errors.empty()) << c.components;
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
        // A refused scene must leave nothing behind, not even the valid parent object.
        EXPECT_EQ(w.engine().find("Street"), nullptr);
    }
    // The missing file is named in full where it was looked for.
    std::vector<SceneError> errors;
    read(R"({ "objects": [ { "name": "S", "components": [ { "type": "Model", "fields": { "path": "models/missing.glb" } } ] } ] })",
         errors);
    ASSERT_EQ(errors.size(), 1u);
    // The message holds the reason alone; the document, object and field seen in the cases above
    // are added by text().
    EXPECT_EQ(errors[0].message, std::string(SK_DEFAULT_CONTENT_DIR) + "/models/missing.glb: cannot read the model file: no such file");
}

TEST(ModelScene, FarVersionsGetTheirDistancesFromTheFileAndCode) {
    // A scene file's Model and one built in code give the parts the same ranges.
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    auto doc = read(R"({ "objects": [
      { "name": "Corner", "components": [ { "type": "Model", "fields": { "path": "models/building_c_8f.glb" } } ] }
    ] })", errors);
    ASSERT_TRUE(doc) << joined(errors);
    ASSERT_TRUE(buildScene(w.engine(), *doc, errors)) << joined(errors);
    SceneObject& built = w.engine().createObject("Built");
    auto& m = built.add<Model>();
    m.path = "models/building_c_8f.glb";
    std::string error;
    ASSERT_TRUE(m.instantiate(&error)) << error;
    const struct {
        const char* part;
        // Near and far distance, where a far end of 0 means no limit. Each version ends where the
        // next begins: Walls runs 0 to 60, @far60 runs 60 to 200 and @far200 from 200 on. Windows
        // has no @far200, so its @far60 stays open-ended, and Roof, with no far version, keeps {0,
        // 0}.
        Vec2 range;
    } parts[] = {{"BuildingC/Walls", {0, 60}},       {"BuildingC/Walls@far60", {60, 200}},
                 {"BuildingC/Walls@far200", {200, 0}}, {"BuildingC/Windows", {0, 60}},
                 {"BuildingC/Windows@far60", {60, 0}}, {"BuildingC/Roof", {0, 0}}};
    // Both trees are checked against the same table, so a difference between the scene file's
    // route and instantiate() shows up under the root that has it.
    for (const char* root : {"Corner/", "Built/"})
        for (const auto& p : parts) {
            SceneObject* o = w.engine().find(std::string(root) + p.part);
            ASSERT_NE(o, nullptr) << root << p.part;
            const auto& r = o->require<MeshRenderer>();
            EXPECT_EQ(r.lodRange, p.range) << root << p.part;
            EXPECT_NE(r.meshData(), nullptr) << root << p.part;
        }
}
