// Animators: states switched by bools, events on the clock, every property
// written to a child by path, copies, and scene files with their errors.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/registry.h"
#include "engine/scene_file.h"
#include "engine/ui/widgets.h"
#include "engine/visual/visuals.h"
#include "test_world.h"

using namespace sk;

namespace {

// Counts the operations animation events call on it.
class AnimProbe : public Behaviour {
    SK_TYPE(AnimProbe, Behaviour)
public:
    // Four counters, one for each operation that only counts, except that added sums the arguments
    // given to Add, so a test sees both that the call came and which number it carried.
    int atStart = 0, atHalf = 0, ends = 0, added = 0;
    // The strings registered here are what clip events name in their op, both in clockAnimator and
    // in the scene texts below. Renaming one means changing those too.
    static void describe(TypeBuilder<AnimProbe>& t) {
        t.op("Start", &AnimProbe::Start);
        t.op("Half", &AnimProbe::Half);
        t.op("next", &AnimProbe::next);
        t.op("Add", &AnimProbe::Add);
        t.op("Vanish", &AnimProbe::Vanish);
    }
    void Start() { ++atStart; }
    void Half() { ++atHalf; }
    void next() { ++ends; }
    void Add(int n) { added += n; }
    // Destroys its own object and the one it names, from inside the animation walk.
    ObjectRef alsoDestroy;
    // The other object goes first and this probe's own object last, so alsoDestroy and engine()
    // are read before the object that holds them is handed to destroy. An empty alsoDestroy is
    // skipped.
    void Vanish() {
        if (SceneObject* o = alsoDestroy.get()) engine().destroy(*o);
        engine().destroy(object());
    }
};

// Puts each error on a line of its own, for failure messages and for searching. No errors give an
// empty string.
std::string joined(const std::vector<SceneError>& errors) {
    std::string out;
    for (const auto& e : errors) out += e.text() + "\n";
    return out;
}

// Types are registered before parsing, so that a scene text may name AnimProbe as a component
// type. A null document ends the work before buildScene runs. Both steps add to the same errors
// list, which the caller can print through joined.
bool build(sktest::TestWorld& w, const std::string& text, std::vector<SceneError>& errors) {
    registerEngineTypes();
    registerType<AnimProbe>();
    SceneDocumentPtr doc = parseSceneDocument(text, "anim.json", w.dir().path(), errors);
    return doc && buildScene(w.engine(), *doc, errors);
}

// A one-second clip with events at 0 and 0.5 on an object with a probe.
Animator& clockAnimator(SceneObject& o, bool loop) {
    // The probe sits on the animator's own object because that is where an event's operation is
    // looked up; the scene file test below expects an error when no component there has it.
    o.add<AnimProbe>();
    auto& a = o.add<Animator>();
    AnimClip c;
    c.name = "pulse";
    c.length = 1;
    c.loop = loop;
    // The event at 0.5 is pushed before the one at 0, so the clock cases also show that a clip's
    // events need not be listed in time order.
    c.events.push_back(AnimEvent{0.5f, "Half", ""});
    c.events.push_back(AnimEvent{0, "Start", ""});
    // Only a clip that plays once gets an end event, so ends must stay 0 in each looping case of
    // the table.
    if (!loop) c.onEnd.push_back(AnimEvent{0, "next", ""});
    a.clips.push_back(c);
    // build() comes after the clip is complete. A test that adds an event later has to call it
    // again.
    a.build();
    return a;
}

// Each row plays the one-second pulse for frames * 0.25 * speed seconds of clip time. The expected
// counts follow from how often that span meets 0 and 0.5, with an event that lies exactly on the
// end of a step counted in that step.
TEST(AnimatorClock, EventsFireOncePerPassAtTheirTime) {
    struct Case {
        const char* what;
        bool loop;
        float speed;
        int frames;  // of 0.25 s
        // For the row "steps across the wrap", three steps of 0.7 s reach 2.1 s: Start fires at 0,
        // 1 and 2, Half at 0.5 and 1.5, and the clock shows 0.1. For five passes in one step,
        // Start fires at 0 to 5, which makes six, and Half five times.
        int atStart, atHalf, ends;
        // Time within the current pass: a loop that ends exactly on its length reads 0, while a
        // clip played once stays at its length, 1.
        float time;
    } cases[] = {
        {"a loop wraps and starts its next pass", true, 1, 4, 2, 1, 0, 0},
        {"one step jumps over the event", true, 2.8f, 1, 1, 1, 0, 0.7f},
        {"steps across the wrap", true, 2.8f, 3, 3, 2, 0, 0.1f},
        {"one step spans five passes", true, 20, 1, 6, 5, 0, 0},
        {"once holds its end and ends once", false, 1, 8, 1, 1, 1, 1},
        {"once, passed in one step", false, 12, 1, 1, 1, 1, 1},
        {"speed 0.15 slows it", true, 0.15f, 4, 1, 0, 0, 0.15f},
    };
    // Every row gets a new world, so no counter or clock carries over from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sktest::TestWorld w;
        SceneObject& o = w.engine().createObject("Pulse");
        Animator& a = clockAnimator(o, c.loop);
        a.speed = c.speed;
        w.engine().runFrames(c.frames, 0.25f);
        const auto& p = o.require<AnimProbe>();
        EXPECT_EQ(p.atStart, c.atStart);
        EXPECT_EQ(p.atHalf, c.atHalf);
        EXPECT_EQ(p.ends, c.ends);
        // The time is a sum of float steps taken back into the clip's length, so it is compared
        // with a small tolerance.
        EXPECT_NEAR(a.stateTime(), c.time, 1e-4f);
    }
}

