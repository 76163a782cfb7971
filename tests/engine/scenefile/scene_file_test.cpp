// Scene files: a broken file is refused whole with an error that says where;
// a good one builds every object, field, reference, binding and prefab.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene_file.h"
#include "scene_types.h"
#include "test_world.h"

using namespace sk;
using namespace sktest;

namespace {

// Drives scene JSON through two stages, parseSceneDocument and then buildScene, and checks either
// the error text or the objects that come out. The broken files sit in a table run by a single
// loop through load(), which gives false at whichever stage refuses. The good ones go through the
// SceneFiles fixture, where build() expects both stages to pass with an empty error list.
// Component types have to be registered and prefab files written to the world's directory before a
// scene that uses them is loaded. Probe::created is a static counter shared by the tests, so it is
// zeroed before a load whose hooks are counted.
void writeFile(const std::string& dir, const std::string& rel, const std::string& text) {
    std::filesystem::path p = std::filesystem::path(dir) / rel;
    // An ofstream does not create directories, so "prefabs/bus.json" needs its "prefabs" folder
    // first. Without this the open would fail silently and the test would see a missing prefab
    // instead. A folder that already exists is no error.
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a parser opens it.
    std::ofstream(p) << text;
}

// Puts one error on a line, so a test can search for its expected text among several errors and
// print the lot when it is not there.
std::string joined(const std::vector<SceneError>& errors) {
    std::string out;
    for (const auto& e : errors) out += e.text() + "\n";
    return out;
}

// Reads from text (prefabs from the world's directory) and builds; false if refused.
bool load(TestWorld& world, const std::string& text, std::vector<SceneError>& errors, bool* switched = nullptr) {
    // A null document means the text was refused before the engine was involved. Both stages
    // append to the same list, so the caller need not know which one complained: a field of the
    // wrong kind, for instance, still parses here and is refused by buildScene.
    SceneDocumentPtr doc = parseSceneDocument(text, "broken.json", world.dir().path(), errors);
    if (!doc) return false;
    // The callback tells whether buildScene got as far as giving up the old scene. It captures the
    // pointer by value, and a null pointer is allowed, so callers that do not care can leave the
    // argument out.
    return buildScene(world.engine(), *doc, errors, [switched] {
        if (switched) *switched = true;
    });
}

// One row of the table below. The expected text is searched for inside the joined errors, so a row
// may leave out the start or the end of the message and pin down just the part it is about.
struct BrokenCase {
    // Shown by SCOPED_TRACE when a check fails, which is how a failing row is found in the loop.
    const char* what;
    const char* scene;
    // File names are relative to the content directory, the same form the "prefab" key uses in the
    // scene text.
    std::vector<std::pair<const char*, const char*>> prefabs;  // file, text
    std::string expected;  // "$DIR" stands for the content directory
};

// Body holds a Probe and nothing else. The two override rows depend on that: one reaches the Probe
// with a value of the wrong kind, the other asks for a Marker, which Body lacks.
const char* const kBusPrefab = R"({ "object": { "name": "Bus", "children": [
    { "name": "Body", "components": [ { "type": "Probe" } ] } ] } })";

