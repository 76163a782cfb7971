// The pick-up and final bays driven as a player would: a bus rolls in, the bar
// fills, the buses are parked and frozen, the door button sends the passenger
// in, and the final stop completes the level.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/motion/path_mover.h"
#include "stop_fixture.h"

namespace {

using missionstest::kFinalAt;
using missionstest::kStopAt;
using missionstest::StopWorld;

bool busInBay(const sk::SceneObject& bus, const sk::Vec3& bay) {
    const sk::Vec3 p = bus.transform().position();
    return std::fabs(p.x - bay.x) < 1e-3f && std::fabs(p.z - bay.z) < 1e-3f;
}

// However fast the bus goes, the bay parks it once it has been inside for one
// second of frame time; faster, it is out again first and the bar is empty.
struct Pass {
    float speed;      // m/s, never braking
    bool completes;   // (bay 16 m + bus 10 m) / speed > 1 s
};
class DrivingThrough : public ::testing::TestWithParam<Pass> {};

TEST_P(DrivingThrough, TheBayParksTheBusAfterOneSecondInsideWhateverItsSpeed) {
    StopWorld w;
    w.begin();
    w.approach(kStopAt, 2, GetParam().speed);
    const bool entered = w.runUntil([&] { return w.s.pickup->isInParkingPosition; }, 3);
    ASSERT_TRUE(entered);
    EXPECT_TRUE(w.s.pickupBar->object().activeSelf()) << "entering shows the bar";
    w.runUntil([&] { return w.s.pickup->isReadyTostartParking || !w.s.pickup->isInParkingPosition; }, 3);
    if (GetParam().completes) {
        EXPECT_TRUE(w.s.pickup->isReadyTostartParking);
        EXPECT_TRUE(busInBay(*w.s.bus[0], kStopAt));
        EXPECT_TRUE(w.driven().isKinematic());
        EXPECT_TRUE(w.s.parkingCamera->activeSelf());
        EXPECT_FALSE(w.s.mainCamera->activeSelf());
        EXPECT_TRUE(w.s.doorButton->activeSelf());
        EXPECT_FALSE(w.s.pickup->object().findChild("Guide")->activeSelf());
        EXPECT_FALSE(w.s.pickup->object().findChild("arrow")->activeSelf());
        // The bar stays shown, empty, and never fills again.
        w.e.runSeconds(2);
        EXPECT_TRUE(w.s.pickupBar->object().activeSelf());
        EXPECT_EQ(w.s.pickupBar->fillAmount(), 0);
    } else {
        EXPECT_FALSE(w.s.pickup->isReadyTostartParking);
        EXPECT_FALSE(w.driven().isKinematic());
        EXPECT_EQ(w.s.pickupBar->fillAmount(), 0) << "leaving empties the bar";
        EXPECT_FALSE(w.s.pickupBar->object().activeSelf()) << "and hides it";
        EXPECT_TRUE(w.s.mainCamera->activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, DrivingThrough,
                         ::testing::Values(Pass{4, true}, Pass{20, true}, Pass{22, true}, Pass{30, false}, Pass{45, false}),
                         [](const auto& i) { return "at" + std::to_string(static_cast<int>(i.param.speed)) + "ms"; });

TEST(BusStop, LeavingBelowFullLosesTheProgressAndTheNextEntryStartsFromZero) {
    StopWorld w;
    w.begin();
    w.approach(kStopAt, 1, 8);
    ASSERT_TRUE(w.runUntil([&] { return w.s.pickupBar->fillAmount() > 0.5f; }, 4));
    w.driven().setVelocity(sk::Vec3(0, 0, -30));  // reverse out
    ASSERT_TRUE(w.runUntil([&] { return !w.s.pickup->isInParkingPosition; }, 2));
    EXPECT_EQ(w.s.pickupBar->fillAmount(), 0);
    EXPECT_FALSE(w.s.pickupBar->object().activeSelf());
    w.driven().setVelocity(sk::Vec3(0, 0, 10));
    ASSERT_TRUE(w.runUntil([&] { return w.s.pickup->isInParkingPosition; }, 4));
    EXPECT_LT(w.s.pickupBar->fillAmount(), 0.05f) << "the next entry starts again from 0";
    EXPECT_FALSE(w.s.pickup->isReadyTostartParking);
}

TEST(BusStop, OnlyAColliderTaggedPlayerShowsOrFillsTheBar) {
    StopWorld w;
    w.begin();
    w.s.bus[0]->setTag("Untagged");
    w.approach(kStopAt, 0, 3);
    w.e.runSeconds(5);
    EXPECT_FALSE(w.s.pickup->isInParkingPosition);
    EXPECT_FALSE(w.s.pickupBar->object().activeSelf());
    EXPECT_EQ(w.s.pickupBar->fillAmount(), 0);
    EXPECT_FALSE(w.driven().isKinematic());
}

// The door button, shown only once the bus is parked, sends the passenger in
// and opens the driven bus's door; pressed once, it is gone. The counted
// passenger releases the buses, brings the driving camera back, switches the
// final stop on and removes the pick-up bay; the door closes as the bus goes.
TEST(BusStop, TheDoorButtonsOnePressBoardsThePassengerAndTheStopHandsOverToTheFinalBay) {
    StopWorld w;
    w.begin();
    EXPECT_FALSE(w.s.doorButton->activeInHierarchy()) << "nothing to press before parking";
    w.approach(kStopAt, 0, 6);
    ASSERT_TRUE(w.runUntil([&] { return w.s.pickup->isReadyTostartParking; }, 6));
    ASSERT_TRUE(w.s.doorButton->activeInHierarchy());
    w.e.runSeconds(1);
    EXPECT_FALSE(w.s.passenger->get<sk::PathMover>()->enabled()) << "nobody walks before the press";

    w.s.doorButton->get<sk::Button>()->Press();
    w.e.frame(1.0f / 60);
    EXPECT_FALSE(w.s.doorButton->activeInHierarchy()) << "one press hides it";
    EXPECT_TRUE(w.s.passenger->get<sk::PathMover>()->enabled());
    EXPECT_TRUE(w.s.passenger->get<sk::Animator>()->getBool("walk"));
    EXPECT_TRUE(w.s.bus[0]->get<sk::Animator>()->getBool("door"));

    sk::ObjectRef bay = w.s.pickup->object().ref(), passenger = w.s.passenger->ref();
    ASSERT_TRUE(w.runUntil([&] { return !bay; }, 6)) << "the passenger reached the end trigger";
    EXPECT_FALSE(passenger) << "the bay went with its passengers";
    EXPECT_EQ(ParkingPositionScript::PassengerCount, 1);
    EXPECT_TRUE(w.s.mainCamera->activeSelf());
    EXPECT_FALSE(w.s.parkingCamera->activeSelf());
    EXPECT_TRUE(w.s.finalObject->activeSelf());
    EXPECT_FALSE(w.driven().isKinematic());
    w.e.frame(1.0f / 60);
    EXPECT_FALSE(w.s.bus[0]->get<sk::Animator>()->getBool("door")) << "the door shuts as the bus is released";
    EXPECT_TRUE(w.s.pickupBar->object().activeSelf()) << "DriveBusAgain leaves the bar alone";
}

// Buses 1 to 5 are placed and frozen alike, the chosen one and the parked
// ones, and released together.
class ChosenBus : public ::testing::TestWithParam<int> {};

TEST_P(ChosenBus, EveryBusIsParkedFrozenAndReleasedTogether) {
    StopWorld w(GetParam());
    w.begin();
    w.approach(kStopAt, 0, 5);
    ASSERT_TRUE(w.runUntil([&] { return w.s.pickup->isReadyTostartParking; }, 6));
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(busInBay(*w.s.bus[i], kStopAt)) << "bus " << i + 1;
        EXPECT_TRUE(w.s.body[i]->isKinematic()) << "bus " << i + 1;
        EXPECT_NEAR(w.s.bus[i]->transform().eulerAngles().y, w.s.pickup->transform().eulerAngles().y, 1e-3f);
    }
    EXPECT_EQ(w.s.bus[static_cast<size_t>(GetParam() - 1)]->activeSelf(), true);
    w.s.doorButton->get<sk::Button>()->Press();
    sk::ObjectRef bay = w.s.pickup->object().ref();
    ASSERT_TRUE(w.runUntil([&] { return !bay; }, 6));
    for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(w.s.body[i]->isKinematic()) << "bus " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Buses, ChosenBus, ::testing::Values(1, 3, 5));

// The stop finishes only at a count of exactly 1, and only its own end
// trigger counts for it.
TEST(BusStop, TheStopCompletesOnlyAtACountOfExactlyOne) {
    StopWorld w;
    w.begin();
    for (int count : {0, 2, 3}) {
        ParkingPositionScript::PassengerCount = count;
        w.e.runFrames(3);
        EXPECT_FALSE(w.s.pickup->isPassengerIsInTheBus) << "count " << count;
    }
    FinalPositionScript::PassengerCount = 1;
    ParkingPositionScript::PassengerCount = 0;
    w.e.runFrames(3);
    EXPECT_FALSE(w.s.pickup->isPassengerIsInTheBus) << "the final stop's counter is another";
    ParkingPositionScript::PassengerCount = 1;
    w.e.frame(1.0f / 60);
    EXPECT_TRUE(w.s.finalObject->activeSelf());
    EXPECT_EQ(FinalPositionScript::PassengerCount, 0) << "the final bay resets its counter on its first frame";
}

// The final stop: parked, the door opens 1.5 s later by itself, the passenger
// walks off, and their arrival wins the level; the buses stay frozen.
TEST(BusStop, TheFinalStopsDoorOpensAfterOneAndAHalfSecondsAndTheArrivalWinsTheLevel) {
    StopWorld w(2);
    w.begin();
    ParkingPositionScript::PassengerCount = 1;  // the pick-up stop is done
    w.e.frame(1.0f / 60);
    ASSERT_TRUE(w.s.finalObject->activeInHierarchy());
    w.approach(kFinalAt, 0, 6);
    ASSERT_TRUE(w.runUntil([&] { return w.s.final->isReadyTostartParking; }, 6));
    EXPECT_TRUE(busInBay(*w.s.bus[1], kFinalAt));
    EXPECT_FALSE(w.s.finalCharacters->activeSelf());
    w.e.runSeconds(1.45f);
    EXPECT_FALSE(w.s.finalCharacters->activeSelf()) << "not before 1.5 s";
    EXPECT_FALSE(w.s.bus[1]->get<sk::Animator>()->getBool("door"));
    w.e.runSeconds(0.1f);
    EXPECT_TRUE(w.s.finalCharacters->activeSelf());
    EXPECT_TRUE(w.s.leaver->get<sk::PathMover>()->enabled());
    EXPECT_TRUE(w.s.leaver->get<sk::Animator>()->getBool("walk"));
    EXPECT_TRUE(w.s.bus[1]->get<sk::Animator>()->getBool("door"));
    EXPECT_FALSE(GameplayScript::isGameComplete);
    ASSERT_TRUE(w.runUntil([&] { return GameplayScript::isGameComplete; }, 6));
    EXPECT_TRUE(w.level.completeDialog->activeSelf()) << "the level is won";
    EXPECT_FALSE(w.s.leaver->activeSelf()) << "counted at the end trigger";
    EXPECT_TRUE(w.driven().isKinematic());
    EXPECT_TRUE(w.s.parkingCamera->activeSelf());
    EXPECT_TRUE(w.s.finalObject->activeSelf()) << "the final bay stays";
    EXPECT_EQ(w.world.loggedCount("MissingReference"), 0u) << w.world.logText();
}

}  // namespace