TEST(AnimatorClock, DisabledOrFrozenStandsStillAndEnablingRestarts) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    SceneObject& o = e.createObject("Jet");
    Animator& a = clockAnimator(o, true);
    // A quarter second is short of the event at 0.5, so up to here only Start has fired, once.
    e.runFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(a.stateTime(), 0.25f);

    a.setEnabled(false);
    e.runFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(a.stateTime(), 0.25f) << "a disabled animator does not advance";

    a.setEnabled(true);
    // Read with no frame in between: setEnabled itself puts the clock back, and the next frame
    // then fires Start for the second time.
    EXPECT_FLOAT_EQ(a.stateTime(), 0) << "enabling starts the clip over";
    e.runFrames(1, 0.25f);
    EXPECT_EQ(o.require<AnimProbe>().atStart, 2) << "the start event fires again";

    // Frames still run here, but they add nothing to the clock, which stands at 0.25 from the one
    // frame since the restart.
    e.setTimeScale(0);
    e.runFrames(3, 0.25f);
    EXPECT_FLOAT_EQ(a.stateTime(), 0.25f) << "time scale 0 freezes it";
    // No frame runs after this, so the last check depends on setEnabled alone.
    e.setTimeScale(1);

    a.restartOnEnable = false;
    a.setEnabled(false);
    a.setEnabled(true);
    EXPECT_FLOAT_EQ(a.stateTime(), 0.25f) << "without restartOnEnable it resumes";
}

// A's event destroys A and B during the first frame, while the engine is still walking the
// animators. The walk has to get past both and still reach C.
TEST(AnimatorClock, AnEventMayDestroyAnimatorsDuringTheWalk) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    SceneObject& a = e.createObject("A");
    SceneObject& b = e.createObject("B");
    SceneObject& c = e.createObject("C");
    for (SceneObject* o : {&a, &b, &c}) clockAnimator(*o, true);
    // At 0.25 s the event falls due in the very first frame, so B is destroyed before it has had
    // many steps of its own. The second build() takes the added event in.
    a.require<Animator>().clips.at(0).events.push_back(AnimEvent{0.25f, "Vanish", ""});
    a.require<Animator>().build();
    a.require<AnimProbe>().alsoDestroy = b.ref();
    // A reference rather than the plain C++ one, so that the test can ask whether C is still alive
    // before it looks inside.
    ObjectRef cRef = c.ref();
    e.runFrames(4, 0.25f);
    EXPECT_EQ(e.find("A"), nullptr);
    EXPECT_EQ(e.find("B"), nullptr);
    ASSERT_TRUE(cRef);
    // C runs four frames of 0.25 s, one full pass, and so meets the event at 0.5 exactly once.
    EXPECT_EQ(cRef->require<AnimProbe>().atHalf, 1) << "the animators after them go on";
}

