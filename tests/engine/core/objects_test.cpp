// Transforms, hierarchy, finds and copies.
#include <gtest/gtest.h>

#include "engine/registry.h"
#include "recorder.h"
#include "test_world.h"

using namespace sk;
using sktest::addRecorder;
using sktest::calls;

namespace {

// Checks scene objects from the outside: rotation conventions, world poses through parents,
// lookups by name, path, tag and type, and copying of whole trees. Each test builds a small
// hierarchy in its own TestWorld and compares poses within a tolerance, since they pass through
// float rotations. The copy tests also read the recorder's shared call list, which they clear just
// before the step under test. The last test reaches a component through its registered name alone.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transforms, EulerConventionAndReadBack) {
    struct Case {
        Vec3 euler;
        Vec3 dir;       // rotated vector
        Vec3 expected;  // where it ends
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // positive yaw turns +Z towards +X
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // positive roll turns +X towards +Y
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // positive pitch turns +Z down
        {{0, -90, 0}, {0, 0, 1}, {-1, 0, 0}},
    };
    for (const auto& c : cases) expectNear(quatFromEuler(c.euler) * c.dir, c.expected);

    // Z first, then X, then Y: a roll of 90 and then a yaw of 90 sends +X to +Y
    // (the roll) and keeps it there (the yaw turns about Y).
    expectNear(quatFromEuler({0, 90, 90}) * Vec3(1, 0, 0), {0, 1, 0});
    // Read back in [0, 360).
    const Vec3 angles[] = {{10, 20, 30}, {350, 200, 5}, {0, 359, 0}, {45, 0, 300}};
    // Compared in degrees after a trip through a quaternion, hence the wider tolerance of 0.01.
    for (const auto& a : angles) expectNear(eulerFromQuat(quatFromEuler(a)), a, 1e-2f);
    // Negative angles come back with 360 added: -10 reads as 350 and -90 as 270.
    expectNear(eulerFromQuat(quatFromEuler({-10, -90, 0})), {350, 270, 0}, 1e-2f);
}

TEST(Transforms, WorldPoseThroughParentsAndDetachKeepsIt) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    SceneObject& parent = e.createObject("parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    SceneObject& child = e.createObject("child", &parent);
    child.transform().setLocalPosition({0, 0, 1});
    // The child's local (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by the yaw of 90 to (2, 0,
    // 0), then moved by the parent's (10, 0, 0) to (12, 0, 0).
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});

    // With no parent left, the local values must carry the whole world pose, so the parent's yaw
    // of 90 and scale of 2 now show up in the child itself.
    child.detach();
    EXPECT_EQ(child.parent(), nullptr);
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().eulerAngles(), {0, 90, 0}, 1e-2f);
    expectNear(child.transform().localScale(), {2, 2, 2});

    // Passing true keeps the world pose and works out new local values: (12, 0, 0) less the
    // parent's (10, 0, 0) is (2, 0, 0), turned back to (0, 0, 2) and divided by the scale of 2
    // gives (0, 0, 1).
    child.setParent(&parent, true);
    expectNear(child.transform().localPosition(), {0, 0, 1});
    child.transform().setPosition({0, 5, 0});
    expectNear(child.transform().position(), {0, 5, 0});
}

// The tree is A > Panel > Button and B > Panel. The name "Panel" and the tag "Player" each occur
// twice, so the results show which match wins.
TEST(Objects, ChildrenIncludeInactiveFindsSkipThemAndFollowSceneOrder) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    SceneObject& a = e.createObject("A");
    SceneObject& hidden = e.createObject("Panel", &a);
    hidden.setActive(false);
    SceneObject& deep = e.createObject("Button", &hidden);
    deep.setTag("Player");
    SceneObject& b = e.createObject("B");
    b.setTag("Player");
    SceneObject& b1 = e.createObject("Panel", &b);

    EXPECT_EQ(&a.child(0), &hidden);
    EXPECT_EQ(a.findChild("Panel/Button"), &deep);
    // A has one direct child. Button is a grandchild and does not count, so index 1 raises.
    EXPECT_THROW(a.child(1), MissingReference);
    EXPECT_EQ(e.find("Panel"), &b1) << "inactive objects are not found";
    EXPECT_EQ(e.find("B/Panel"), &b1);
    // Button carries the tag and was never switched off itself, but it is inactive through its
    // hidden parent, so the search passes it over.
    EXPECT_EQ(e.findWithTag("Player"), &b);
    hidden.setActive(true);
    EXPECT_EQ(e.find("Panel"), &hidden) << "scene order: depth-first, parents before children";
    EXPECT_EQ(e.findAllWithTag("Player"), (std::vector<SceneObject*>{&deep, &b}));
    // Added to B's panel first and to Button second, so a result in order of creation would start
    // with "x". The check on all[0] wants "y", the one that is first in the scene.
    addRecorder(b1, "x");
    addRecorder(deep, "y");
    auto all = e.findAllOfType<sktest::Recorder>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->label, "y");
}

