// A bus stop built in code beside the level fixture: five box buses under
// "Cars" (only the chosen one active, each with the door bool), a pick-up bay
// with its guides, parking bar, cameras, door button and a passenger who walks
// to the end trigger, and the final bay (inactive) with the passenger who
// leaves. The buses float (no gravity), so a test drives one by its velocity.
#pragma once

#include <array>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "level_fixture.h"
#include "missions/bus_door.h"
#include "missions/final_position_script.h"
#include "missions/parking_position_script.h"

namespace missionstest {

// Where the stops stand: well away from the level fixture's own "Player" body.
inline const sk::Vec3 kStopAt{100, 1, 0};
inline const sk::Vec3 kFinalAt{100, 1, 200};
constexpr float kBayLength = 16;  // along the road (world z)

struct Stop {
    std::array<sk::SceneObject*, 5> bus{};
    std::array<sk::RigidBody*, 5> body{};
    sk::SceneObject* busDoorObject = nullptr;
    BusDoor* busDoor = nullptr;
    sk::SceneObject* mainCamera = nullptr;
    sk::SceneObject* parkingCamera = nullptr;
    sk::SceneObject* doorButton = nullptr;
    ParkingPositionScript* pickup = nullptr;
    sk::Image* pickupBar = nullptr;
    sk::SceneObject* passenger = nullptr;
    FinalPositionScript* final = nullptr;
    sk::SceneObject* finalObject = nullptr;
    sk::Image* finalBar = nullptr;
    sk::SceneObject* finalCharacters = nullptr;
    sk::SceneObject* leaver = nullptr;
};

struct StopWorld : playtest::LevelWorld {
    Stop s;
    int selected = 1;  // bus 1 to 5

    explicit StopWorld(int selectedBus = 1);
    // Starts the scene "Stop" and presses the objective's OK.
    void begin();
    sk::RigidBody& driven() { return *s.body[static_cast<size_t>(selected - 1)]; }
    // Puts the driven bus `metres` before the bay's start (along -z), moving at `speed` m/s along +z.
    void approach(const sk::Vec3& bay, float metres, float speed);
    // Runs frames until `done` or `seconds` of frame time passed; true if done.
    template <class F>
    bool runUntil(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) e.frame(1.0f / 60);
        return done();
    }
};

Stop buildStop(sk::Engine& e, int selectedBus);

}  // namespace missionstest
