// Off the bus and on foot, in one small scene played headless: the player's
// character walks with the on-screen joystick to a waiting bus while a traffic
// car loops past on its path and a passenger walks from the stop into the
// boarding zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/motion/path_mover.h"
#include "engine/physics/character_motor.h"
#include "engine/physics/collider.h"
#include "engine/registry.h"
#include "engine/save_store.h"
#include "engine/scene_file.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_pointer.h"
#include "game_types.h"
#include "test_world.h"

namespace {

// The boarding zone's record of who entered and left it, by tag.
class ZoneLog : public sk::Behaviour {
    SK_TYPE(ZoneLog, sk::Behaviour)
public:
    static void describe(sk::TypeBuilder<ZoneLog>&) {}
    std::vector<std::string> entered, left;
    void triggerEnter(sk::Collider& c) override { entered.push_back(c.object().tag()); }
    void triggerLeave(sk::Collider& c) override { left.push_back(c.object().tag()); }
    int count(const std::vector<std::string>& v, const std::string& tag) const {
        return static_cast<int>(std::count(v.begin(), v.end(), tag));
    }
};

struct OnFoot : ::testing::Test {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    sk::CharacterMotor* walker = nullptr;
    ZoneLog* zone = nullptr;

    void SetUp() override {
        skapp::registerGameTypes();
        sk::registerType<ZoneLog>();
        ASSERT_TRUE(sk::loadSceneFile(e, SK_TEST_SCENES "/on_foot.json", e.config().contentDir)) << world.logText();
        walker = e.find("Player")->get<sk::CharacterMotor>();
        zone = e.find("BoardingZone")->get<ZoneLog>();
        ASSERT_TRUE(walker && zone);
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) e.frame(1.0f / 60);
    }
    sk::Vec3 at(const char* name) { return e.find(name)->transform().position(); }
};

TEST_F(OnFoot, TheCharacterWalksToTheBusWhileACarLoopsPastAndAPassengerBoards) {
    seconds(1);
    const sk::Vec3 bus = at("Bus1");
    const sk::Vec3 carStart = at("TrafficCar");
    EXPECT_FALSE(walker->isWalking());

    // A thumb on the joystick, pushed up: away from the camera, towards the bus.
    sk::UiPointer& thumb = sk::uiLayer(e).pointer();
    thumb.pointerDown(1, {200, 200});
    thumb.pointerMove(1, {200, 300});
    seconds(0.5f);
    EXPECT_TRUE(walker->isWalking());
    EXPECT_TRUE(e.find("Player")->get<sk::Animator>()->getBool("walk"));
    EXPECT_EQ(e.find("Player")->get<sk::Animator>()->currentState(), "walk");
    EXPECT_GT(e.store().getFloat("JoyStickValY", 0), 0.9f);

    // Held for longer than the walk takes: the bus's side stops the character
    // inside the boarding zone.
    float closest = 1e9f;
    for (int i = 0; i < 4 * 60; ++i) {
        e.frame(1.0f / 60);
        closest = std::min(closest, bus.x - 1.25f - walker->simulatedPosition().x);
    }
    EXPECT_EQ(zone->count(zone->entered, "Player"), 1);
    EXPECT_GT(closest, 0.2f) << "never inside the bus (its side, minus the capsule's radius)";
    EXPECT_NEAR(walker->simulatedPosition().z, 20, 0.1f) << "straight on, as the thumb pushed";
    EXPECT_LT(glm::length(at("Bus1") - bus), 0.05f) << "the bus stands where it waited";

    thumb.pointerUp(1, {200, 300});
    seconds(0.5f);
    EXPECT_FALSE(walker->isWalking());
    EXPECT_FALSE(e.find("Player")->get<sk::Animator>()->getBool("walk"));
    EXPECT_FLOAT_EQ(e.store().getFloat("JoyStickValY", 1), 0);

    // The door opens: the passenger walks from the stop into the zone.
    sk::SceneObject& passenger = *e.find("Stop/Passenger");
    passenger.get<sk::PathMover>()->setEnabled(true);
    seconds(0.1f);
    EXPECT_LT(glm::length(passenger.transform().position() - at("Stop/WalkPath/P0")), 0.2f) << "from the path's start";
    seconds(8);
    EXPECT_EQ(zone->count(zone->entered, "passengers"), 1);
    EXPECT_TRUE(passenger.get<sk::PathMover>()->finished());

    // 80 m of loop at 8 m/s: after the 14.5 s above, the car is around again
    // and past its start, never having stopped.
    const sk::PathMover& car = *e.find("TrafficCar")->get<sk::PathMover>();
    EXPECT_FALSE(car.isPaused());
    EXPECT_FALSE(car.finished());
    EXPECT_GT(glm::length(at("TrafficCar") - carStart), 1.0f);
    EXPECT_EQ(zone->count(zone->entered, "trafficstop"), 0);
    EXPECT_EQ(world.loggedCount("MissingReference"), 0u) << world.logText();
}

}  // namespace
