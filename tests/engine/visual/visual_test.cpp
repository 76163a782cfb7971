// Materials shared and copied, the camera the scene is drawn through, and the
// visual components in a small scene built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "alloc_counter/alloc_counter.h"
#include "engine/visual/visuals.h"
#include "test_world.h"

using namespace sk;

namespace {

// Exercises materials, cameras and a small scene through the public engine calls, with a fresh
// test world for each test that needs an engine. Shared material pointers carry the state: a
// renderer draws with the shared material until its first `material()` call replaces the slot with
// a copy of its own. Camera tests change depth, enabled state, activity, tags and names, then ask
// the engine which camera it picks. The scene tests attach a material library, a sky and
// renderers, let a behaviour change the materials over 60 frames and read the results back through
// the original pointers.
const Color kYellow{1, 0.92156863f, 0.015686275f, 1};

// Puts a renderer on a new object and fills its slot with the given material. The caller can keep
// its own pointer to that material and compare it with the slot by address.
MeshRenderer& addRenderer(Engine& e, const char* name, std::shared_ptr<Material> m) {
    auto& r = e.createObject(name).add<MeshRenderer>();
    r.setSharedMaterial(std::move(m));
    return r;
}

// Follows one slot from shared to own and back. Addresses show which material is in use, and
// colours and floats show that writes to one do not reach the other.
TEST(Materials, OwnCopyOnFirstAccessLeavesTheSharedOneAlone) {
    sktest::TestWorld w;
    auto road = Material::create("RoadGlow");
    MeshRenderer& a = addRenderer(w.engine(), "A", road);
    MeshRenderer& b = addRenderer(w.engine(), "B", road);
    ASSERT_EQ(a.sharedMaterial(), road.get());
    ASSERT_EQ(b.sharedMaterial(), road.get());

    // The shared material glows on both.
    road->setColor(kEmissionColorProperty, Color{0, 0, 1, 1});
    EXPECT_EQ(b.sharedMaterial()->emissionColor(), (Color{0, 0, 1, 1}));

    // This first access makes the copy. `own` refers to the material in A's slot, so it is only
    // used while that slot still holds the copy, which ends when the shared material is set again
    // below.
    Material& own = a.material();
    EXPECT_NE(&own, road.get());
    EXPECT_EQ(&a.material(), &own) << "later calls must return the same copy";
    EXPECT_EQ(a.sharedMaterial(), &own) << "the slot draws with the copy";
    EXPECT_EQ(own.name(), "RoadGlow");
    EXPECT_EQ(own.emissionColor(), (Color{0, 0, 1, 1})) << "the copy starts from the shared look";
    EXPECT_EQ(b.sharedMaterial(), road.get());
    // B has only been read through `sharedMaterial()`, which makes no copy, so it still draws with
    // the road material.
    EXPECT_FALSE(b.ownsMaterial());

    own.setColor(kEmissionColorProperty, kYellow);
    own.setFloat("_Rotation", 30);
    EXPECT_EQ(road->emissionColor(), (Color{0, 0, 1, 1}));
    EXPECT_FALSE(road->hasProperty("_Rotation"));
    EXPECT_EQ(a.material().getColor("_EmissionColor"), kYellow);

    // A copy of the object draws with what A's slot holds now, and makes its
    // own copy again on first access.
    SceneObject& copy = w.engine().copyObject(a.object());
    MeshRenderer& c = copy.require<MeshRenderer>();
    EXPECT_EQ(c.sharedMaterial(), &own);
    EXPECT_NE(&c.material(), &own);
    c.material().setFloat("_Rotation", 90);
    // C's write of 90 went to C's own copy, so A's copy keeps the 30 set earlier.
    EXPECT_EQ(own.getFloat("_Rotation"), 30);

    // Swapping a shared material back in ends the own copy.
    a.setSharedMaterial(road);
    EXPECT_FALSE(a.ownsMaterial());
    // The slot holds the road material again, so this access makes a new copy rather than handing
    // out the shared one.
    EXPECT_NE(&a.material(), road.get());
}

// A new material already has its two standard colours. Other names appear on first write, and
// reading an absent one gives the fallback instead of failing.
TEST(Materials, PropertiesAndMissingNames) {
    auto m = Material::create("Sky");
    EXPECT_TRUE(m->hasProperty("_Color"));
    EXPECT_TRUE(m->hasProperty("_EmissionColor"));
    EXPECT_FALSE(m->hasProperty("_Rotation"));
    EXPECT_EQ(m->getFloat("_Rotation", -1), -1);
    // Without a fallback argument, a missing colour reads as all zeros, alpha included.
    EXPECT_EQ(m->getColor("_Tint"), (Color{0, 0, 0, 0}));
    m->setColor("_Color", Color{1, 0, 0, 1});
    EXPECT_EQ(m->color(), (Color{1, 0, 0, 1}));
    m->setFloat("_Rotation", 12.5f);
    m->setColor("_Tint", Color{0, 1, 0, 1});
    EXPECT_EQ(m->getFloat("_Rotation"), 12.5f);
    EXPECT_EQ(m->getColor("_Tint"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(m->getColor("_Rotation"), (Color{0, 0, 0, 0})) << "a float is not a colour";
    // The two are `_Rotation` and `_Tint`. `_Color` and `_EmissionColor` are not counted here,
    // although `hasProperty` reports them.
    EXPECT_EQ(m->properties().size(), 2u);

    // A reference made from a name alone tests false until it is bound, and using it throws
    // instead of dereferencing null.
    MaterialRef unbound(std::string("Nowhere"));
    EXPECT_FALSE(unbound);
    EXPECT_THROW(unbound->setFloat("_Rotation", 1), MissingReference);
}

// Warms everything up first, then counts allocations over 100 frames of the writes a level script
// makes. New calls in the loop need their first use above the baseline if that first use may
// allocate.
TEST(Materials, WritingExistingPropertiesEveryFrameDoesNotAllocate) {
    sktest::TestWorld w;
    MeshRenderer& r = addRenderer(w.engine(), "Ball", Material::create("Ball"));
    auto& text = w.engine().createObject("Clock").add<TextMesh>();
    MaterialRef ballMat;
    r.material().setFloat("_Rotation", 0);  // first access: the copy and the new name may allocate
    ballMat = r.material();
    text.setText("10:00");
    w.engine().createObject("Main Camera").add<Camera>();
    ASSERT_NE(activeCamera(w.engine()), nullptr);

    // The baseline is taken after the copy, the property names, the text and one camera lookup
    // exist, so only repeated work is counted.
    uint64_t before = skalloc::allocations();
    for (int frame = 0; frame < 100; ++frame) {
        ballMat = r.material();
        ballMat->setColor("_EmissionColor", kYellow);
        ballMat->setFloat("_Rotation", 3.0f * static_cast<float>(frame));
        // The text alternates between 4 and 12 characters. The longer one is first set inside the
        // counted loop, so growing from the 5 characters of "10:00" must not allocate either.
        text.setText(frame % 2 ? "9:59" : "0:00.25 left");
        (void)activeCamera(w.engine());
    }
    EXPECT_EQ(skalloc::allocations() - before, 0u);
    // The last frame is 99, and 3 * 99 = 297.
    EXPECT_EQ(ballMat->getFloat("_Rotation"), 297);
}

// ---- cameras -----------------------------------------------------------------

TEST(Cameras, TheActiveCameraHasTheHighestDepthThenWasEnabledLast) {
    // A camera as the table describes it. The defaults let a row give only the depth when the
    // camera is enabled and its object active.
    struct Cam {
        float depth;
        bool enabled = true;
        bool objectActive = true;
    };
    struct Case {
        const char* what;
        std::vector<Cam> cams;
        // A camera left out of this list would stay disabled, so each row names all its cameras.
        std::vector<int> enableOrder;  // indexes, enabled in this order
        int expected;                  // -1: none
    };
    // Take the first tie: three cameras of depth 1 are enabled in the order 2, 0, 1, so index 1
    // was enabled last and wins. The second tie ends its order with 0, which rules out a fixed
    // preference for one position.
    const Case cases[] = {
        {"highest depth wins", {{0}, {2}, {1}}, {0, 1, 2}, 1},
        {"negative depths", {{-1}, {-3}}, {0, 1}, 0},
        {"tie: enabled last", {{1}, {1}, {1}}, {2, 0, 1}, 1},
        {"tie: enabled last, other order", {{1}, {1}, {1}}, {1, 2, 0}, 0},
        {"depth beats enable order", {{5}, {1}}, {0, 1}, 0},
        {"disabled camera skipped", {{5, false}, {1}}, {0, 1}, 1},
        {"camera on inactive object skipped", {{5, true, false}, {1}}, {0, 1}, 1},
        {"none enabled", {{1, false}, {2, false}}, {0, 1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sktest::TestWorld w;
        std::vector<Camera*> cams;
        for (const Cam& k : c.cams) {
            SceneObject& o = w.engine().createObject("Cam");
            Camera& cam = o.add<Camera>();
            cam.depth = k.depth;
            // Adding a camera leaves it enabled, so it is switched off here. Otherwise creation
            // order, not the row's order, would settle the ties.
            cam.setEnabled(false);
            cams.push_back(&cam);
        }
        for (int i : c.enableOrder) {
            cams[i]->setEnabled(c.cams[i].enabled);
            // The object is switched off after its camera is enabled, so the inactive row has an
            // enabled camera that must still be skipped.
            cams[i]->object().setActive(c.cams[i].objectActive);
        }
        Camera* want = c.expected < 0 ? nullptr : cams[c.expected];
        EXPECT_EQ(activeCamera(w.engine()), want);
    }
}

// Both cameras keep the default depth, so only the order of enabling decides. B wins at first
// because it was added later.
TEST(Cameras, ReenablingACameraMakesItWinTheTie) {
    sktest::TestWorld w;
    Camera& a = w.engine().createObject("A").add<Camera>();
    Camera& b = w.engine().createObject("B").add<Camera>();
    EXPECT_EQ(activeCamera(w.engine()), &b);
    // Switching the object off and on counts as enabling its camera again, though the camera's own
    // flag is not touched.
    a.object().setActive(false);
    a.object().setActive(true);
    EXPECT_EQ(activeCamera(w.engine()), &a);
    a.setEnabled(false);
    EXPECT_EQ(activeCamera(w.engine()), &b);
}

TEST(Cameras, MainCameraByTagThenByName) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    EXPECT_EQ(mainCamera(e), nullptr);
    SceneObject& early = e.createObject("Early");
    // The object is inactive before it gets its camera, so the tagged camera is passed over and
    // the named one is found first.
    early.setActive(false);
    early.setTag("MainCamera");
    Camera& earlyCam = early.add<Camera>();
    Camera& named = e.createObject("Main Camera").add<Camera>();
    EXPECT_EQ(mainCamera(e), &named);
    SceneObject& rig = e.createObject("Rig");
    // The tagged object is a child, which shows that the tag search goes below the root objects.
    SceneObject& tagged = e.createObject("Chase", &rig);
    tagged.setTag("MainCamera");
    Camera& chase = tagged.add<Camera>();
    EXPECT_EQ(mainCamera(e), &chase) << "a tagged camera comes before a named one, wherever it sits";
    // Early becomes active after Chase was already in use, yet it wins because it stands earlier
    // in the scene.
    early.setActive(true);
    EXPECT_EQ(mainCamera(e), &earlyCam) << "of two tagged cameras, the first in scene order, not the first enabled";
    early.setActive(false);
    chase.setEnabled(false);
    EXPECT_EQ(mainCamera(e), &named);
    named.object().setActive(false);
    EXPECT_EQ(mainCamera(e), nullptr);
    e.createObject("Other").add<Camera>();
    EXPECT_EQ(mainCamera(e), nullptr) << "an untagged, unnamed camera is not the main one";
}

// ---- a scene built in code ---------------------------------------------------

// Turns the sky and glows the shared road material, as the level scripts do.
class SkyAndRoad : public Behaviour {
    SK_TYPE(SkyAndRoad, Behaviour)
public:
    // Holds only the name until `onCreate` binds it to the engine's material. `everyFrame` uses it
    // without a check, so binding has to come first.
    MaterialRef roadMat{std::string("RoadGlow")};
    void onCreate() override { roadMat.bind(engine()); }
    void everyFrame() override {
        // The angle is computed from total time rather than added up per frame, so it does not
        // depend on the frame count. A sky must exist by then, as the result of `activeSky` is not
        // tested.
        activeSky(engine())->material().setFloat("_Rotation", 3.0f * static_cast<float>(time().time));
        Color c = roadMat->getColor("_EmissionColor");
        // Red rises by 0.1 a frame and is capped at 1, so from 0 it is full after about ten frames
        // and stays there.
        c.r = std::min(1.0f, c.r + 0.1f);
        roadMat->setColor("_EmissionColor", c);
    }
};

TEST(VisualScene, LibraryMaterialsSkyFlaresAndText) {
    sktest::TestWorld w;
    Engine& e = w.engine();

    // The road pieces come first in the scene, the library after them: naming
    // a material does not depend on the order of creation.
    SceneObject& roads = e.createObject("Roads");
    std::vector<MeshRenderer*> pieces;
    for (int i = 0; i < 2; ++i) {
        // The piece is built detached and gets its renderer before it joins the scene under Roads.
        SceneObject& piece = e.createDetached("Piece");
        MeshRenderer& r = piece.add<MeshRenderer>();
        r.shape = PrimitiveShape::Plane;
        pieces.push_back(&r);
        e.attach(piece, &roads);
    }
    SceneObject& lib = e.createDetached("Materials");
    auto& library = lib.add<MaterialLibrary>();
    auto glow = Material::create("RoadGlow");
    glow->setColor("_EmissionColor", Color{0, 0, 0, 1});
    library.add(glow);
    auto skyMat = Material::create("SkyDay");
    library.add(skyMat);
    e.attach(lib);
    EXPECT_EQ(findMaterial(e, "RoadGlow"), glow);
    EXPECT_EQ(findMaterial(e, "Nothing"), nullptr);
    // Both slots get the same material found by name, so one write by the script shows on both
    // pieces.
    for (MeshRenderer* r : pieces) r->setSharedMaterial(findMaterial(e, "RoadGlow"));

    SceneObject& skyObj = e.createObject("Sky");
    Sky& sky = skyObj.add<Sky>();
    sky.setMaterial(findMaterial(e, "SkyDay"));

    SceneObject& police = e.createObject("Police");
    LensFlare& blue = police.add<LensFlare>();
    blue.color = Color{0, 0, 1, 1};
    TextMesh& clock = police.add<TextMesh>();
    clock.setText("1:30");
    Light& sun = e.createObject("Sun").add<Light>();

    e.createObject("Scripts").add<SkyAndRoad>();
    w.frames(60);

    // Read through the original pointer: the sky's `material()` changed this very material, where
    // a renderer would have made a copy.
    EXPECT_NEAR(skyMat->getFloat("_Rotation"), 3.0f, 0.01f) << "3 degrees per second for one second";
    EXPECT_FLOAT_EQ(glow->emissionColor().r, 1.0f);
    for (MeshRenderer* r : pieces) EXPECT_EQ(r->sharedMaterial(), glow.get()) << "both pieces glow in step";

    EXPECT_TRUE(blue.isShown());
    blue.setEnabled(false);
    EXPECT_FALSE(blue.isShown());
    // Enabled again first, so the flare hidden below can only be due to its inactive object.
    blue.setEnabled(true);
    police.setActive(false);
    EXPECT_FALSE(blue.isShown());
    EXPECT_FALSE(clock.isDrawn());
    EXPECT_EQ(clock.text(), "1:30");
    EXPECT_TRUE(sun.isLit());

    // A copy of the library shares its materials.
    SceneObject& libCopy = e.copyObject(lib);
    EXPECT_EQ(libCopy.require<MaterialLibrary>().find("RoadGlow"), glow);
}

// Bad data is refused with a message that names the problem, and the renderer is left without a
// mesh. The valid triangle comes first, so the first refusal also shows that the earlier mesh is
// dropped.
TEST(VisualScene, BadMeshDataAndMissingMaterialsAreLoggedNotFatal) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    MeshRenderer& road = e.createObject("Road").add<MeshRenderer>();
    MeshData tri;
    tri.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    tri.indices = {0, 1, 2};
    ASSERT_TRUE(road.setMeshData(tri));
    ASSERT_NE(road.meshData(), nullptr);
    EXPECT_EQ(road.meshData()->triangleCount(), 1u);
    EXPECT_TRUE(road.usesMesh());

    struct Case {
        std::vector<int> indices;
        size_t normals;
        const char* needle;
    };
    // The triangle has three vertices, so indexes 0 to 2 are valid: 3 is one too high and -1 too
    // low. The last row has sound indexes but two normals for three vertices.
    const Case bad[] = {
        {{0, 1}, 0, "not whole triangles"},
        {{0, 1, 3}, 0, "'indices[2]' is 3"},
        {{0, -1, 2}, 0, "'indices[1]' is -1"},
        {{0, 1, 2}, 2, "'normals' holds 2"},
    };
    for (const Case& c : bad) {
        MeshData d = tri;
        d.indices.assign(c.indices.begin(), c.indices.end());
        d.normals.assign(c.normals, Vec3(0, 1, 0));
        std::string error;
        EXPECT_FALSE(road.setMeshData(d, &error));
        EXPECT_NE(error.find(c.needle), std::string::npos) << error;
        EXPECT_EQ(road.meshData(), nullptr);
    }

    Sky& sky = e.createObject("Sky").add<Sky>();
    // A sky with no material still has one to turn.
    sky.setRotation(45);
    EXPECT_EQ(sky.rotation(), 45);
    EXPECT_EQ(activeSky(e), &sky);
}

}  // namespace