// The table is built on the first call and lives until the program ends, so handing out a
// reference is fine. Some rows lean on scene_types.h: 300 does not fit because Probe's small is a
// uint8_t that ends at 255, and mood 3 is refused because enumCount is 3, which allows 0 to 2.
// Changing those types changes the messages expected here.
const std::vector<BrokenCase>& brokenCases() {
    // The syntax error row counts columns from 1: on its third line "Player" fills columns 12 to
    // 19 and the stray "layer" columns 21 to 27, so 27 is where the unexpected token ends.
    // Re-indenting that text moves the number. The prefab rows also fix which file gets the blame:
    // a bad value written in the prefab names the prefab's file, a bad override names the scene
    // file, and both give the path with the instance's name, Bus7/Body, not Bus/Body.
    static const std::vector<BrokenCase> cases = {
        {"bad JSON names line and column",
         "{ \"objects\": [\n  { \"name\": \"Car\",\n    \"tag\": \"Player\" \"layer\": 3 } ] }",
         {},
         "broken.json: not valid JSON: line 3, column 27: syntax error"},
        {"unknown component type",
         R"({ "objects": [ { "name": "Car", "components": [ { "type": "Probe" }, { "type": "Hovercraft" } ] } ] })",
         {},
         "broken.json: Car: component Hovercraft: unknown component type"},
        {"unknown object key",
         R"({ "objects": [ { "name": "Car", "compnents": [] } ] })",
         {},
         "broken.json: Car: field 'compnents': unknown key"},
        {"unknown field",
         R"({ "objects": [ { "name": "Car", "children": [
              { "name": "Body", "components": [ { "type": "Probe", "fields": { "tmier": 3 } } ] } ] } ] })",
         {},
         "broken.json: Car/Body: component Probe: field 'tmier': unknown field"},
        {"wrong kind",
         R"({ "objects": [ { "name": "Car", "components": [ { "type": "Probe", "fields": { "label": 5 } } ] } ] })",
         {},
         "broken.json: Car: component Probe: field 'label': expected a string, got the number 5"},
        {"field given twice",
         R"({ "objects": [ { "name": "Car", "components": [ { "type": "Probe", "fields": { "timer": 1, "timer": 2 } } ] } ] })",
         {},
         "broken.json: Car: component Probe: field 'timer': the field is given twice"},
        {"integer given 1.5",
         R"({ "objects": [ { "name": "Car", "components": [ { "type": "Probe", "fields": { "timer": 1.5 } } ] } ] })",
         {},
         "broken.json: Car: component Probe: field 'timer': expected an integer, got the number 1.5"},
        {"integer too large for its field",
         R"({ "objects": [ { "name": "Car", "components": [ { "type": "Probe", "fields": { "small": 300 } } ] } ] })",
         {},
         "field 'small': the number 300 does not fit this field"},
        {"enumeration out of range",
         R"({ "objects": [ { "name": "Car", "components": [ { "type": "Probe", "fields": { "mood": 3 } } ] } ] })",
         {},
         "field 'mood': enumeration value 3 is outside 0..2"},
        {"field inside an array of structs",
         R"({ "objects": [ { "name": "Car", "components": [ { "type": "Probe", "fields": {
              "wheels": [ { "radius": 0.5 }, { "radius": "big" } ] } } ] } ] })",
         {},
         "broken.json: Car: component Probe: field 'wheels[1].radius': expected a number, got the string \"big\""},
        {"dangling path",
         R"({ "objects": [ { "name": "Car", "components": [ { "type": "Probe", "fields": { "target": "Car/Nowhere" } } ] } ] })",
         {},
         "broken.json: Car: component Probe: field 'target': 'Car/Nowhere' names no object of this scene"},
        {"unknown id",
         R"({ "objects": [ { "name": "Car", "components": [ { "type": "Probe", "fields": { "buses": [ "#ghost" ] } } ] } ] })",
         {},
         "field 'buses[0]': no object of this scene has the id 'ghost'"},
        {"component reference to an object without that component",
         R"({ "objects": [ { "name": "Panel", "components": [ { "type": "Panel" } ] },
              { "name": "Car", "components": [ { "type": "Probe", "fields": { "marker": "Panel" } } ] } ] })",
         {},
         "broken.json: Car: component Probe: field 'marker': 'Panel' has no Marker"},
        {"binding to an unknown operation",
         R"({ "objects": [ { "name": "Panel", "components": [ { "type": "Panel" } ] },
              { "name": "Car", "components": [ { "type": "Probe", "fields": {
                "onClick": { "target": "Panel", "type": "Panel", "op": "Explode" } } } ] } ] })",
         {},
         "broken.json: Car: component Probe: field 'onClick.op': Panel has no operation 'Explode'"},
        {"binding with a wrong argument kind",
         R"({ "objects": [ { "name": "Panel", "components": [ { "type": "Panel" } ] },
              { "name": "Car", "components": [ { "type": "Probe", "fields": {
                "onPress": [ { "target": "Panel", "type": "Panel", "op": "Resume", "arg": "two" } ] } } ] } ] })",
         {},
         "field 'onPress[0].arg': operation 'Resume' takes int: expected an integer, got the string \"two\""},
        {"binding to an object without the type",
         R"({ "objects": [ { "name": "Car", "components": [ { "type": "Probe", "fields": {
              "onClick": { "target": "Car", "type": "Panel", "op": "Close" } } } ] } ] })",
         {},
         "field 'onClick.target': 'Car' has no Panel"},
        {"duplicate id",
         R"({ "objects": [ { "name": "A", "id": "bus" }, { "name": "B", "id": "bus" } ] })",
         {},
         "broken.json: B: duplicate id 'bus' (already on 'A')"},
        {"prefab missing",
         R"({ "objects": [ { "prefab": "prefabs/none.json", "name": "Bus" } ] })",
         {},
         "broken.json: Bus: field 'prefab': cannot read prefab 'prefabs/none.json'"},
        {"prefab cycle",
         R"({ "objects": [ { "prefab": "prefabs/a.json" } ] })",
         {{"prefabs/a.json", R"({ "object": { "name": "A", "children": [ { "prefab": "prefabs/b.json" } ] } })"},
          {"prefabs/b.json",
           R"({ "object": { "name": "B", "children": [ { "prefab": "prefabs/a.json", "name": "Again" } ] } })"}},
         "$DIR/prefabs/b.json: B/Again: field 'prefab': prefab 'prefabs/a.json' includes itself: "
         "prefabs/a.json -> prefabs/b.json -> prefabs/a.json"},
        {"bad value inside a prefab names the prefab file and the instance's path",
         R"({ "objects": [ { "prefab": "prefabs/bad.json", "name": "Bus7" } ] })",
         {{"prefabs/bad.json", R"({ "object": { "name": "Bus", "children": [
              { "name": "Body", "components": [ { "type": "Probe", "fields": { "speed": "fast" } } ] } ] } })"}},
         "$DIR/prefabs/bad.json: Bus7/Body: component Probe: field 'speed': expected a number"},
        {"bad override value names the scene file",
         R"({ "objects": [ { "prefab": "prefabs/bus.json", "name": "Bus7",
              "overrides": [ { "path": "Body", "component": "Probe", "fields": { "timer": true } } ] } ] })",
         {{"prefabs/bus.json", kBusPrefab}},
         "broken.json: Bus7/Body: component Probe: field 'timer': expected an integer, got true"},
        {"override of a component the prefab's object lacks",
         R"({ "objects": [ { "prefab": "prefabs/bus.json", "name": "Bus7",
              "overrides": [ { "path": "Body", "component": "Marker", "fields": { "weight": 2 } } ] } ] })",
         {{"prefabs/bus.json", kBusPrefab}},
         "broken.json: Bus7/Body: component Marker: the prefab's object has no component of this type"},
    };
    return cases;
}