// A walker with three states. From idle, wave needs both wave set and walk clear, and walk leads
// only back to idle, so going from walk to wave takes two transitions. The wave state has no bool
// that ends it, only atEnd. The event's argument is the text "3", which must arrive at Add as a
// number.
const char* const kWalker = R"({ "objects": [
  { "name": "Passenger", "components": [
      { "type": "AnimProbe" },
      { "type": "Animator", "fields": {
          "parameters": ["walk", "wave"],
          "states": [
            { "name": "idle", "clip": "idle", "transitions": [ { "to": "walk", "when": ["walk"] },
                                                              { "to": "wave", "when": ["wave", "!walk"] } ] },
            { "name": "walk", "clip": "walk", "transitions": [ { "to": "idle", "when": ["!walk"] } ] },
            { "name": "wave", "clip": "wave", "transitions": [ { "to": "idle", "atEnd": true } ] } ],
          "clips": [
            { "name": "idle", "loop": true, "tracks": [
                { "path": "LegL", "property": "rotation", "keys": [[0, 0, 0, 0]] } ] },
            { "name": "walk", "loop": true, "length": 1, "tracks": [
                { "path": "LegL", "property": "rotation", "keys": [[0, 20, 0, 0], [0.5, -20, 0, 0], [1, 20, 0, 0]] } ],
              "events": [ { "time": 0.5, "op": "Add", "arg": "3" } ] },
            { "name": "wave", "length": 0.5, "tracks": [
                { "path": "Arm", "property": "position", "keys": [[0, 0, 1, 0], [0.5, 0, 2, 0]] } ],
              "onEnd": [ { "op": "next" } ] } ] } } ],
    "children": [ { "name": "LegL" }, { "name": "Arm" } ] }
] })";

TEST(AnimatorStates, BoolsSwitchStatesFromASceneFile) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    ASSERT_TRUE(build(w, kWalker, errors)) << joined(errors);
    Engine& e = w.engine();
    SceneObject& p = *e.find("Passenger");
    Animator& a = p.require<Animator>();
    SceneObject& leg = *p.findChild("LegL");

    // With no bool set, neither transition of idle holds, so the animator stays in its first state
    // and the leg keeps its single key.
    e.runFrames(2, 0.25f);
    EXPECT_EQ(a.currentState(), "idle");
    EXPECT_NEAR(leg.transform().localEulerAngles().x, 0, 1e-3f);

    a.setBool("walk", true);
    EXPECT_TRUE(a.getBool("walk"));
    e.runFrames(2, 0.25f);  // enters walk, then 0.5 s into it
    EXPECT_EQ(a.currentState(), "walk");
    // The angles are read back in the range from 0 to 360, so the key's -20 degrees show as 340.
    EXPECT_NEAR(leg.transform().localEulerAngles().x, 340, 1e-2f) << "-20 degrees at the half";
    EXPECT_EQ(p.require<AnimProbe>().added, 3) << "the event's argument reaches Add(int)";

    // Both bools change before the same frame. That frame only leaves walk for idle; wave is
    // entered in the next one, as the two checks below show.
    a.setBool("walk", false);
    a.setBool("wave", true);
    e.runFrames(1, 0.25f);
    EXPECT_EQ(a.currentState(), "idle");
    e.runFrames(1, 0.25f);  // enters wave, 0.25 s into its 0.5 s
    EXPECT_EQ(a.currentState(), "wave");
    // Clearing the bool does not cut the wave short, because the state leaves only by atEnd. It
    // does keep idle from going straight into wave again afterwards.
    a.setBool("wave", false);
    e.runFrames(1, 0.25f);
    EXPECT_EQ(a.currentState(), "wave");
    // The second quarter second brings the clip to its length of 0.5. The end event fires in that
    // frame, yet the state is still wave; the transition follows in a later frame.
    EXPECT_EQ(p.require<AnimProbe>().ends, 1) << "a clip that plays once ends by calling its script";
    EXPECT_FLOAT_EQ(p.findChild("Arm")->transform().localPosition().y, 2);
    e.runFrames(2, 0.25f);
    EXPECT_EQ(a.currentState(), "idle") << "an atEnd transition leaves once the clip has ended";
    // Still 1: the frames after the end did not call the end event a second time.
    EXPECT_EQ(p.require<AnimProbe>().ends, 1);

    // A name missing from the parameters reads as false and leaves a message in the log, rather
    // than stopping anything.
    EXPECT_FALSE(a.getBool("run"));
    EXPECT_TRUE(w.logged("Animator has no parameter 'run' to read"));
}

