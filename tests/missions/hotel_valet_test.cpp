// The hotel valet mission in a fixture: the bay at the entrance, the valet's
// stand, the hand-over and the final parking spot.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/widgets.h"
#include "foot_world.h"
#include "missions/exit_car.h"

namespace {

using foottest::FootWorld;
using sk::Vec3;

bool frozen(FootWorld& w, int bus) {
    return w.get<sk::RigidBody>(("Cars/Bus" + std::to_string(bus)).c_str()).isKinematic();
}

// The bus stands in the hotel bay until the bar is full.
void parkInTheBay(FootWorld& w, int bus) { w.placeBus(bus, Vec3(0, 0, 37)); }

TEST(HotelBay, TheBarFillsInOneSecondAndLeavingEmptiesIt) {
    FootWorld w{"hotel_valet.json", 1};
    ASSERT_TRUE(w.loaded) << w.world.logText();
    sk::Image& bar = w.get<sk::Image>("Canvas/HotelBar");
    parkInTheBay(w, 1);
    w.seconds(0.5f);
    EXPECT_TRUE(bar.enabled());
    EXPECT_NEAR(bar.fillAmount(), 0.5f, 0.05f);
    // Out before it is full: empty again, the way to the hotel shown again.
    w.placeBus(1, Vec3(0, 0, 0));
    w.frames(2);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0);
    EXPECT_FALSE(bar.enabled());
    EXPECT_TRUE(w.shown("Guides/ToHotel"));
    EXPECT_FALSE(w.shown("Guides/ToValet"));
    EXPECT_FALSE(frozen(w, 1));
}

TEST(HotelBay, OnlyTheSelectedBusIsFrozen) {
    for (int bus : {1, 2, 5}) {
        SCOPED_TRACE(bus);
        FootWorld w{"hotel_valet.json", bus};
        ASSERT_TRUE(w.loaded);
        parkInTheBay(w, bus);
        for (int i = 0; i < 90 && !frozen(w, bus); ++i) w.frames();
        ASSERT_TRUE(frozen(w, bus));
        for (int other = 1; other <= 5; ++other) EXPECT_EQ(frozen(w, other), other == bus) << other;
        EXPECT_FLOAT_EQ(w.get<sk::Image>("Canvas/HotelBar").fillAmount(), 1) << "parked on the frame the bar filled";
        EXPECT_TRUE(w.shown("Canvas/HotelObjective"));
        EXPECT_TRUE(w.shown("Canvas/Exit"));
        EXPECT_FALSE(w.level.button->activeSelf());
    }
}

TEST(HotelValet, TheKeysChangeHandsAndTheValetParksTheBus) {
    FootWorld w{"hotel_valet.json", 1};
    ASSERT_TRUE(w.loaded) << w.world.logText();
    parkInTheBay(w, 1);
    w.seconds(1.1f);
    ASSERT_TRUE(w.shown("Canvas/HotelObjective"));
    // The meeting volume waits for the objective's OK.
    EXPECT_FALSE(w.get<sk::BoxCollider>("ValetStand").enabled());
    w.press("Canvas/HotelObjective/Ok");
    EXPECT_TRUE(w.get<sk::BoxCollider>("ValetStand").enabled());
    EXPECT_TRUE(w.shown("ValetStand/Arrow"));

    // Out of the bus (outside the bay's volume) and over to the valet.
    w.press("Canvas/Exit");
    EXPECT_TRUE(w.shown("Driver"));
    ASSERT_TRUE(w.walk({1, 0}, 6, [&] { return w.shown("Canvas/ValetDialog"); }));
    EXPECT_TRUE(w.world.logged("parking boy is here"));
    EXPECT_TRUE(w.shown("Guides/ToValet")) << "the bay kept its state while the driver walked off";

    // The hand-over, timed from the valet dialog's OK.
    EXPECT_TRUE(w.shown("Canvas/JoyStick")) << "the driver walked up with it";
    w.press("Canvas/ValetDialog/Ok");
    EXPECT_TRUE(w.shown("HandOver/Camera"));
    EXPECT_FALSE(w.shown("Main Camera"));
    EXPECT_FALSE(w.shown("Driver"));
    EXPECT_FALSE(w.get<sk::BoxCollider>("ValetStand").enabled()) << "no second meeting";
    EXPECT_FALSE(w.get<sk::BoxCollider>("HotelBay").enabled());
    struct Mark {
        float at;  // seconds after the OK
        bool driverKey, valetKey, handOverCamera, valet;
    };
    float t = 0;
    for (const Mark m : {Mark{0.1f, true, false, true, false}, Mark{1.15f, true, false, true, false},
                         Mark{1.25f, false, true, true, false}, Mark{2.95f, false, true, true, false},
                         Mark{3.05f, false, false, false, true}}) {
        SCOPED_TRACE(m.at);
        w.seconds(m.at - t);
        t = m.at;
        EXPECT_EQ(w.shown("HandOver/DriverKey"), m.driverKey);
        EXPECT_EQ(w.shown("HandOver/ValetKey"), m.valetKey);
        EXPECT_EQ(w.shown("HandOver/Camera"), m.handOverCamera);
        EXPECT_EQ(w.shown("Main Camera"), !m.handOverCamera);
        EXPECT_EQ(w.shown("Valet"), m.valet);
        EXPECT_EQ(w.shown("Canvas/JoyStick"), m.valet) << "off the screen for the shot, back for the valet";
    }
    EXPECT_TRUE(w.shown("Guides/ToFinal"));
    EXPECT_EQ(w.e.findOfType<ExitCarScript>()->player.get(), &w.at("Valet"));

    // The valet walks to the bus and gets in, which releases it.
    ASSERT_TRUE(w.walk({-1, 0}, 6, [&] { return w.shown("Canvas/EnterValet"); }));
    w.press("Canvas/EnterValet");
    EXPECT_FALSE(w.shown("Valet"));
    EXPECT_FALSE(frozen(w, 1));
    w.frames();

    // Driven to the final spot, it parks there and completes the level.
    w.placeBus(1, Vec3(0, 0, 117));
    for (int i = 0; i < 90 && !frozen(w, 1); ++i) w.frames();
    EXPECT_TRUE(frozen(w, 1));
    w.seconds(6.1f);
    EXPECT_TRUE(w.level.completeDialog->activeSelf());
    EXPECT_EQ(w.world.loggedCount("MissingReference"), 0u) << w.world.logText();
}

