// What the bus levels' scenes must hold for their scripts to work, checked
// on every bus level as the game loads it: bays with their guides,
// passengers and end triggers where every bus's door will be, bays on level
// ground, parking cameras that still count as a main camera, every object
// the level controller finds by name, a time trial whose clocks add up, and
// the traffic: its hulls off until the switch, and no traffic-stop button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bus_levels_level.h"
#include "engine/anim/animator.h"
#include "engine/motion/path_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "engine/ui/widgets.h"
#include "engine/visual/camera.h"
#include "engine/visual/text_mesh.h"
#include "missions/checkpoint_script.h"
#include "missions/fine_position.h"
#include "missions/final_position_script.h"
#include "missions/parking_position_script.h"
#include "missions/traffic_stop.h"
#include "play/gameplay_script.h"
#include "play/objective_and_clock.h"
#include "vehicle/driving/wheel_rotation.h"

namespace {

using namespace sk;

// Collects each component of type T in the scene, so an object carrying two of them gives two
// entries. The final bay is expected to be inactive and is still looked up through this, so the
// walk has to reach inactive objects too.
template <class T>
std::vector<T*> allOfType(Engine& e) {
    std::vector<T*> out;
    e.forEachObject([&](SceneObject& o) {
        for (T* c : o.getAll<T>()) out.push_back(c);
    });
    return out;
}

// Takes the point into the box object's local space, which removes the object's position, turn and
// scale, and then compares it with half the size on each axis. The faces count as inside: with a
// centre at z 1 and a size of 4 along z, local z 3 gives 2 <= 2 and passes, while 3.1 does not.
bool insideBox(const BoxCollider& box, const Vec3& world) {
    const Vec3 p = box.object().transform().inverseTransformPoint(world) - box.center();
    const Vec3 h = box.size() * 0.5f;
    return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y && std::fabs(p.z) <= h.z;
}

// Each test gets its own freshly loaded level, the parameter being the level number. A failed
// ASSERT in SetUp keeps the test body from running, so the tests can rely on the right scene being
// active.
class BusLevelRules : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // Bus 1 is merely the selected one; expectPassengerPath measures all five buses under
        // "Cars" whichever is chosen.
        level_ = std::make_unique<sktest::BusLevel>(GetParam(), 1);
        e().frame(1.0f / 60);
        ASSERT_EQ(e().scenes().activeName(), level_->scene) << level_->world.logText();
    }
    Engine& e() { return level_->e; }
    std::unique_ptr<sktest::BusLevel> level_;
};