// One clip without loop, with a track for each kind of property. A key is its time followed by the
// values: a rotation key of four numbers holds Euler degrees, one of five a quaternion as x, y, z,
// w. Sprite keys hold an index into the track's sprites list. A colour track with no name means
// the base colour.
const char* const kProps = R"({ "objects": [
  { "name": "Bus", "components": [
      { "type": "Animator", "fields": { "clips": [ { "name": "all", "length": 1, "tracks": [
          { "path": "Body", "property": "position", "keys": [[0, 0, 0, 0], [1, 2, 4, 6]] },
          { "path": "Body", "property": "scale", "keys": [[0, 1, 1, 1], [1, 3, 3, 3]] },
          { "path": "Body/Door", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 180, 0]] },
          { "path": "Wheel", "property": "rotation", "keys": [[0, 0, 0, 0, 1], [1, 0, 1, 0, 0]] },
          { "path": "Body/Door", "property": "active", "keys": [[0, 1], [0.4, 0]] },
          { "path": "Body", "property": "color", "keys": [[0, 0, 0, 0], [1, 1, 1, 1]] },
          { "path": "Body", "property": "color", "name": "_Tint", "keys": [[0, 1, 0, 0, 0], [1, 1, 0, 0, 1]] },
          { "path": "Body", "property": "float", "name": "_Glow", "interpolation": "stepped",
            "keys": [[0, 0], [0.75, 10]] },
          { "path": "Icon", "property": "sprite", "sprites": ["a", "b", "c"], "keys": [[0, 0], [0.25, 1], [0.75, 2]] },
          { "path": "Icon", "property": "fill", "keys": [[0, 0], [1, 1]] } ] } ] } } ],
    "children": [
      { "name": "Body", "components": [ { "type": "MeshRenderer" } ], "children": [ { "name": "Door" } ] },
      { "name": "Wheel" },
      { "name": "Icon", "components": [ { "type": "Image" } ] } ] }
] })";