// Checks more than the message. A refused file must leave the running scene as it was, so the loop
// also looks at the roots, the switch callback and the number of creation hooks that ran.
TEST(SceneFileErrors, BrokenFileIsRefusedWholeWithAnErrorThatSaysWhere) {
    // Without the registration Probe would be as unknown as Hovercraft, and the rows would fail on
    // the wrong error. Other tests in this program call it too, so registering the same types
    // again has to be harmless.
    registerSceneTestTypes();
    for (const BrokenCase& c : brokenCases()) {
        SCOPED_TRACE(c.what);
        // A new world for each row keeps prefab files and objects of one case out of the next.
        TestWorld world;
        for (auto& [file, text] : c.prefabs) writeFile(world.dir().path(), file, text);
        // This is the scene already running. The reference is kept so that the check below can
        // compare addresses.
        SceneObject& existing = world.engine().createObject("Existing");
        // Zeroed right before the load, so Probes created by earlier tests are not counted.
        Probe::created = 0;
        std::vector<SceneError> errors;
        bool switched = false;
        // EXPECT rather than ASSERT, so a file wrongly accepted still gets the later checks, which
        // show how far the build went.
        EXPECT_FALSE(load(world, c.scene, errors, &switched));
        EXPECT_FALSE(switched) << "the running scene must not be torn down for a broken file";
        // Has to be an ASSERT, since the next line indexes the first root.
        ASSERT_EQ(world.engine().roots().size(), 1u);
        // Compares identity, not name: an object torn down and made again as "Existing" would not
        // pass.
        EXPECT_EQ(world.engine().roots()[0].get(), &existing);
        // No creation hook may have run, not even for Probes that were valid, such as the one
        // listed ahead of Hovercraft.
        EXPECT_EQ(Probe::created, 0);
        // Copied because the table is const and outlives this world, whose directory is about to
        // be put into the text.
        std::string expected = c.expected;
        // Replaces the first "$DIR", four characters long, which is enough because no row has more
        // than one. "$DIR/prefabs/bad.json" thus becomes the path of the file written above. Rows
        // without the marker stay as they are.
        if (auto at = expected.find("$DIR"); at != std::string::npos) expected.replace(at, 4, world.dir().path());
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(joined(errors).find(expected), std::string::npos) << "errors were:\n" << joined(errors);
    }
}

