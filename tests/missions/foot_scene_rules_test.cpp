// What the on-foot levels' scenes must hold for the scripts to work, checked
// on the real level files as they load.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_file.h"
#include "engine/visual/camera.h"
#include "game_types.h"
#include "missions/exit_car.h"
#include "missions/fine_position.h"
#include "missions/hotel_valet.h"
#include "missions/traffic_stop.h"
#include "test_world.h"

namespace {

// The parameter is the level number, which picks the scene file. The tests run no frame after
// loading, so they see the objects as the file sets them up, before any script has had a frame to
// change them.
class LevelScene : public ::testing::TestWithParam<int> {
protected:
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    void SetUp() override {
        skapp::registerGameTypes();
        const std::string file = e.config().contentDir + "/scenes/level" + std::to_string(GetParam()) + ".json";
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can take a loaded
        // scene for granted.
        ASSERT_TRUE(sk::loadSceneFile(e, file, e.config().contentDir)) << world.logText();
    }
    // Splits the levels under test: 19 and 20 are hotel levels, 17 and 18 are traffic-stop levels.
    bool hotel() const { return GetParam() >= 19; }
};

TEST_P(LevelScene, BusesStepOutAndBoardAgainWithEveryBus) {
    ExitCarScript& exit = e.requireOfType<ExitCarScript>();
    // Entry n of both arrays is checked against child n of "Cars", so the order of the buses in
    // the scene file has to match the numbers in the field names: `playerPos3` and `carKinematic3`
    // go with the third child.
    const sk::ObjectRef* marks[] = {&exit.playerPos1, &exit.playerPos2, &exit.playerPos3, &exit.playerPos4, &exit.playerPos5};
    const sk::Ref<sk::RigidBody>* bodies[] = {&exit.carKinematic1, &exit.carKinematic2, &exit.carKinematic3,
                                              &exit.carKinematic4, &exit.carKinematic5};
    sk::SceneObject& cars = e.require("Cars");
    ASSERT_EQ(cars.childCount(), 5u);
    for (int n = 0; n < 5; ++n) {
        sk::SceneObject& bus = cars.child(n);
        SCOPED_TRACE(bus.name());
        ASSERT_NE(marks[n]->get(), nullptr);
        EXPECT_EQ(marks[n]->get()->parent(), &bus) << "the marker is an object under its bus";
        ASSERT_NE(bodies[n]->get(), nullptr);
        EXPECT_EQ(&bodies[n]->get()->object(), &bus);
        sk::SceneObject* sit = bus.findChild("SitCar");
        ASSERT_NE(sit, nullptr);
        EXPECT_EQ(sit->tag(), "sitcar");
        // The boarding trigger meets the bus's "sitcar" collider and never the ground.
        sk::PhysicsWorld& pw = sk::physicsWorld(e);
        EXPECT_TRUE(pw.layersCollide(10, sit->layer()));
        EXPECT_FALSE(pw.layersCollide(10, 0));
    }
    // Every walker: a boarding trigger on the boarding layer that names it, and its own camera.
    int walkers = 0;
    // An ASSERT inside this lambda returns from the lambda only, so after a failure the remaining
    // objects are still visited. `walkers` is raised before the checks, which keeps the total
    // right even when one of them fails.
    e.forEachObject([&](sk::SceneObject& o) {
        auto* board = o.get<PlayerSitInCar>();
        if (!board) return;
        ++walkers;
        sk::SceneObject* walker = board->player.get();
        ASSERT_NE(walker, nullptr) << o.name();
        EXPECT_EQ(o.parent(), walker) << "the trigger moves with its walker";
        EXPECT_EQ(o.layer(), 10);
        EXPECT_NE(walker->getInChildren<sk::Camera>(true), nullptr) << walker->name() << " has its own camera";
        EXPECT_FALSE(walker->activeSelf()) << "on foot only after stepping out";
    });
    // The hotel levels have two walkers, the driver and the valet; the others have one.
    EXPECT_EQ(walkers, hotel() ? 2 : 1);
}

TEST_P(LevelScene, TrafficCarsAreReadyForTheirScripts) {
    auto cars = e.findAllWithTag("trafficstop");
    EXPECT_GE(cars.size(), 12u);
    EnableTrafficColliders& hulls = e.requireOfType<EnableTrafficColliders>();
    // Compares counts only: a hull listed twice could hide a car that is left out.
    EXPECT_EQ(hulls.trafficCars.size(), cars.size());
    for (const auto& hull : hulls.trafficCars) {
        ASSERT_NE(hull.get(), nullptr);
        EXPECT_FALSE(hull->enabled()) << hull->object().name() << ": the hull waits a second";
        EXPECT_FALSE(hull->isTrigger());
    }
    for (sk::SceneObject* car : cars) {
        SCOPED_TRACE(car->name());
        TrafficStop* stop = car->get<TrafficStop>();
        EXPECT_EQ(stop != nullptr, !hotel()) << "the traffic stop's button belongs to the traffic-stop levels";
        // In a hotel level the car has passed once it is shown to have no TrafficStop; the checks
        // below apply to the other levels.
        if (!stop) continue;
        EXPECT_EQ(stop->car.get(), car) << "every TrafficStop has car set";
        ASSERT_NE(stop->stopcarButton.get(), nullptr);
        sk::SceneObject* parent = car->findChild("parking pathParent");
        ASSERT_NE(parent, nullptr);
        // The route guide is taken by position, as the first child, so putting another object
        // ahead of it in the scene file would break the checks that follow.
        sk::SceneObject& guide = parent->child(0);
        EXPECT_EQ(stop->parkingpath.get(), &guide);
        EXPECT_FALSE(guide.activeSelf()) << "the route guide waits for the stop";
        ChallanPositionScript* fine = guide.getInChildren<ChallanPositionScript>(true);
        ASSERT_NE(fine, nullptr) << "the fine position sits under the route guide";
        // The traffic stop and the fine position must refer to the same guide object, not to two
        // that look alike.
        EXPECT_EQ(fine->parkingpath.get(), &guide);
        EXPECT_NE(fine->challandialouge.get(), nullptr);
        ASSERT_NE(fine->passengercharacter.get(), nullptr);
        EXPECT_FALSE(fine->passengercharacter->activeSelf());
    }
}

TEST_P(LevelScene, TheHotelKeepsTheWalkersOutOfItsBay) {
    // The other levels must have no bay at all, and the rest of the test needs one, so they end
    // here.
    if (!hotel()) {
        EXPECT_EQ(e.findOfType<HotelParkingScript>(), nullptr);
        return;
    }
    HotelParkingScript& bay = e.requireOfType<HotelParkingScript>();
    ParkingboyScript& valet = e.requireOfType<ParkingboyScript>();
    ExitCarScript& exit = e.requireOfType<ExitCarScript>();
    EXPECT_EQ(exit.player->tag(), "parkingboy") << "the driver meets the valet";
    EXPECT_EQ(valet.myplayer.get(), exit.player.get());
    EXPECT_FALSE(valet.object().require<sk::BoxCollider>().enabled()) << "the meeting waits for the objective";
    // The bay reacts to any collider leaving: the door markers stand outside it
    // whichever bus stands in it, and so does the valet.
    const float half = bay.object().require<sk::BoxCollider>().size().x / 2;
    // A marker's x in its bus's own space is measured against half the bay's width, as if the bus
    // stood centred and straight in the bay. With a half width of 2, x must be above 2.3. The sign
    // counts: a marker at -3 would fail.
    for (const sk::ObjectRef* m : {&exit.playerPos1, &exit.playerPos2, &exit.playerPos3, &exit.playerPos4, &exit.playerPos5})
        EXPECT_GT((*m)->transform().localPosition().x - 0.3f, half) << (*m)->parent()->name();
    // The valet is not under a bus, so his world position is first brought into the bay's own
    // space. There x is the sideways distance from the bay's origin, and the absolute value
    // accepts either side.
    const sk::Vec3 v = bay.object().transform().inverseTransformPoint(valet.parkingboyoriginal->transform().position());
    EXPECT_GT(std::fabs(v.x), half + 0.3f);
    // The bay and the final spot do not meet the traffic, which would empty them.
    sk::PhysicsWorld& pw = sk::physicsWorld(e);
    EXPECT_FALSE(pw.layersCollide(bay.object().layer(), 12));
    EXPECT_FALSE(pw.layersCollide(e.requireOfType<Hotelfinallparking>().object().layer(), 12));
    EXPECT_NE(e.requireOfType<Hotelfinallparking>().object().findChild("parking path"), nullptr);
}

// Runs each test above once for each of the four levels, and the name generator ends the test
// names in "Level17" and so on.
INSTANTIATE_TEST_SUITE_P(Levels, LevelScene, ::testing::Values(17, 18, 19, 20),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
