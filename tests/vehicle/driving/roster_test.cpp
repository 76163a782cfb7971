// The roster of a bus level: the garage's choice becomes the driven bus,
// every other bus is parked, and the development keys cycle through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driving_fixture.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/save_store.h"
#include "vehicle/driving/register.h"
#include "vehicle/driving/vehicle_manager.h"
#include "vehicle/driving/vehicle_manager_script.h"
#include "vehicle/driving/vehicle_view_config.h"
#include "vehicle/dynamics/register.h"

using sk::Vec3;

namespace {

bool loggedLine(const std::string& line) {
    for (const std::string& l : sk::log().captured())
        if (l == line) return true;
    return false;
}

struct RosterOptions {
    int buses = 4;
    int selectedBus = -100;  // -100: nothing stored
    bool commonInput = false;
    bool override = true;
    bool viewConfigs = true;
};

// A level with `buses` buses under "Cars", each with its own driving input and
// (unless told otherwise) a view config, the chase camera, and the roster.
class RosterWorld : public sktest::TestWorld {
public:
    explicit RosterWorld(const RosterOptions& o = {}) {
        sk::registerEngineTypes();
        vehicle::registerDynamicsTypes();
        vehicle::registerDrivingTypes();
        sk::Engine& e = engine();
        if (o.selectedBus != -100) e.store().setInt("SelectedBus", o.selectedBus);
        sk::physicsWorld(e);
        vehicletest::buildRoad(e);
        camera = &drivingtest::addDrivingCamera(e, nullptr);

        sk::SceneObject& cars = e.createObject("Cars");
        cars.setTag("Cars");
        for (int i = 0; i < o.buses; ++i) {
            vehicletest::BusOptions bo;
            bo.name = "Bus" + std::to_string(i + 1);
            bo.position = Vec3(8.0f * static_cast<float>(i), 0.05f, 0);
            bo.yawDegrees = 10.0f * static_cast<float>(i);
            vehicletest::Bus bus = vehicletest::buildBus(e, bo);
            bus.root->setParent(&cars);
            auto& input = bus.root->add<VehicleStandardInput>();
            input.cameraminval = 6;
            input.cameramaxval = 20;
            if (o.viewConfigs) {
                auto& view = bus.root->add<VehicleViewConfig>();
                sk::SceneObject& look = e.createObject("LookAt", bus.root);
                look.transform().setLocalPosition(Vec3(0, 2, 0));
                sk::SceneObject& seat = e.createObject("DriverSeat", bus.root);
                seat.transform().setLocalPosition(Vec3(-0.6f, 2.2f, 4.5f));
                view.lookAtPoint = look.ref();
                view.driverView = seat.ref();
                view.viewDistance = 12 + static_cast<float>(i);
                view.viewHeight = 4;
                view.viewDamping = 2.5f;
                view.viewMinDistance = 6;
                view.viewMinHeight = 5;
            }
            bus.root->setActive(false);
            buses.push_back(bus);
        }

        // The level's roster object, built whole before its creation hooks run.
        sk::SceneObject& r = e.createDetached("VehicleManager");
        script = &r.add<VehicleManagerScript>();
        for (auto& b : buses) script->Cars.push_back(b.root->ref());
        manager = &r.add<VehicleManager>();
        manager->vehicles.resize(static_cast<size_t>(o.buses));
        manager->cameraController = camera;
        manager->overrideVehicleComponents = o.override;
        if (o.commonInput) common = &r.add<VehicleStandardInput>();
        e.attach(r);
    }

    VehicleController& controller(int i) { return *buses[static_cast<size_t>(i)].controller; }
    VehicleStandardInput& ownInput(int i) { return *buses[static_cast<size_t>(i)].root->get<VehicleStandardInput>(); }
    void tap(int key) {
        engine().input().pressKey(key);
        engine().runFrames(1);
        engine().input().releaseKey(key);
        engine().runFrames(1);
    }
    // The roster's whole picture: the active index and, for every bus, whether
    // it is driven (its input on, or the common input aimed at it) or parked
    // (throttle 0, brake 1, input off).
    void expectActive(int active) {
        EXPECT_EQ(manager->currentVehicleIndex(), active);
        for (int i = 0; i < static_cast<int>(buses.size()); ++i) {
            VehicleController& c = controller(i);
            const bool driven = common ? common->target.get() == &c : ownInput(i).enabled();
            EXPECT_EQ(driven, i == active) << "bus " << i + 1;
            if (i != active) {
                EXPECT_EQ(c.throttleInput, 0) << "bus " << i + 1;
                EXPECT_EQ(c.brakeInput, 1) << "bus " << i + 1;
            }
        }
        if (active >= 0) {
            sk::SceneObject* bus = buses[static_cast<size_t>(active)].root;
            const auto* view = bus->get<VehicleViewConfig>();
            EXPECT_EQ(camera->target.get(), view ? view->lookAtPoint.get() : bus);
        }
    }