// The walking passenger of a bay and the end trigger of its class, with every
// bus of "Cars" placed as the bay places it.
template <class EndTrigger>
void expectPassengerPath(Engine& e, SceneObject& bay, bool pickup) {
    SCOPED_TRACE(bay.name());
    // An ASSERT in this helper leaves only the helper: the calling test records the failure and
    // goes on with its next statement.
    ASSERT_GT(bay.childCount(), 2u);
    EXPECT_NE(bay.child(0).name(), "Characters") << "child 0 is a guide the parked bus hides";
    ASSERT_NE(bay.findChild("arrow"), nullptr);
    SceneObject* characters = bay.findChild("Characters");
    ASSERT_NE(characters, nullptr);
    ASSERT_GT(characters->childCount(), 0u);
    SceneObject& walker = characters->child(0);
    EXPECT_EQ(walker.tag(), "passengers");
    ASSERT_NE(walker.get<Collider>(), nullptr);
    auto* mover = walker.get<PathMover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_FALSE(mover->enabled()) << "the walk starts with the door";
    ASSERT_GE(mover->points.size(), 2u);
    auto* animator = walker.get<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_NE(std::find(animator->parameters.begin(), animator->parameters.end(), "walk"), animator->parameters.end());

    std::vector<BoxCollider*> ends;
    // Boxes are gathered by the script class given as EndTrigger, so a pick-up's walk cannot be
    // matched with the final stop's trigger or the other way round. Boxes that are not triggers
    // are passed over.
    for (EndTrigger* t : allOfType<EndTrigger>(e))
        if (auto* box = t->object().template get<BoxCollider>(); box && box->isTrigger()) ends.push_back(box);
    // The path gives positions for the walker's origin, while its capsule is centred at an offset
    // from it. With a centre of (0, 0.9, 0) the point tested lies 0.9 m above the last path point.
    const Vec3 last = mover->points.back() + walker.get<CapsuleCollider>()->center();
    auto end = std::find_if(ends.begin(), ends.end(), [&](BoxCollider* b) { return insideBox(*b, last); });
    ASSERT_NE(end, ends.end()) << "the path ends inside an end trigger of its class";
    // The start is held against every trigger box of the class, not just the one found at the end
    // of the path.
    EXPECT_EQ(std::count_if(ends.begin(), ends.end(), [&](BoxCollider* b) { return insideBox(*b, mover->points.front()); }), 0)
        << "it does not start inside one";

    // Buses stand at the bay's x and z with its yaw: the passenger boards (or
    // leaves) at the front door of whichever bus it is.
    SceneObject& cars = e.require("Cars");
    // The loop below asks for children 0 to 4, so the count has to be settled first.
    ASSERT_EQ(cars.childCount(), 5u);
    // Where the passenger meets the door: the end trigger of a pick-up, the
    // start of the walk off the bus at the final stop.
    const Transform& b = bay.transform();
    // No bus is moved for this. As a parked bus shares the bay's x, z and yaw, x and z in the
    // bay's axes compare directly with x and z in the bus's own axes; height is left out of the
    // comparison.
    const Vec3 atDoor = b.inverseTransformPoint(pickup ? (*end)->object().transform().position() : mover->points.front());
    // Half the trigger's depth is the allowed error along the bus: a trigger 3 m deep lets a front
    // door be up to 1.5 m ahead of or behind the meeting point. The final stop takes its tolerance
    // from its own end trigger too.
    const float reach = (*end)->size().z * 0.5f;
    for (size_t i = 0; i < 5; ++i) {
        SceneObject* door = cars.child(i).findChild("body/Bus/DoorFront");
        ASSERT_NE(door, nullptr) << "bus " << i + 1;
        const Vec3 d = cars.child(i).transform().inverseTransformPoint(door->transform().position());
        EXPECT_GT(d.x, 0) << "bus " << i + 1 << ": doors on the kerb side";
        EXPECT_LE(std::fabs(d.z - atDoor.z), reach) << "bus " << i + 1 << "'s front door is where the passenger meets it";
        // Together with the next check this leaves a narrow strip beside the door. For a door at x
        // 1.3 the meeting point must lie between 1.25 and 2.3.
        EXPECT_LT(std::fabs(atDoor.x - d.x), 1.0f) << "bus " << i + 1;
        EXPECT_GT(atDoor.x, d.x - 0.05f) << "bus " << i + 1 << ": outside the bus's side";
    }
    // Level ground under the whole bay: a bus frozen in it stands square.
    float lo = 1e9f, hi = -1e9f;
    // Six rays cover a patch 2.6 m wide and 12 m long around the bay's origin.
    for (float x : {-1.3f, 1.3f})
        for (float z : {-6.0f, 0.0f, 6.0f}) {
            RaycastHit hit;
            // The 20 m are added after the transform, so they are straight up in the world even if
            // the bay were tilted. A 40 m ray then searches from 20 m above the spot to 20 m below
            // it.
            const Vec3 from = b.transformPoint(Vec3(x, 0, z)) + Vec3(0, 20, 0);
            // Layer 9 is taken out of the default mask, so a collider on it cannot be mistaken for
            // the ground.
            ASSERT_TRUE(physicsWorld(e).raycast(from, Vec3(0, -1, 0), 40, hit, kDefaultRaycastLayers & ~(1u << 9))) << x << ", " << z;
            lo = std::min(lo, hit.point.y), hi = std::max(hi, hit.point.y);
        }
    // Only the spread counts, so the ground may be at any height: hits at 0.100 and 0.115 differ
    // by 0.015 and pass.
    EXPECT_LT(hi - lo, 0.02f) << "the bay lies on level ground";
    // The y of the up vector is the cosine of the tilt, so this tolerance allows a lean of about
    // 0.8 degrees.
    EXPECT_NEAR(b.up().y, 1, 1e-4f) << "and stands upright";
}