TEST(HotelValet, TheFinalSpotCompletesTheLevelSixSecondsAfterItsBarFills) {
    FootWorld w{"hotel_valet.json", 1};
    ASSERT_TRUE(w.loaded) << w.world.logText();
    // Full after a second; then the bus stands and its marker turns half a
    // degree a frame; the level completes 6 s later, once.
    w.placeBus(1, Vec3(0, 0, 117));
    sk::Transform& turn = w.at("FinalSpot/Turn1").transform();
    for (int i = 0; i < 90 && !frozen(w, 1); ++i) w.frames();
    ASSERT_TRUE(frozen(w, 1)) << w.get<sk::Image>("Canvas/FinalBar").fillAmount() << w.world.logText();
    EXPECT_FALSE(w.shown("FinalSpot/parking path"));
    const float yaw = turn.localEulerAngles().y;
    w.frames(10);
    EXPECT_NEAR(turn.localEulerAngles().y - yaw, 5, 0.01);
    EXPECT_EQ(w.at("FinalSpot/Turn2").transform().localEulerAngles().y, 0);
    w.seconds(5.7f);
    EXPECT_FALSE(w.level.completeDialog->activeSelf());
    w.seconds(0.3f);
    EXPECT_TRUE(w.level.completeDialog->activeSelf());
    EXPECT_EQ(w.world.loggedCount("MissingReference"), 0u) << w.world.logText();
}

TEST(HotelValet, SteppingOutAfterTheHandOverPutsTheValetBesideTheBus) {
    FootWorld w{"hotel_valet.json", 3};
    ASSERT_TRUE(w.loaded);
    w.e.findOfType<ExitCarScript>()->player = w.at("Valet").ref();
    w.press("Canvas/Exit");
    EXPECT_TRUE(w.shown("Valet"));
    EXPECT_FALSE(w.shown("Driver"));
    EXPECT_LT(glm::length(w.at("Valet").transform().position() - w.at("Cars/Bus3/Door").transform().position()), 0.01f);
}

}  // namespace

// A frozen bus released and moved in the same frame, before a physics step,
// still brings its "sitcar" collider into the final spot.
TEST(HotelValet, ABusReleasedAndMovedInOneFrameStillEntersTheFinalSpot) {
    FootWorld w{"hotel_valet.json", 1};
    ASSERT_TRUE(w.loaded);
    w.press("Canvas/Exit");
    w.e.findOfType<ExitCarScript>()->CarKinematicFalse();
    w.placeBus(1, Vec3(0, 0, 117));
    w.frames(30);
    EXPECT_GT(w.get<sk::Image>("Canvas/FinalBar").fillAmount(), 0);
}