// At 0.5 s the linear tracks must stand halfway between their keys, while the active, sprite and
// stepped tracks hold the last key passed.
TEST(AnimatorTracks, EveryPropertyReachesAChildByPath) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    ASSERT_TRUE(build(w, kProps, errors)) << joined(errors);
    Engine& e = w.engine();
    SceneObject& bus = *e.find("Bus");
    SceneObject& body = *bus.findChild("Body");
    SceneObject& door = *bus.findChild("Body/Door");
    SceneObject& wheel = *bus.findChild("Wheel");
    auto& r = body.require<MeshRenderer>();
    auto& icon = bus.findChild("Icon")->require<Image>();

    e.runFrames(2, 0.25f);  // t = 0.5
    EXPECT_EQ(body.transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(body.transform().localScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(door.transform().localEulerAngles().y, 90, 1e-3f);
    Quat q = wheel.transform().localRotation();
    EXPECT_NEAR(q.y, 0.70710678f, 1e-5f) << "quaternion keys turn spherically: 90 degrees at the half";
    EXPECT_NEAR(q.w, 0.70710678f, 1e-5f);
    // The key at 0.4 has switched the door off, and the rotation checked above was still written
    // to it.
    EXPECT_FALSE(door.activeSelf());
    // An assertion, because the checks below read the renderer's material and mean something only
    // if it is the renderer's own copy.
    ASSERT_TRUE(r.ownsMaterial(0)) << "colours go to the renderer's own copy";
    // The base colour's keys give only red, green and blue, and alpha comes out as 1. The _Tint
    // keys give alpha as well, from 0 to 1, hence 0.5 in the next check.
    EXPECT_EQ(r.sharedMaterial()->color(), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(r.sharedMaterial()->getColor("_Tint"), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(r.sharedMaterial()->getFloat("_Glow"), 0) << "stepped: holds the earlier key";
    // The index steps from key to key: at 0.5 the key from 0.25 still holds, which is index 1, and
    // the key at 0.75 has not come yet.
    EXPECT_EQ(icon.sprite, "b");
    EXPECT_FLOAT_EQ(icon.fillAmount(), 0.5f);

    e.runFrames(6, 0.25f);  // past the end: a clip that plays once holds its last keys
    EXPECT_EQ(body.transform().localPosition(), Vec3(2, 4, 6));
    EXPECT_EQ(r.sharedMaterial()->getFloat("_Glow"), 10);
    EXPECT_EQ(icon.sprite, "c");
    EXPECT_FLOAT_EQ(icon.fillAmount(), 1);
}

// The base and emission colours are written straight to the renderer's own
// copy; a material swapped in later is copied again, never written itself.
TEST(AnimatorTracks, ColourTracksFollowTheRenderersOwnCopy) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    SceneObject& car = e.createObject("Car");
    SceneObject& lamp = e.createObject("Lamp", &car);
    auto& r = lamp.add<MeshRenderer>();
    auto& a = car.add<Animator>();
    AnimClip clip;
    clip.name = "blink";
    clip.loop = true;
    clip.length = 1;
    // The empty name is the base colour. It and the emission colour are read back through
    // accessors of their own, _Tint through its name, so both ways of reaching a colour are
    // covered.
    for (const char* name : {"", "_EmissionColor", "_Tint"}) {
        AnimTrack track;
        track.path = "Lamp";
        track.property = "color";
        track.name = name;
        track.keys = {{0, 0, 0, 1, 1}, {1, 1, 0, 0, 1}};
        clip.tracks.push_back(track);
    }
    a.clips.push_back(clip);
    a.build();
    e.runFrames(2, 0.25f);  // t = 0.5
    const Color half{0.5f, 0, 0.5f, 1};
    ASSERT_TRUE(r.ownsMaterial(0));
    // Shares ownership of the first copy, so that it can still be read after the renderer has
    // moved on to another material.
    const std::shared_ptr<Material> own = r.sharedMaterials()[0].shared();
    EXPECT_EQ(own->color(), half);
    EXPECT_EQ(own->emissionColor(), half);
    EXPECT_EQ(own->getColor("_Tint"), half);

    std::shared_ptr<Material> swapped = Material::create("Swapped");
    // The swap happens between two frames. The next frame has to notice it, make a copy of the new
    // material and write there.
    r.setSharedMaterial(swapped);
    e.frame(0.25f);  // t = 0.75
    // Three quarters of the way from blue to red: red 0.75, blue 0.25.
    const Color later{0.75f, 0, 0.25f, 1};
    ASSERT_TRUE(r.ownsMaterial(0));
    Material* copy = r.sharedMaterial();
    // The material now in use must be neither the one passed in nor the first copy; it keeps the
    // name of the material it was copied from.
    EXPECT_NE(copy, swapped.get());
    EXPECT_NE(copy, own.get());
    EXPECT_EQ(copy->name(), "Swapped");
    EXPECT_EQ(copy->color(), later);
    EXPECT_EQ(copy->emissionColor(), later);
    EXPECT_EQ(swapped->color(), (Color{1, 1, 1, 1})) << "the shared material is left as it was";
    EXPECT_EQ(own->color(), half) << "the old copy is no longer written";
    EXPECT_FALSE(w.logged("error"));
}

TEST(AnimatorTracks, CopiesAnimateTheirOwnChildrenAndDestroyedTargetsAreSkipped) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    ASSERT_TRUE(build(w, kProps, errors)) << joined(errors);
    Engine& e = w.engine();
    SceneObject& bus = *e.find("Bus");
    e.runFrames(2, 0.25f);  // t = 0.5

    // Copied in mid-clip, so that both the running state and the targets of the tracks have to be
    // right in the copy.
    SceneObject& copy = e.copyObject(bus);
    Animator& ca = copy.require<Animator>();
    EXPECT_FLOAT_EQ(ca.stateTime(), 0.5f) << "the copy carries the state over";
    // With the original stopped at 0.5, only the copy moves on to 0.75. The two bodies must then
    // differ: 0.75 of (2, 4, 6) is (1.5, 3, 4.5), while the original keeps (1, 2, 3).
    bus.require<Animator>().setEnabled(false);
    e.runFrames(1, 0.25f);
    EXPECT_EQ(copy.findChild("Body")->transform().localPosition(), Vec3(1.5f, 3, 4.5f));
    EXPECT_EQ(bus.findChild("Body")->transform().localPosition(), Vec3(1, 2, 3))
        << "the copy writes to its own children, not the original's";

    // Door is a child of Body, so this takes away the targets of two paths at once, while Wheel
    // and Icon remain.
    e.destroy(*copy.findChild("Body"));
    e.runFrames(2, 0.25f);
    EXPECT_EQ(copy.findChild("Icon")->require<Image>().sprite, "c") << "the other targets go on";
    EXPECT_FALSE(w.logged("error"));
}

TEST(AnimatorSceneFile, MistakesAreReportedWithFileObjectComponentAndField) {
    sktest::TestWorld w;
    std::vector<SceneError> errors;
    // The text holds nine mistakes, some close to valid names: 'open' is a clip and a parameter
    // but no state, and 'opened' differs from the parameter by two letters. The keys of the scale
    // track step back from 0.5 to 0.25.
    const char* text = R"({ "objects": [
      { "name": "Bus", "components": [
          { "type": "AnimProbe" },
          { "type": "Animator", "fields": {
              "parameters": ["open"],
              "states": [ { "name": "shut", "clip": "shut", "transitions": [ { "to": "open", "when": ["opened"] } ] } ],
              "clips": [ { "name": "open", "tracks": [
                  { "path": "Door/Lft", "property": "position", "keys": [[0, 0, 0, 0]] },
                  { "path": "Door", "property": "colour", "keys": [[0, 1, 1, 1]] },
                  { "path": "Door", "property": "scale", "keys": [[0.5, 1, 1, 1], [0.25, 2, 2, 2]] },
                  { "path": "Door", "property": "fill", "keys": [[0, 1]] } ],
                "events": [ { "time": 0.1, "op": "Honk" }, { "time": 0.2, "op": "Add" } ] } ] } } ],
        "children": [ { "name": "Door", "children": [ { "name": "Left" } ] } ] }
    ] })";
    EXPECT_FALSE(build(w, text, errors));
    std::string all = joined(errors);
    // The first error is compared in full, which fixes the order of its parts: file, object,
    // component, field, then the reason. The others are searched for by their field and reason
    // only.
    EXPECT_EQ(errors.at(0).text(),
              "anim.json: Bus: component Animator: field 'clips[0].tracks[0].path': 'Door/Lft' names no child of "
              "the animator's object");
    for (const char* expected : {
             "field 'clips[0].tracks[1].property': unknown property 'colour'",
             "field 'clips[0].tracks[2].keys[1]': keys go in time order",
             "field 'clips[0].tracks[3].path': a fill track needs an Image on 'Door'",
             "field 'clips[0].events[0].op': no component of the animator's object has an operation 'Honk'",
             "field 'clips[0].events[1].arg': AnimProbe.Add takes int, which the event does not give",
             "field 'states[0].clip': 'shut' names no clip of this animator",
             "field 'states[0].transitions[0].to': 'open' names no state of this animator",
             "field 'states[0].transitions[0].when[0]': 'opened' names no parameter of this animator",
         })
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\nin:\n" << all;
    // The first error and the eight listed above. The exact number shows that one mistake neither
    // hides the next nor causes further errors of its own.
    EXPECT_EQ(errors.size(), 9u) << all;
    EXPECT_EQ(w.engine().find("Bus"), nullptr) << "nothing of a refused file is built";
}

}  // namespace