void expectParkingCamera(const ObjectRef& cam) {
    ASSERT_TRUE(cam);
    EXPECT_FALSE(cam->activeSelf()) << "inactive while driving";
    EXPECT_EQ(cam->tag(), kMainCameraTag) << "still a main camera for the bus's nitro and driving input";
    EXPECT_NE(cam->get<Camera>(), nullptr);
}

TEST_P(BusLevelRules, TheScriptsFindWhatTheyNeed) {
    auto* g = e().findOfType<GameplayScript>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->Ball);
    EXPECT_EQ(g->Ball->name(), "Cars") << "the controller's set-up activates it";
    SceneObject* wait = e().find("please wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(wait->get<Image>(), nullptr);
    EXPECT_GT(wait->childCount(), 0u);
    for (const char* name : {"GPSound", "LevelCompleteSound", "LevelFailsound", "buttonclick"}) {
        SceneObject* o = e().find(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_NE(o->get<AudioSource>(), nullptr) << name;
    }
    for (const char* name : {"LevelEnd", "LevelFailed"}) {
        SceneObject* o = e().find(std::string("Canvas/") + name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_NE(o->get<TextLabel>(), nullptr) << name;
        // A second object of this name met earlier in the search would be returned to whoever
        // looks it up without the "Canvas/" path.
        EXPECT_EQ(e().find(name), o) << name << " is the first object of that name";
    }
    EXPECT_TRUE(g->RewardText);
    EXPECT_TRUE(g->TimeText);
    EXPECT_TRUE(g->GameCompleteDialog);
    EXPECT_TRUE(g->GameFailDialog);
    EXPECT_TRUE(g->pausedialouge);
    EXPECT_EQ(g->leveltext->text, "Level " + std::to_string(GetParam())) << "the level sets its own label";
    // The clock must still be full after the frame run in SetUp; one tick of 1/60 s would already
    // fail this.
    EXPECT_FLOAT_EQ(g->currentTime, g->LevelTime) << "the clock was set";
    // With star2 fixed at half of star1, this also demands a star1 above zero, since 0 > 0 fails.
    EXPECT_GT(g->star1, g->star2);
    EXPECT_FLOAT_EQ(g->star2, g->star1 / 2);
    EXPECT_FLOAT_EQ(g->star3, 1);
    EXPECT_NE(e().findWithTag(kMainCameraTag), nullptr);
    EXPECT_EQ(e().find("Main Camera")->tag(), kMainCameraTag);
    EXPECT_EQ(level_->world.loggedCount("MissingReference"), 0u) << level_->world.logText();
}

TEST_P(BusLevelRules, TheBaysArePlacedAsTheirScriptsExpect) {
    const auto pickups = allOfType<ParkingPositionScript>(e());
    const auto finals = allOfType<FinalPositionScript>(e());
    ASSERT_EQ(finals.size(), 1u) << "one final stop";
    ASSERT_LE(pickups.size(), 1u) << "at most one pick-up stop of a class is live at a time";
    FinalPositionScript& fin = *finals[0];
    SceneObject& finalBay = fin.object();
    // Asked of the hierarchy, so a bay that is off because of its parent counts as waiting too.
    EXPECT_FALSE(finalBay.activeInHierarchy()) << "the final stop waits to be switched on";
    EXPECT_EQ(fin.Buses.size(), 5u);
    ASSERT_TRUE(fin.Characters);
    EXPECT_EQ(fin.Characters.get(), finalBay.findChild("Characters")) << "its Characters field is its own Characters";
    EXPECT_FALSE(fin.Characters->activeSelf()) << "the leaving passengers appear with the door";
    EXPECT_EQ(fin.MainCamera.get(), e().find("Main Camera"));
    EXPECT_NE(fin.parkingImage.get(), nullptr);
    expectParkingCamera(fin.ParkingCamera);
    expectPassengerPath<PassengerEndPositionFinalPosition>(e(), finalBay, false);

    // What follows needs pickups[0], so a level without a pick-up bay is finished once its final
    // bay has been checked.
    if (pickups.empty()) return;
    ParkingPositionScript& pick = *pickups[0];
    SceneObject& bay = pick.object();
    EXPECT_TRUE(bay.activeInHierarchy());
    EXPECT_FALSE(finalBay.isChildOf(bay)) << "the pick-up bay destroys itself with its children";
    EXPECT_EQ(pick.FinalPosition.get(), &finalBay);
    EXPECT_EQ(pick.Buses.size(), 5u) << "buses 1 to 5 all take part";
    // Order matters as well as membership: entry i has to be the same bus as child i of "Cars".
    for (size_t i = 0; i < pick.Buses.size(); ++i) EXPECT_EQ(pick.Buses[i].get(), &e().require("Cars").child(i));
    EXPECT_EQ(pick.MainCamera.get(), e().find("Main Camera"));
    EXPECT_NE(pick.parkingImage.get(), fin.parkingImage.get());
    EXPECT_FALSE(pick.parkingImage->object().activeSelf()) << "the bar shows once the bus is in the bay";
    EXPECT_EQ(pick.parkingImage->fillAmount(), 0);
    expectParkingCamera(pick.ParkingCamera);
    ASSERT_TRUE(pick.OpenGateButton);
    EXPECT_FALSE(pick.OpenGateButton->activeSelf());
    auto* button = pick.OpenGateButton->get<Button>();
    ASSERT_NE(button, nullptr);
    // Matches script type and operation in the same binding, wherever it stands in the button's
    // list.
    auto binds = [&](const char* type, const char* op) {
        return std::any_of(button->onClick.begin(), button->onClick.end(),
                           [&](const Binding& b) { return b.type == type && b.operation == op; });
    };
    EXPECT_TRUE(binds("ParkingPositionScript", "DoorOpenButtonClicked"));
    EXPECT_TRUE(binds("BusDoor", "OpenDoor")) << "the driven bus's door opens with it";
    expectPassengerPath<PassengerEndPosition>(e(), bay, true);
}

// The "checkpoints" object decides which kind of level this is. Without it the test only makes
// sure that no trial clock was left in the scene.
TEST_P(BusLevelRules, ATimeTrialsClocksAddUp) {
    SceneObject* chain = e().find("checkpoints");
    auto* trial = e().findOfType<TimeTrialScript>();
    if (!chain) {
        EXPECT_EQ(trial, nullptr) << "a passenger route has no trial clock";
        return;
    }
    ASSERT_NE(trial, nullptr);
    SceneObject* camera = e().find("Main Camera");
    ASSERT_EQ(trial->object().parent(), camera) << "the trial clock rides with the driving camera";
    auto* text = trial->object().get<TextMesh>();
    ASSERT_NE(text, nullptr);
    // Digits are about 0.6 of a line; at 720 lines the view spans 2 d tan(fov / 2) metres at distance d.
    const float d = trial->object().transform().localPosition().z;
    const float fov = camera->get<Camera>()->fieldOfView;
    // For example, a character size of 0.1 at 1 m with a 60 degree view gives 0.06 / 1.155 * 720,
    // about 37 px; at 2 m it would be about 19 px and fail.
    const float px = 0.6f * text->characterSize / (2 * d * std::tan(fov * 0.5f * kDeg2Rad)) * 720;
    EXPECT_GE(px, 24) << "digits at least 24 px tall at 720p";

    const size_t n = chain->childCount();
    ASSERT_GE(n, 9u) << "at least 8 checkpoints and the final bay";
    EXPECT_NE(chain->child(n - 1).get<FinalPositionScript>(), nullptr) << "the final bay is the chain's last child";
    // Stops one short of the end, because the last child is the final bay and has no checkpoint
    // script to find.
    for (size_t i = 0; i + 1 < n; ++i) {
        SceneObject& cp = chain->child(i);
        EXPECT_EQ(cp.activeSelf(), i == 0) << cp.name() << ": only the first shows";
        // The search has to include inactive objects, as all checkpoints but the first are
        // switched off.
        auto* script = cp.getInChildren<CheckPointScript>(true);
        ASSERT_NE(script, nullptr) << cp.name();
        EXPECT_NE(script->object().get<BoxCollider>(), nullptr) << cp.name();
        EXPECT_TRUE(script->object().get<BoxCollider>()->isTrigger()) << cp.name();
    }
    auto* g = e().findOfType<GameplayScript>();
    // Assumes every bonus is collected, n - 1 being the checkpoints without the final bay. A trial
    // of 60 s with 8 checkpoints worth 10 s each would need a LevelTime of at least 140 s.
    EXPECT_GE(g->LevelTime, trial->leveltime + CheckPointScript::kBonusSeconds * static_cast<float>(n - 1))
        << "the controller's clock, whose time left gives the stars, outlasts the trial's";
}

TEST_P(BusLevelRules, TrafficDrivesTheStreetsWithItsHullsOffAtFirst) {
    SceneObject* traffic = e().find("Traffic");
    ASSERT_NE(traffic, nullptr);
    EXPECT_GE(traffic->childCount(), 12u) << "at least twelve cars";
    EXPECT_EQ(e().findAllWithTag("trafficstop").size(), traffic->childCount());
    EXPECT_TRUE(allOfType<TrafficStop>(e()).empty())
        << "no stop-car button here: it leads to ExitCarClicked, which needs the traffic-stop levels' ExitCarScript";
    auto& hulls = e().requireOfType<EnableTrafficColliders>();
    EXPECT_EQ(hulls.trafficCars.size(), traffic->childCount()) << "the switch turns on every car's hull";
    for (size_t i = 0; i < traffic->childCount(); ++i) {
        SceneObject& car = traffic->child(i);
        SCOPED_TRACE(car.name());
        BoxCollider* hull = nullptr;
        // A car may carry trigger boxes besides its hull, so the solid one is picked out by its
        // flag.
        for (BoxCollider* b : car.getAll<BoxCollider>())
            if (!b->isTrigger()) hull = b;
        ASSERT_NE(hull, nullptr) << "a solid box";
        EXPECT_FALSE(hull->enabled()) << "disabled in the scene until EnableTrafficColliders";
        // With the list as long as the number of cars, finding each car's hull in it also rules
        // out duplicates and stray entries.
        EXPECT_TRUE(std::any_of(hulls.trafficCars.begin(), hulls.trafficCars.end(),
                                [&](const auto& r) { return r.get() == hull; }));
        auto* mover = car.get<PathMover>();
        ASSERT_NE(mover, nullptr);
        EXPECT_TRUE(mover->loop);
        EXPECT_GE(mover->points.size(), 8u) << "a loop through the streets";
        EXPECT_NE(car.getInChildren<wheelrotation>(true), nullptr) << "its wheels turn";
    }
    // Car and bus never meet through the zones' layer: zones halt traffic only.
    const PhysicsWorld& world = physicsWorld(e());
    EXPECT_FALSE(world.layersCollide(11, 14)) << "a bus's zone does not catch its own sitcar";
    // Keeps the check above from being met by a layer 11 that collides with nothing.
    EXPECT_TRUE(world.layersCollide(11, 12));
}

// Names the cases after the level, such as Level11. A number added to kBusLevels runs through all
// the tests here, and must be unique because test names may not repeat.
INSTANTIATE_TEST_SUITE_P(Levels, BusLevelRules, ::testing::ValuesIn(sktest::kBusLevels),
                         [](const auto& i) { return "Level" + std::to_string(i.param); });

}  // namespace