    VehicleCameraController* camera = nullptr;
    std::vector<vehicletest::Bus> buses;
    VehicleManagerScript* script = nullptr;
    VehicleManager* manager = nullptr;
    VehicleStandardInput* common = nullptr;
};

TEST(Roster, TheGaragesChoiceDrivesAndTheOthersAreParked) {
    RosterWorld w({.selectedBus = 3});
    EXPECT_TRUE(loggedLine("3")) << "the stored choice, as read";
    EXPECT_EQ(VehicleManagerScript::car_no, 2);
    EXPECT_EQ(VehicleManagerScript::SelectedCar.get(), w.buses[2].root);
    EXPECT_TRUE(w.buses[2].root->activeSelf()) << "activated on creation";
    w.engine().runFrames(1);

    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.buses[static_cast<size_t>(i)].root->activeSelf(), i == 2);
    w.expectActive(2);
    EXPECT_EQ(w.manager->defaultVehicle, 2);
    // The chosen bus's views, and the chase restarted from its pose.
    VehicleCameraController& cam = *w.camera;
    EXPECT_EQ(cam.targetFixedPosition.get(), w.buses[2].root->findChild("DriverSeat"));
    EXPECT_EQ(cam.targetfrontPOS.get(), nullptr);
    // (The driving input then eases the chase distance out towards its maximum.)
    EXPECT_NEAR(cam.smoothFollowSettings.distance, 14, 0.05f);
    EXPECT_FLOAT_EQ(cam.orbitSettings.distance, 14);
    EXPECT_FLOAT_EQ(cam.smoothFollowSettings.height, 4);
    EXPECT_FLOAT_EQ(cam.smoothFollowSettings.rotationDamping, 2.5f);
    EXPECT_FLOAT_EQ(cam.orbitSettings.minDistance, 6);
    EXPECT_FLOAT_EQ(cam.orbitSettings.minVerticalAngle, 5);
    EXPECT_NEAR(cam.smoothTargetAngle(), 20, 1e-3);

    // The chosen bus drives off; the parked ones never had a physics step.
    w.ownInput(2).SetRaceInput(1);
    w.engine().runFrames(120, 0.02f);
    EXPECT_GT(w.controller(2).speed(), 1);
}

TEST(Roster, WithoutAUsableChoiceTheFirstBusDrives) {
    struct Case {
        int stored;  // -100: nothing stored
        const char* logged;
    };
    for (const Case c : {Case{-100, "0"}, Case{0, "0"}, Case{7, "7"}, Case{-2, "-2"}}) {
        RosterWorld w({.buses = 3, .selectedBus = c.stored});
        w.engine().runFrames(1);
        EXPECT_TRUE(loggedLine(c.logged)) << c.stored;
        EXPECT_EQ(VehicleManagerScript::car_no, 0) << c.stored;
        EXPECT_TRUE(w.buses[0].root->activeSelf()) << c.stored;
        EXPECT_FALSE(w.buses[1].root->activeSelf()) << c.stored;
        w.expectActive(0);
    }
}

TEST(Roster, KeysCycleThroughTheBusesBothWays) {
    RosterWorld w({.buses = 3, .selectedBus = 1});
    w.engine().runFrames(1);
    w.expectActive(0);
    w.tap(sk::key::kPageDown);
    w.expectActive(1);
    w.tap(sk::key::kTab);
    w.expectActive(2);
    w.tap(sk::key::kPageDown);
    w.expectActive(0);  // after the last comes the first
    w.tap(sk::key::kPageUp);
    w.expectActive(2);  // before the first comes the last
    w.tap(sk::key::kPageUp);
    w.expectActive(1);

    // Level scenes set the keys to no key, so that a keyboard cannot reach
    // buses not yet bought.
    w.manager->previousVehicleKey = 0;
    w.manager->nextVehicleKey = 0;
    w.manager->alternateNextVehicleKey = 0;
    w.tap(sk::key::kPageDown);
    w.tap(sk::key::kTab);
    w.expectActive(1);
}

TEST(Roster, SelectingNoBusParksTheActiveOne) {
    RosterWorld w({.buses = 3, .selectedBus = 2});
    w.engine().runFrames(1);
    w.manager->SelectVehicle(3);  // past the roster: nothing happens
    w.expectActive(1);
    w.manager->SelectVehicle(-1);
    w.expectActive(-1);
    EXPECT_EQ(w.manager->currentVehicle(), nullptr);
    w.manager->SelectNextVehicle();
    w.expectActive(0);
}

TEST(Roster, ACommonInputDrivesWhicheverBusIsActive) {
    RosterWorld w({.buses = 3, .selectedBus = 2, .commonInput = true});
    w.engine().runFrames(1);
    w.expectActive(1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.ownInput(i).enabled()) << i;
    EXPECT_TRUE(w.common->enabled());
    w.tap(sk::key::kPageDown);
    w.expectActive(2);

    // The common input drives the active bus through its pedals.
    w.common->SetRaceInput(1);
    w.engine().runFrames(5, 0.02f);
    EXPECT_FLOAT_EQ(w.controller(1).throttleInput, 0) << "the bus left behind stays parked";
    w.manager->SelectVehicle(-1);
    EXPECT_EQ(w.common->target.get(), nullptr);
    w.engine().input().pressKey(sk::key::kReturn);
    w.engine().runFrames(1);
    EXPECT_FALSE(w.common->resetPending()) << "without a bus the reset key does nothing";
}

TEST(Roster, WithoutOverrideTheBusesKeepTheirOwnInput) {
    RosterWorld w({.buses = 2, .selectedBus = 2, .commonInput = true, .override = false});
    w.engine().runFrames(1);
    EXPECT_FALSE(w.common->enabled());
    EXPECT_TRUE(w.ownInput(1).enabled());
    EXPECT_FALSE(w.ownInput(0).enabled());
}

TEST(Roster, ABusWithoutViewsKeepsTheCamerasSettings) {
    RosterWorld w({.buses = 2, .selectedBus = 2, .viewConfigs = false});
    w.engine().runFrames(1);
    EXPECT_EQ(w.camera->target.get(), w.buses[1].root);
    EXPECT_NEAR(w.camera->smoothFollowSettings.distance, 10, 0.05f);
    EXPECT_FLOAT_EQ(w.camera->smoothFollowSettings.height, 5);
    EXPECT_FLOAT_EQ(w.camera->orbitSettings.minDistance, 5);
    EXPECT_EQ(w.camera->targetFixedPosition.get(), nullptr);
}

}  // namespace