// Covers three rules in turn: errors in separate objects are collected instead of stopping at the
// first, a flood of them is cut off, and the cut-off counts just the errors of the current load.
TEST(SceneFileErrors, EveryErrorIsReportedUpToACap) {
    registerSceneTestTypes();
    TestWorld world;
    std::vector<SceneError> errors;
    // Three unlike mistakes: a value of the wrong kind, an unknown component type and a path that
    // leads nowhere. Finding the last one shows that references are still looked up after the
    // other two have failed.
    EXPECT_FALSE(load(world, R"({ "objects": [
        { "name": "A", "components": [ { "type": "Probe", "fields": { "timer": "x" } } ] },
        { "name": "B", "components": [ { "type": "Nope" } ] },
        { "name": "C", "components": [ { "type": "Probe", "fields": { "target": "Z" } } ] } ] })",
                      errors));
    // ASSERT guards the three index accesses that follow.
    ASSERT_EQ(errors.size(), 3u) << joined(errors);
    // The errors come in the order of the objects in the file.
    EXPECT_EQ(errors[0].objectPath, "A");
    EXPECT_EQ(errors[1].objectPath, "B");
    EXPECT_EQ(errors[2].objectPath, "C");

    // Builds one Probe with the fields f0 to f79, none of which it has, so there are 80
    // unknown-field errors to report.
    std::string many = R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "fields": {)";
    for (int i = 0; i < 80; ++i) {
        // The comma goes ahead of an entry, and the first has none. A stray comma would make the
        // text invalid JSON, giving a syntax error instead of 80 field errors.
        if (i) many += ',';
        many += "\"f" + std::to_string(i) + "\": 1";
    }
    many += "} } ] } ] }";
    // The list still holds the three errors from above, which would spoil the count.
    errors.clear();
    EXPECT_FALSE(load(world, many, errors));
    // 50 of the 80 errors are listed and one closing line says that there were more, which makes
    // 51.
    ASSERT_EQ(errors.size(), 51u);
    EXPECT_EQ(errors.back().text(), "broken.json: too many errors; the rest are not listed");

    // A list that already holds errors from elsewhere must not hide new ones.
    std::vector<SceneError> earlier(60, SceneError{"other.json", {}, {}, {}, "old"});
    // The list starts with 60 entries, already past the limit of 50. A limit measured on the
    // length of the list would swallow the new error.
    SceneDocumentPtr doc = parseSceneDocument(
        R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "fields": { "timer": "x" } } ] } ] })",
        "broken.json", world.dir().path(), earlier);
    // The document parses although timer holds a string: values are checked against the field's
    // kind later, in buildScene.
    ASSERT_TRUE(doc);
    EXPECT_FALSE(buildScene(world.engine(), *doc, earlier));
    // 60 old entries and one new one, with no "too many errors" line added for the old ones.
    EXPECT_EQ(earlier.size(), 61u);
}

