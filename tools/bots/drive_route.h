// A scripted bus driver that follows a route through the streets with the
// on-screen controls of the bus HUD, as a person would: it steers towards
// points ahead on the route with the left and right buttons (tapping them
// more or less often for a gentler or sharper turn), holds the accelerator or
// the brake to keep a speed that suits the bend ahead, rolls slowly through
// each bay until the bay has parked the bus, presses the door button at a
// pick-up stop and waits for the passenger, and drives on. Checkpoints are
// just points on the route. It gives way to the traffic (the children of
// "Traffic"): it keeps its distance from a car ahead on its route and waits
// for a car that is crossing it, or about to, to pass.
//
// It reads what the scene holds: the driven bus (the active child of "Cars"),
// its pose, speed and whether a bay holds it frozen, and the controls shown.
#pragma once

#include <cstdint>
#include <vector>

#include "bots/player.h"
#include "engine/motion/path_mover.h"

namespace sktools {

enum class RouteStop : uint8_t { None, Bay, FinalBay };

// A point of the route on the ground (world x and z). A bay's point is the
// bay's centre; the route runs through it along the bay.
struct RoutePoint {
    float x = 0, z = 0;
    RouteStop stop = RouteStop::None;
};

struct DriveStyle {
    float cruise = 11;        // m/s on straight streets
    float lateralAccel = 2.2f;  // m/s² allowed in bends
    float brakeDecel = 1.6f;  // m/s² planned when slowing for a bend or a bay
    float baySpeed = 3.5f;    // m/s rolling through a bay
    float bayApproach = 14;   // metres either side of a bay's centre driven at baySpeed
    float trafficDecel = 3.0f;  // m/s² braking for a car in the way
    bool giveWay = true;        // off: drives as if the streets were empty (up behind a car to stop it)
};

// The HUD's controls, by path.
struct HudControls {
    const char* ok = "Canvas/ObjectiveDialog/OkButton";
    const char* accelerator = "Canvas/Hud/Accelerator";
    const char* brake = "Canvas/Hud/Brake";
    const char* left = "Canvas/Hud/LeftButton";
    const char* right = "Canvas/Hud/RightButton";
    const char* door = "Canvas/Hud/DoorButton";
    const char* complete = "Canvas/LevelComplete";
};

class RouteDriver {
public:
    enum class Phase : uint8_t { Driving, Parked, Boarding, Done };

    RouteDriver(Player& p, std::vector<RoutePoint> route, DriveStyle style = {}, HudControls hud = {});

    // One frame: reads the bus, presses and releases controls. Returns the phase
    // it is in after the frame.
    Phase update();
    Phase phase() const { return phase_; }
    // Metres of route from the start to the bus (its rear axle's projection).
    float progress() const;
    float routeLength() const { return along_.empty() ? 0 : along_.back(); }
    float targetSpeed() const { return target_; }

private:
    struct Bus {
        sk::SceneObject* object = nullptr;
        sk::Vec3 rear{0};
        sk::Vec3 forward{0, 0, 1};
        float speed = 0;
        bool frozen = false;
    };
    // The traffic cars and how they move: positions this frame and last.
    struct Car {
        sk::SceneObject* object = nullptr;
        const sk::PathMover* mover = nullptr;
        sk::Vec3 position{0};
        sk::Vec3 velocity{0};
    };
    bool readBus(Bus& b);
    void measureBus(sk::SceneObject& bus);
    void planSpeeds();
    void watchTraffic();
    float giveWay(const Bus& b);
    bool carBehind(const Bus& b) const;
    sk::Vec3 carAhead(const Car& c, float metres) const;
    void advance(const sk::Vec3& rear);
    sk::Vec3 pointAhead(float metres) const;
    float speedAt(float metres) const;
    void steer(float demand);
    void pedals(float speed, float target);
    void setHeld(const char* control, bool& held, bool on);
    void releaseAll();

    Player& p_;
    std::vector<RoutePoint> route_;
    std::vector<float> along_;   // distance from the start to each point
    std::vector<float> speeds_;  // planned speed at each point
    DriveStyle style_;
    HudControls hud_;
    Phase phase_ = Phase::Driving;
    size_t seg_ = 0;         // the segment the rear axle is on
    float segT_ = 0;         // how far along it, 0 to 1
    size_t nextStop_ = 0;    // index of the next bay point not yet served
    float rearOffset_ = -3;  // rear axle, along the bus from its origin
    float wheelbase_ = 6.3f;
    float sigma_ = 0;        // the steering taps' running balance
    float target_ = 0;
    float stuckFor_ = 0;
    float reverseFor_ = 0;
    int steering_ = 0;  // -1 left held, 1 right held
    bool accel_ = false, brake_ = false;
    float noseOffset_ = 5;   // the front of the bus, along it from its origin
    sk::SceneObject* measured_ = nullptr;
    std::vector<Car> traffic_;
    bool trafficFound_ = false;
    bool heldAhead_ = false;
    bool oncoming_ = false;   // a car coming the other way, near  // the car the bus waits for is itself held
    float waitFor_ = 0;
};

// The whole level: waits for the objective dialog, presses OK, drives the
// route with its stops, and waits for the completion screen.
PlayerTask driveBusLevel(Player& p, std::vector<RoutePoint> route, DriveStyle style);

}  // namespace sktools
