// A test world with a road and a bus, built in code: a flat triangle-mesh
// road and a 12 t city bus on six wheel colliders (steered front axle, driven
// middle axle, a trailing tag axle) with a VehicleController tuned as the
// game's buses are (see docs/vehicle-dynamics.md). Other test folders use it
// for anything that needs a bus that drives.
//
//     BusWorld w;
//     w.settle();                       // one second on its wheels
//     w.bus.controller->throttleInput = 1;
//     w.seconds(5);
//     EXPECT_GT(w.bus.controller->speed(), 5);
#pragma once

#include <array>
#include <string>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "test_world.h"
#include "vehicle/dynamics/vehicle_controller.h"

namespace vehicletest {

struct RoadOptions {
    float width = 100.0f;    // along x, centred on 0
    float length = 1000.0f;  // along z, from -100
    float cell = 10.0f;
    float slopeDegrees = 0.0f;  // pitch about x: positive climbs towards +z
    sk::PhysicsMaterial* material = nullptr;
};

struct BusOptions {
    std::string name = "Bus";
    sk::Vec3 position{0, 0.05f, 0};  // the root, at the road (wheels drop onto it)
    float yawDegrees = 0;
    float rollDegrees = 0;
    float pitchDegrees = 0;  // positive: nose down
    float mass = 12000.0f;
    bool visibleWheels = false;  // wheel meshes for the controller to place
    bool addController = true;   // false: the caller adds and configures it
};

// The six wheels: front left, front right, middle left, middle right, rear left, rear right.
inline constexpr int kBusWheels = 6;

struct Bus {
    sk::SceneObject* root = nullptr;
    sk::RigidBody* body = nullptr;
    VehicleController* controller = nullptr;
    sk::SceneObject* hull = nullptr;
    std::array<sk::WheelCollider*, kBusWheels> wheels{};
    std::array<sk::SceneObject*, kBusWheels> meshes{};  // null without visible wheels
};

// The flat road, front side up, as one mesh collider on object "Road".
sk::SceneObject& buildRoad(sk::Engine& engine, const RoadOptions& options = {});

// A bus object tree (root with rigid body, hull box, centre-of-mass marker,
// six wheel objects) and, unless told otherwise, its controller with the
// wheels listed and the game's tuning applied.
Bus buildBus(sk::Engine& engine, const BusOptions& options = {});

// Garage bus n (1 to 5) from its prefab as object "Bus", its wheels 0.3 m
// above the road's level; null, with the scene errors reported as test
// failures, when the prefab does not build.
sk::SceneObject* placeGarageBus(sk::Engine& engine, int n);

// The game's bus tuning on a controller (wheels not touched).
void applyBusTuning(VehicleController& vc);
// Wheel entries for the six wheels of `bus`.
void listWheels(VehicleController& vc, const Bus& bus);

// Wheel geometry of the bus, shared with the benchmark's peer.
struct BusGeometry {
    static constexpr float kWheelRadius = 0.5f;
    static constexpr float kTravel = 0.3f;
    static constexpr float kWheelY = 0.75f;  // wheel collider centre above the root
    static constexpr float kTrack = 1.05f;   // half the track
    static constexpr float kAxleZ[3] = {3.6f, -2.0f, -3.4f};
    static constexpr float kSpring = 200000.0f;
    static constexpr float kDamper = 16000.0f;
    static constexpr float kTarget = 0.5f;
};

class BusWorld : public sktest::TestWorld {
public:
    explicit BusWorld(const BusOptions& bus = {}, const RoadOptions& road = {});

    sk::PhysicsWorld& physics() { return *world; }
    // Frames of one physics step each (0.02 s).
    void steps(int n) { engine().runFrames(n, sk::Time::kFixedStep); }
    void seconds(float s) { steps(static_cast<int>(s / sk::Time::kFixedStep + 0.5f)); }
    // Lets the bus drop onto its wheels and come to rest.
    void settle(float s = 1.0f) { seconds(s); }

    sk::PhysicsWorld* world = nullptr;
    sk::SceneObject* road = nullptr;
    Bus bus;
};

}  // namespace vehicletest