// Takes both ways in: readSceneDocument hands its errors to the caller, while loadSceneFile has no
// list to fill, so its message has to turn up in the log.
TEST(SceneFileErrors, MissingSceneFileIsAnErrorNamingIt) {
    TestWorld world;
    std::vector<SceneError> errors;
    // Nothing writes this file, so the path is valid in form but leads to no file.
    std::string path = world.dir().file("nope.json");
    EXPECT_EQ(readSceneDocument(path, world.dir().path(), errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // Compared whole: with no object, component or field to name, the text goes straight from the
    // path to the reason.
    EXPECT_EQ(errors[0].text(), path + ": cannot read the scene file: no such file");
    EXPECT_FALSE(loadSceneFile(world.engine(), path, world.dir().path()));
    EXPECT_TRUE(world.logged("nope.json: cannot read the scene file"));
}

// Each test gets its own fixture object and with it a new, empty world, so roots can be indexed
// from 0 unless the test adds objects of its own first.
struct SceneFiles : ::testing::Test {
    TestWorld world;
    // Must stay below world, because members are initialised in the order they are declared and
    // this one is taken from it.
    Engine& e = world.engine();
    void SetUp() override {
        registerSceneTestTypes();
        Probe::created = 0;
    }
    // Parses and builds a scene that is expected to be good. The ASSERT macros return from this
    // function alone, so after a failure the calling test goes on with whatever was built.
    void build(const std::string& text) {
        std::vector<SceneError> errors;
        SceneDocumentPtr doc = parseSceneDocument(text, "good.json", world.dir().path(), errors);
        ASSERT_TRUE(doc) << joined(errors);
        ASSERT_TRUE(buildScene(e, *doc, errors)) << joined(errors);
        // Success must also be silent: a build that returns true but leaves an error in the list
        // counts as a failure.
        ASSERT_TRUE(errors.empty());
    }
};

// Sets one field of every kind on the first Car and reads them back. The second Car shares its
// name and sets just one field, which tests both the choice between equal paths and the defaults.
TEST_F(SceneFiles, GoodSceneBuildsObjectsFieldsReferencesAndBindings) {
    // Created before the scene to show that building adds to the roots already there and does not
    // replace them.
    SceneObject& existing = e.createObject("Existing");
    build(R"({ "scene": "Good", "objects": [
      { "name": "Canvas", "layer": 5, "children": [
          { "name": "Panel", "active": false, "id": "panel", "components": [ { "type": "Panel" } ],
            "children": [ { "name": "Label", "tag": "Finish" } ] } ] },
      { "name": "Car", "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2] },
        "components": [
          { "type": "Marker", "fields": { "weight": 1 } },
          { "type": "SpecialMarker", "fields": { "weight": 2 } },
          { "type": "Probe", "enabled": false, "fields": {
              "timer": 120, "small": 255, "speed": 2.5, "flag": true, "label": "hi", "v2": [1, 2], "v3": [1, 2, 3],
              "tint": "#FF000080", "turn": { "x": 0, "y": 0.7071068, "z": 0, "w": 0.7071068 }, "mood": 2,
              "target": "Canvas/Panel/Label",
              "marker": { "object": "Car", "type": "SpecialMarker" },
              "buses": [ "#panel", "Car", null ],
              "wheels": [ { "radius": 0.5 }, { "radius": 0.7, "offset": [1, 0, 0], "driven": true } ],
              "onClick": { "target": "#panel", "type": "Panel", "op": "Resume", "arg": 2 },
              "onPress": [ { "target": "Canvas/Panel", "type": "Panel", "op": "Take", "arg": "Car" },
                           { "target": "Canvas/Panel", "type": "Panel", "op": "Close" } ] } } ] },
      { "name": "Car", "components": [ { "type": "Probe", "fields": { "marker": "Car" } } ] }
    ] })");

    // Existing, then Canvas and the two Cars in file order.
    ASSERT_EQ(e.roots().size(), 4u);
    EXPECT_EQ(e.roots()[0].get(), &existing) << "a scene is added after the existing roots";
    SceneObject& canvas = *e.roots()[1];
    SceneObject& car = *e.roots()[2];
    ASSERT_EQ(canvas.childCount(), 1u);
    SceneObject& panel = canvas.child(0);
    EXPECT_EQ(canvas.layer(), 5);
    EXPECT_FALSE(panel.activeSelf());
    ASSERT_EQ(panel.childCount(), 1u);
    EXPECT_EQ(panel.child(0).tag(), "Finish");
    // Label is not switched off itself. It is inactive because its parent Panel is, and the
    // references and bindings below have to reach it and Panel all the same.
    EXPECT_FALSE(panel.child(0).activeInHierarchy());
    EXPECT_EQ(car.transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(car.transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(car.transform().localScale(), Vec3(2));

    Probe& p = *car.get<Probe>();
    EXPECT_FALSE(p.enabled());
    // Counts both Probes, the disabled one on the first Car and the enabled one on the second.
    EXPECT_EQ(Probe::created, 2) << "a disabled component still gets its creation hook";
    EXPECT_EQ(p.timer, 120);
    // 255 is the largest value a uint8_t holds, the accepted neighbour of the 300 refused in the
    // table of broken cases.
    EXPECT_EQ(p.small, 255);
    EXPECT_EQ(p.speed, 2.5f);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "hi");
    EXPECT_EQ(p.v2, Vec2(1, 2));
    EXPECT_EQ(p.v3, Vec3(1, 2, 3));
    // The digits are read in pairs as red, green, blue and alpha: FF is 255 and gives 1, while 80
    // is 128 in decimal and gives 128/255, about 0.502.
    EXPECT_EQ(p.tint, (Color{1, 0, 0, 128.0f / 255.0f}));
    // A turn by 90 degrees about y has y = sin(45) and w = cos(45), both 0.7071068. Rounding in
    // those digits is why this is compared with a tolerance.
    EXPECT_NEAR(eulerFromQuat(p.turn).y, 90.0f, 1e-3f);
    EXPECT_EQ(p.mood, Mood::Sleepy);
    EXPECT_EQ(p.target.get(), &panel.child(0)) << "references reach inactive objects";
    // Car carries a Marker listed first and a SpecialMarker, which is also a Marker. The form with
    // "object" and "type" passes over the first match and takes the type it names.
    EXPECT_EQ(p.marker.get(), car.get<SpecialMarker>()) << "the named, more derived type wins";
    // The null entry keeps its place in the array as an unset reference, so there are three
    // elements and the indexes match the file.
    ASSERT_EQ(p.buses.size(), 3u);
    // "#panel" looks the object up by its id, so no path is needed.
    EXPECT_EQ(p.buses[0].get(), &panel);
    EXPECT_EQ(p.buses[1].get(), &car) << "the first of two objects with one path wins";
    EXPECT_FALSE(p.buses[2].isSet());
    ASSERT_EQ(p.wheels.size(), 2u);
    EXPECT_EQ(p.wheels[0].radius, 0.5f);
    EXPECT_EQ(p.wheels[0].offset, Vec3(0)) << "missing fields keep their defaults";
    EXPECT_EQ(p.wheels[1].offset, Vec3(1, 0, 0));
    EXPECT_TRUE(p.wheels[1].driven);
    // The second Car has no Marker of its own. Its "marker": "Car" leads to the first object with
    // that path and there to the first component that is a Marker, the plain one.
    EXPECT_EQ(e.roots()[3]->get<Probe>()->marker.get(), car.get<Marker>())
        << "a component reference takes the first component of the field's type";
    // This Probe's timer is not in the file, so it keeps the 7 from the class.
    EXPECT_EQ(e.roots()[3]->get<Probe>()->timer, 7);

    Panel& handler = *panel.get<Panel>();
    // Calls Panel::Resume with the 2 given as "arg", taking resumed from 0 to 2. fire() returns
    // true although Panel is inactive.
    EXPECT_TRUE(p.onClick.fire());
    EXPECT_EQ(handler.resumed, 2) << "a binding reaches a handler on an inactive object";
    ASSERT_EQ(p.onPress.size(), 2u);
    // Take wants an object, so its "arg" is resolved like a reference: "Car" arrives as the first
    // Car and not as a string.
    EXPECT_TRUE(p.onPress[0].fire());
    EXPECT_EQ(handler.taken.get(), &car);
    EXPECT_TRUE(p.onPress[1].fire());
    EXPECT_EQ(handler.closed, 1);
}

// Spy searches for its object once, in onCreate, and keeps the answer. It can find things that
// stand later in the file only if the whole tree exists before the first hook runs.
TEST_F(SceneFiles, CreationHooksSeeTheWholeScene) {
    // First and its child Deep look for objects under Last, the final root. If hooks ran while the
    // objects were still being made, both searches would come up empty.
    build(R"({ "objects": [
      { "name": "First", "components": [ { "type": "Spy", "fields": { "lookFor": "Last" } } ],
        "children": [ { "name": "Deep", "components": [ { "type": "Spy", "fields": { "lookFor": "Last/Leaf" } } ] } ] },
      { "name": "Middle" },
      { "name": "Last", "children": [ { "name": "Leaf" } ] } ] })");
    SceneObject& first = *e.roots()[0];
    EXPECT_TRUE(first.get<Spy>()->found) << "the first object's creation hook must see the last root";
    EXPECT_TRUE(first.child(0).get<Spy>()->found);
}

