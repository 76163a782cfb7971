// A character on foot: walks its object's upright CapsuleCollider over the
// ground by sweeps of that capsule through the physical world (no rigid body).
//
// Every physics step it takes an input vector (the joystick on `joystick`, or
// what setInput gave), turns it by the yaw of `camera` (right is the camera's
// right, up is away from the camera along the ground), and moves at up to
// `speed` metres per second:
//   - it climbs steps up to `stepHeight` and slopes up to `maxSlope` degrees;
//     steeper ground is a wall to walk into, and standing on it slides down;
//   - walls, buildings and vehicles stop it (static colliders, kinematic
//     bodies and transform-moved colliders such as path-moved cars, dynamic
//     bodies such as buses); it slides along them;
//   - off the ground it falls under the world's gravity;
//   - every move is a continuous sweep, so no speed carries it through a thin
//     wall; something that moves into it pushes it out;
//   - it turns to face the way it walks at `turnSpeed`.
// Trigger volumes and other colliders on layers that do not collide with the
// character's layer do not stop it. The capsule itself follows the object as
// a transform-moved collider, so trigger volumes see it (enter / stay / leave)
// and it pushes dynamic bodies it touches.
//
// Frame hooks see a pose interpolated between the last two physics steps, so
// a follow camera sees smooth travel at any frame rate. Writing the object's
// transform (placing the character beside the bus) moves it there at once.
//
// Configuration errors (no capsule, a capsule not along Y) are logged and the
// motor switches itself off.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"

namespace sk {

class CapsuleCollider;

class CharacterMotor : public Behaviour {
    SK_TYPE(CharacterMotor, Behaviour)
public:
    CharacterMotor();
    CharacterMotor(const CharacterMotor& o);
    ~CharacterMotor() override;

    float speed = 3;          // metres per second at full deflection
    float turnSpeed = 540;    // degrees per second
    float maxSlope = 40;      // steepest walkable ground, degrees
    float stepHeight = 0.3f;  // highest step climbed, metres
    ObjectRef camera;         // its yaw turns the input; empty: world axes
    ObjectRef joystick;       // an object with a Joystick; empty: setInput
    // The bool parameter of the object's animator that tells walking from idle.
    std::string walkParameter = "walk";

    static void describe(TypeBuilder<CharacterMotor>& t);

    void onFirstFrame() override;
    void onDisable() override;
    void physicsStep() override;
    void everyFrame() override;

    // Input for the next steps when no joystick is set, each axis in [-1, 1].
    void setInput(Vec2 v) { input_ = v; }
    void SetInputX(float x) { input_.x = x; }
    void SetInputY(float y) { input_.y = y; }

    // Walking: the input is held beyond a small threshold (the animator's
    // walk / idle parameter follows it).
    bool isWalking() const { return walking_; }
    bool isGrounded() const { return grounded_; }
    Vec3 groundNormal() const { return groundNormal_; }
    float verticalSpeed() const { return verticalSpeed_; }
    // The simulated position (frame hooks see the interpolated one on the transform).
    Vec3 simulatedPosition() const { return simPos_; }

    struct Sweeper;  // the Bullet queries (private to the physics layer)

private:
    Vec2 readInput() const;
    void setWalking(bool on);
    void writePose(const Vec3& p, float yaw);
    bool setUp();

    std::unique_ptr<Sweeper> sweeper_;
    Ref<CapsuleCollider> capsule_;
    Vec2 input_{0};
    Vec3 simPos_{0}, prevPos_{0};
    float yaw_ = 0, prevYaw_ = 0;
    float verticalSpeed_ = 0;
    Vec3 groundNormal_{0, 1, 0};
    bool grounded_ = false;
    bool walking_ = false;
    bool placed_ = false;        // simPos_ holds a pose of ours
    uint32_t writtenVersion_ = 0;  // the transform version after our last write
};

}  // namespace sk