// Carries one reference into its own tree, one out of it and one to a component, so that a copy
// shows how each kind is treated.
class Holder : public Behaviour {
    SK_TYPE(Holder, Behaviour)
public:
    ObjectRef inside;
    ObjectRef outside;
    Ref<sktest::Recorder> rec;
    static void describe(TypeBuilder<Holder>& t) {
        t.field("inside", &Holder::inside);
        t.field("outside", &Holder::outside);
        t.field("rec", &Holder::rec);
    }
};

TEST(Objects, CopiesRemapReferencesIntoTheCopyAndRunHooksOnceBuilt) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    calls().clear();
    SceneObject& other = e.createObject("other");
    SceneObject& orig = e.createObject("orig");
    SceneObject& part = e.createObject("part", &orig);
    auto& rec = addRecorder(part, "part");
    auto& h = orig.add<Holder>();
    h.inside = part.ref();
    h.outside = other.ref();
    h.rec = Ref<sktest::Recorder>(rec);
    // Drops the hooks that ran while the original was built, leaving only those of the copy.
    calls().clear();

    SceneObject& copy = e.copyObject(orig, Vec3(5, 0, 0), identityQuat());
    // The entries already read "part", not the default "?", so the copy's fields were filled in
    // before its onCreate ran.
    EXPECT_EQ(calls(), (std::vector<std::string>{"part:create", "part:enable"}));
    Holder* hc = copy.get<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->inside.get(), copy.findChild("part"));
    EXPECT_EQ(hc->outside.get(), &other) << "references out of the copied tree stay";
    EXPECT_EQ(hc->rec.get(), copy.findChild("part")->get<sktest::Recorder>());
    // The component reference must lead to the copy's own recorder; one still pointing at the
    // original would let the copy act on the wrong object.
    EXPECT_NE(hc->rec.get(), &rec);
    EXPECT_FLOAT_EQ(copy.transform().position().x, 5);

    // Under a moved and turned parent the given pose is still the world pose.
    SceneObject& holder = e.createObject("holder");
    holder.transform().setPosition({10, 0, 0});
    holder.transform().setEulerAngles({0, 90, 0});
    // If the pose were taken as local, the position would be (1, 2, 3) turned by 90 to (3, 2, -1)
    // and moved to (13, 2, -1), with a yaw of 135. The checks below tell the two readings apart.
    SceneObject& placed = e.copyObject(orig, Vec3(1, 2, 3), quatFromEuler({0, 45, 0}), &holder);
    EXPECT_EQ(placed.parent(), &holder);
    EXPECT_NEAR(placed.transform().position().x, 1, 1e-4f);
    EXPECT_NEAR(placed.transform().position().z, 3, 1e-4f);
    EXPECT_NEAR(placed.transform().eulerAngles().y, 45, 1e-2f);
}

TEST(Objects, ACopyOfARunningObjectGetsItsOwnFirstFrameBeforeItsHooks) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    SceneObject& orig = e.createObject("orig");
    addRecorder(orig, "orig");
    // Takes the original past its first frame, so a copy that inherited this state would skip
    // onFirstFrame.
    e.runFrames(3);
    SceneObject& copy = e.copyObject(orig);
    // The copy starts with the label "orig"; renaming it before the frame keeps its calls apart
    // from those of the original.
    copy.get<sktest::Recorder>()->label = "copy";
    calls().clear();
    e.frame(1.0f / 60);
    auto seq = sktest::callsOf("copy");
    // Stops the test here if nothing was recorded, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE(seq.empty());
    EXPECT_EQ(seq.front(), "first");
    EXPECT_NE(std::find(seq.begin(), seq.end(), "frame"), seq.end());
}

}  // namespace

// A game folder reaching a type of a folder beside it, without its header:
// the type by its registered name, its flag, an operation by name.
class RecorderBeside : public Behaviour {
    SK_TYPE(RecorderBeside, Behaviour)
public:
    int cleared = 0;
    static void describe(TypeBuilder<RecorderBeside>& t) { t.op("ClearRecording", &RecorderBeside::ClearRecording); }
    void ClearRecording() { ++cleared; }
};

TEST(Objects, ATypeFoundByItsRegisteredNameIsSwitchedAndCalledWithoutItsHeader) {
    // Must run before the lookup, which knows only registered types.
    registerType<RecorderBeside>();
    sktest::TestWorld w;
    SceneObject& o = w.engine().createObject("Laser");
    auto& r = o.add<RecorderBeside>();
    // Starts switched off, so that the setEnabled(true) through the base pointer has a visible
    // effect.
    r.setEnabled(false);

    const TypeInfo* type = TypeRegistry::global().find("RecorderBeside");
    ASSERT_NE(type, nullptr);
    Component* found = o.getByType(*type);
    ASSERT_EQ(found, &r);
    found->setEnabled(true);
    EXPECT_TRUE(r.isActiveAndEnabled());
    EXPECT_TRUE(found->call("ClearRecording"));
    EXPECT_EQ(r.cleared, 1);
    EXPECT_EQ(w.engine().findByType(*type), &r);

    EXPECT_EQ(TypeRegistry::global().find("NoSuchRecorder"), nullptr) << "a scene without the type simply has none";
    // An unknown operation makes call return false instead of throwing, so the caller can go on.
    EXPECT_FALSE(found->call("NoSuchOperation"));
}