// The same prefab is placed twice, once changed and once plain, so anything that leaks from one
// instance into the other or into the shared prefab shows up on Bus2.
TEST_F(SceneFiles, PrefabInstancesTakeOverridesAndKeepTheirReferencesInside) {
    // The prefab refers to itself in three ways: by a path from its root, by its own id "#self"
    // and by the empty path. Each has to be resolved separately in both buses.
    writeFile(world.dir().path(), "prefabs/bus.json", R"({ "object": {
      "name": "Bus", "id": "self", "tag": "Vehicle",
      "components": [ { "type": "Marker" }, { "type": "Probe", "fields": { "timer": 5, "target": "body/Wheel0", "marker": "#self" } } ],
      "children": [ { "name": "body", "children": [
          { "name": "Wheel0", "components": [ { "type": "Probe", "fields": { "speed": 1.5, "target": "" } } ] } ] } ] } })");
    // Bus1 has a field override, an override of the root's tag through the empty path, and an
    // extra child. The override's target Depot exists in the scene but not in the prefab, so it
    // resolves only when looked up in the scene.
    writeFile(world.dir().path(), "scenes/depot.json", R"({ "objects": [
      { "name": "Depot" },
      { "prefab": "prefabs/bus.json", "name": "Bus1", "active": false, "transform": { "position": [5, 0, 0] },
        "overrides": [ { "path": "body/Wheel0", "component": "Probe", "fields": { "speed": 3, "target": "Depot" } },
                       { "path": "", "set": { "tag": "Player" } } ],
        "children": [ { "name": "Extra", "components": [ { "type": "Probe", "fields": { "target": "Bus1/body" } } ] } ] },
      { "prefab": "prefabs/bus.json", "name": "Bus2" } ] })");
    std::vector<SceneError> errors;
    // The scene lies in scenes/ while its prefab paths start at the content directory, which is
    // why the directory is passed separately from the file name.
    SceneDocumentPtr doc = readSceneDocument(world.dir().file("scenes/depot.json"), world.dir().path(), errors);
    ASSERT_TRUE(doc) << joined(errors);
    ASSERT_TRUE(buildScene(e, *doc, errors)) << joined(errors);

    ASSERT_EQ(e.roots().size(), 3u);
    SceneObject& depot = *e.roots()[0];
    SceneObject& bus1 = *e.roots()[1];
    SceneObject& bus2 = *e.roots()[2];
    EXPECT_EQ(bus1.name(), "Bus1");
    EXPECT_FALSE(bus1.activeSelf());
    EXPECT_EQ(bus1.tag(), "Player");
    // Bus2 keeps the prefab's tag although Bus1 replaced it.
    EXPECT_EQ(bus2.tag(), "Vehicle");
    EXPECT_EQ(bus1.transform().localPosition(), Vec3(5, 0, 0));
    // The prefab's body comes first, then Extra.
    ASSERT_EQ(bus1.childCount(), 2u);
    EXPECT_EQ(bus1.child(1).name(), "Extra") << "added children come after the prefab's own";

    // findChild takes a path below the object it is called on, so the same text finds a different
    // wheel in each bus.
    SceneObject& wheel1 = *bus1.findChild("body/Wheel0");
    SceneObject& wheel2 = *bus2.findChild("body/Wheel0");
    // The override touched just the wheel's Probe, so the one on the root still has the prefab's
    // 5.
    EXPECT_EQ(bus1.get<Probe>()->timer, 5);
    EXPECT_EQ(bus1.get<Probe>()->target.get(), &wheel1) << "paths inside a prefab are relative to its root";
    EXPECT_EQ(bus2.get<Probe>()->target.get(), &wheel2);
    EXPECT_EQ(bus1.get<Probe>()->marker.get(), bus1.get<Marker>()) << "ids inside a prefab are its own";
    EXPECT_EQ(bus2.get<Probe>()->marker.get(), bus2.get<Marker>());
    EXPECT_EQ(wheel1.get<Probe>()->speed, 3.0f);
    EXPECT_EQ(wheel1.get<Probe>()->target.get(), &depot) << "an override's paths are the scene's";
    // Bus1's wheel was changed to 3, and this one still has the 1.5 written in the prefab.
    EXPECT_EQ(wheel2.get<Probe>()->speed, 1.5f);
    EXPECT_EQ(wheel2.get<Probe>()->target.get(), &bus2) << "\"\" is the prefab's root";
    // Extra was added by the scene, so its path starts at the scene's roots: "Bus1/body" and not
    // "body".
    EXPECT_EQ(bus1.child(1).get<Probe>()->target.get(), &bus1.child(0));
}

}  // namespace
