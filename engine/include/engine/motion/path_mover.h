// PathMover: walks its object along a path of waypoints (traffic cars on
// looping routes, passengers walking from a stop into a bus).
//
// The path. With `path` set and `points` empty, the waypoints are the world
// positions of `path`'s children (inactive ones too), in child order, read when
// the mover is enabled. Otherwise the waypoints are `points`: world positions,
// or positions in `path`'s frame when `path` is set (so a route can move with
// the object that holds it). The object follows the straight segments between
// the waypoints exactly; with `loop` it goes on from the last waypoint back to
// the first, for ever; without, it stops on the last one and stays there.
//
// Enabling (the flag switched on, or the object activated with it on) starts
// at the path's start: the object is placed on the first waypoint, facing the
// second, and any pause is cleared. Disabled, it does not move. Pause and
// Resume hold and release it where it is, heading included; repeating either
// does nothing more, and they are not counted (one Resume releases however many
// Pauses came before).
//
// Heading: the object stands upright and turns about the world's up towards
// the direction of travel, at most `turnSpeed` degrees per second (0 turns at
// once). The turn only changes where the object faces, never where it is.
//
// Height: with `groundRay` each step casts a ray straight down through the path
// point, from `groundRayHeight` above it to as far below, against the layers in
// `groundMask` (never the mover's own colliders or those below it); the object
// is put `groundOffset` above the hit. Without a hit it keeps the path's height.
//
// Timing: it moves in the physics steps (its physicsStep hook, before the world
// step), by `speed` × 0.02 s of scaled time per step, so that a kinematic body
// or transform-moved colliders on the object travel in step with the trigger
// volumes and contacts they meet, and it stands still while the time scale is 0.
// An object with an enabled kinematic RigidBody is moved by movePosition /
// moveRotation (it pushes what it meets and can be interpolated for display);
// any other object by its transform, whose colliders then follow as a kinematic
// body (see docs/physics.md).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/behaviour.h"
#include "engine/physics/physics_world.h"

namespace sk {

class PathMover final : public Behaviour {
    SK_TYPE(PathMover, Behaviour)
public:
    // ---- fields (scene files) ------------------------------------------------
    std::vector<Vec3> points;
    ObjectRef path;
    float speed = 2;          // m/s along the path
    float turnSpeed = 0;      // degrees per second; 0: face the direction at once
    bool loop = false;
    bool groundRay = false;
    uint32_t groundMask = kDefaultRaycastLayers;
    float groundOffset = 0;   // metres above the ground hit
    float groundRayHeight = 5;

    static void describe(TypeBuilder<PathMover>& t) {
        t.field("points", &PathMover::points);
        t.field("path", &PathMover::path);
        t.field("speed", &PathMover::speed);
        t.field("turnSpeed", &PathMover::turnSpeed);
        t.field("loop", &PathMover::loop);
        t.field("groundRay", &PathMover::groundRay);
        t.field("groundMask", &PathMover::groundMask);
        t.field("groundOffset", &PathMover::groundOffset);
        t.field("groundRayHeight", &PathMover::groundRayHeight);
        t.op("Pause", &PathMover::Pause);
        t.op("Resume", &PathMover::Resume);
    }

    void onEnable() override;
    void physicsStep() override;

    // ---- operations ----------------------------------------------------------
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }

    // Reads the waypoints again and goes back to the path's start (what
    // enabling does), for a script that changed the path while enabled.
    void restart();

    // ---- state ---------------------------------------------------------------
    bool isPaused() const { return paused_; }
    // A path without `loop` whose last waypoint has been reached.
    bool finished() const { return finished_; }
    size_t waypointCount() const { return waypoints_.size(); }
    // The segment being walked (counted without zero-length ones; their count
    // itself is the closing segment of a loop) and the distance covered along it.
    size_t segment() const { return segment_; }
    float distanceAlongSegment() const { return along_; }
    // The heading about the world's up, in degrees (0 faces +Z, 90 faces +X).
    float heading() const { return yaw_; }

private:
    struct Segment {
        Vec3 from{0};
        Vec3 dir{0};  // unit
        float length = 0;
    };

    void readWaypoints();
    const Segment& current() const { return segment_ < segments_.size() ? segments_[segment_] : closing_; }
    void advance(float distance);
    Vec3 placed(const Vec3& pathPoint) const;
    void apply(const Vec3& position, bool jump);

    std::vector<Vec3> waypoints_;
    // From waypoint to waypoint, zero-length ones left out; `segment_` equal to
    // their count is the closing segment, back to the first waypoint.
    std::vector<Segment> segments_;
    Segment closing_;
    float loopLength_ = 0;  // the whole round, closing segment included
    size_t segment_ = 0;
    float along_ = 0;
    float yaw_ = 0;
    bool paused_ = false;
    bool finished_ = false;
};

// Lists the motion component types for scene files.
void registerMotionTypes();

}  // namespace sk
