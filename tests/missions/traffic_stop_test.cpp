// Traffic that gives way and the traffic stop, in a fixture with three
// traffic cars: "Car1" beside the bus's lane, which the bus can pull over,
// and "Lead" and "Follow" in a lane of their own, each with a stop zone at
// its rear.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/motion/path_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"
#include "engine/ui/widgets.h"
#include "foot_world.h"
#include "missions/exit_car.h"
#include "missions/traffic_stop.h"
#include "vehicle/driving/wheel_rotation.h"

namespace {

using foottest::FootWorld;
using sk::Vec3;

struct Traffic : ::testing::Test {
    FootWorld w{"traffic_stop.json", 1};
    void SetUp() override { ASSERT_TRUE(w.loaded) << w.world.logText(); }
    sk::PathMover& mover(const char* car) { return w.get<sk::PathMover>(car); }
    bool spinning(const char* car) { return w.get<wheelrotation>(car).enabled(); }
    float z(const char* car) { return w.at(car).transform().position().z; }
    // The bus pulled up beside Car1, its "sitcar" collider inside the car's volume.
    void busBesideCar1() { w.placeBus(1, Vec3(0, 0, z("Car1") - 9)); }
    void busAway() { w.placeBus(1, Vec3(0, 0, -60)); }
};

TEST_F(Traffic, ACarWaitsInTheZoneOfAHeldCarAndDrivesOnWhenTheZoneMovesAway) {
    // Running alone, with its own zone overlapping its own volume, neither
    // car of the lane ever halts itself.
    w.seconds(2);
    EXPECT_FALSE(mover("Lead").isPaused());
    EXPECT_FALSE(mover("Follow").isPaused());
    EXPECT_FALSE(w.world.logged("cars stop"));

    // Lead held (by the bus, say): Follow, at 8 m/s, closes on it and waits
    // in its zone; every zone entry stops the wheels of every car with a
    // TrafficStop, Car1's too, far off in its own lane.
    mover("Lead").Pause();
    const float leadZ = z("Lead");
    w.seconds(8);
    EXPECT_TRUE(mover("Follow").isPaused());
    EXPECT_FALSE(spinning("Car1"));
    const float waitedAt = z("Follow");
    w.seconds(2);
    EXPECT_FLOAT_EQ(z("Follow"), waitedAt);
    EXPECT_FLOAT_EQ(z("Lead"), leadZ);
    EXPECT_LT(z("Follow"), z("Lead") - 4) << "never into the car ahead";

    // Released, Lead drives off with its zone, and Follow goes on behind it.
    mover("Lead").Resume();
    w.seconds(0.1f);
    EXPECT_TRUE(spinning("Car1")) << "a car leaving a zone spins every car's wheels again";
    w.seconds(2);
    EXPECT_GT(z("Follow"), waitedAt + 6);
    EXPECT_LT(z("Follow"), z("Lead") - 4);
    EXPECT_TRUE(w.world.logged("cars stop"));
    EXPECT_TRUE(w.world.logged("traffic stop"));
    // Released, the follower catches up again and gives way again: the lane
    // never jams for good.
    const float followZ = z("Follow");
    w.seconds(10);
    EXPECT_GT(z("Follow"), followZ + 20);
    EXPECT_LT(z("Follow"), z("Lead") - 4);
}

TEST_F(Traffic, SolidCollidersComeOnAfterTheFirstSecond) {
    // The fixture's first frames ran already; the level started on its first.
    for (const char* car : {"Car1", "Lead", "Follow"}) {
        auto solids = w.at(car).getAll<sk::BoxCollider>();
        ASSERT_FALSE(solids.empty());
        EXPECT_FALSE(solids[0]->enabled()) << car;
    }
    w.seconds(1);
    for (const char* car : {"Car1", "Lead", "Follow"}) EXPECT_TRUE(w.at(car).getAll<sk::BoxCollider>()[0]->enabled()) << car;
}

TEST_F(Traffic, TheStopCarButtonShowsOnlyWhileTheBusIsNearACar) {
    sk::Image& image = w.get<sk::Image>("Canvas/StopCar");
    struct Step {
        const char* what;
        bool near;
        bool button;
        bool carPaused;
    };
    const Step steps[] = {{"far", false, false, false}, {"beside the car", true, true, true},
                          {"driven on", false, false, false}, {"back", true, true, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.near) busBesideCar1(); else busAway();
        w.frames(3);
        EXPECT_EQ(w.shown("Canvas/StopCar"), s.button);
        EXPECT_EQ(mover("Car1").isPaused(), s.carPaused);
        EXPECT_EQ(spinning("Car1"), !s.carPaused);
        EXPECT_TRUE(image.enabled());
    }
    EXPECT_EQ(w.world.loggedCount("traffice is stop by car"), 2u);
    EXPECT_EQ(TrafficStop::TrafficCar.get(), &w.at("Car1"));

    // Pressed: the route guide and the fine position come on, the car stays,
    // and the policeman is on foot beside the bus.
    w.press("Canvas/StopCar");
    EXPECT_TRUE(w.world.logged("Working"));
    EXPECT_TRUE(w.shown("Car1/parking pathParent/Guide/FinePosition"));
    EXPECT_FALSE(w.shown("Canvas/StopCar"));
    EXPECT_FALSE(image.enabled());
    EXPECT_TRUE(mover("Car1").isPaused());
    EXPECT_TRUE(w.shown("Policeman"));
    EXPECT_TRUE(w.world.logged("Exit Car button Clicked"));

    // The bus leaving before the fine lets the car drive on and gives the
    // button its image back.
    busAway();
    w.frames(3);
    EXPECT_FALSE(w.shown("Car1/parking pathParent/Guide"));
    EXPECT_FALSE(mover("Car1").isPaused());
    EXPECT_TRUE(image.enabled());
    EXPECT_EQ(w.world.loggedCount("MissingReference"), 0u) << w.world.logText();
}

// After the stop the policeman walks with the joystick to the fine position.
struct Fine : Traffic {
    void SetUp() override {
        Traffic::SetUp();
        busBesideCar1();
        w.frames(3);
        w.press("Canvas/StopCar");
        ASSERT_TRUE(w.walk({0, 1}, 6, [&] { return w.shown("Canvas/FineDialog"); })) << w.world.logText();
    }
};

TEST_F(Fine, ReachingTheFinePositionStopsTheWalkAndShowsTheDialogOnce) {
    EXPECT_TRUE(w.world.logged("joystick false"));
    EXPECT_FALSE(w.shown("Canvas/JoyStick"));
    EXPECT_FLOAT_EQ(w.e.store().getFloat("JoyStickValX", 1), 0);
    EXPECT_FLOAT_EQ(w.e.store().getFloat("JoyStickValY", 1), 0);
    const Vec3 stood = w.at("Policeman").transform().position();
    w.seconds(1);
    EXPECT_LT(glm::length(w.at("Policeman").transform().position() - stood), 0.01f) << "no more input";

    // Walking in again while the dialog is up does nothing more.
    w.at("Policeman").transform().setPosition(stood - Vec3(0, 0, 4));
    w.frames(3);
    w.at("Policeman").transform().setPosition(stood);
    w.frames(3);
    EXPECT_EQ(w.world.loggedCount("joystick false"), 1u);
}

TEST_F(Fine, TheClosingRunsWithAndWithoutTheDance) {
    struct Case {
        const char* answer;
        float danceAt;      // seconds after the answer; 0: no dance
        float completeAt;   // seconds after the answer
    };
    for (const Case c : {Case{"Canvas/DanceDialog/Yes", 1, 18}, Case{"Canvas/DanceDialog/No", 0, 2}}) {
        SCOPED_TRACE(c.answer);
        FootWorld f{"traffic_stop.json", 1};
        f.placeBus(1, Vec3(0, 0, f.at("Car1").transform().position().z - 9));
        f.frames(3);
        f.press("Canvas/StopCar");
        ASSERT_TRUE(f.walk({0, 1}, 6, [&] { return f.shown("Canvas/FineDialog"); }));

        f.press("Canvas/FineDialog/Ok");
        EXPECT_FALSE(f.shown("Canvas/FineDialog"));
        EXPECT_FALSE(f.shown("Car1/parking pathParent/Guide"));
        EXPECT_TRUE(f.shown("Car1/Driver"));
        EXPECT_TRUE(f.get<sk::Animator>("Car1/Driver").enabled());
        EXPECT_FALSE(f.get<sk::AudioSource>("Music/GP").enabled()) << "the level's music stops";
        EXPECT_TRUE(f.get<sk::PathMover>("Car1").isPaused()) << "the fined car stays";
        f.seconds(0.95f);
        EXPECT_FALSE(f.shown("Canvas/DanceDialog"));
        f.seconds(0.1f);
        ASSERT_TRUE(f.shown("Canvas/DanceDialog"));

        f.press(c.answer);
        EXPECT_FALSE(f.shown("Canvas/DanceDialog"));
        sk::SceneObject& harry = f.at("Policeman/Harry");
        const Vec3 standing = f.at("Policeman").transform().position();
        if (c.danceAt > 0) {
            f.seconds(c.danceAt - 0.05f);
            EXPECT_FALSE(f.shown("FakePoliceMan"));
            f.seconds(0.1f);
            EXPECT_TRUE(f.shown("FakePoliceMan"));
            EXPECT_FALSE(f.shown("Policeman"));
            EXPECT_TRUE(f.get<sk::AudioSource>("Music/Dance").enabled());
            EXPECT_EQ(harry.parent(), nullptr) << "Harry, the on-foot camera, stays in the scene";
            EXPECT_TRUE(harry.activeInHierarchy());
            EXPECT_LT(glm::length(f.at("FakePoliceMan").transform().position() - standing), 0.01f);
            f.seconds(c.completeAt - c.danceAt - 0.1f);
        } else {
            f.seconds(c.completeAt - 0.05f);
            EXPECT_FALSE(f.shown("FakePoliceMan"));
            EXPECT_TRUE(f.shown("Policeman"));
            EXPECT_FALSE(f.get<sk::AudioSource>("Music/Dance").enabled());
        }
        EXPECT_FALSE(f.level.completeDialog->activeSelf());
        f.seconds(0.1f);
        EXPECT_TRUE(f.level.completeDialog->activeSelf());
        EXPECT_EQ(f.world.loggedCount("MissingReference"), 0u) << f.world.logText();
    }
}

}  // namespace
