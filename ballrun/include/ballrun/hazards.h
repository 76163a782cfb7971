// The hazards of the tracks: the hammer (fails the level and shakes the
// camera), the fail zone, the deadly obstacle that destroys the ball, and a
// debugging aid that logs collisions.
#pragma once

#include "ballrun/entry_filter.h"
#include "engine/engine.h"

class HammerScript : public sk::Behaviour {
    SK_TYPE(HammerScript, sk::Behaviour)
public:
    static constexpr float kShakeSeconds = 2;

    sk::ObjectRef cam;        // the camera object with the CameraShake
    bool iscamshake = false;  // a hit waits for its shake

    static void describe(sk::TypeBuilder<HammerScript>& t);
    void everyFrame() override;
    void triggerEnter(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override { entries_.leave(other); }
    void ShakeDisable();

private:
    ballrun::EntryFilter entries_;
};

class StuntFailScript : public sk::Behaviour {
    SK_TYPE(StuntFailScript, sk::Behaviour)
public:
    void triggerEnter(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override { entries_.leave(other); }

private:
    ballrun::EntryFilter entries_;
};

// Named after what it does to the ball.
class Destroy : public sk::Behaviour {
    SK_TYPE(Destroy, sk::Behaviour)
public:
    sk::ObjectRef GameFailDialog1;

    static void describe(sk::TypeBuilder<Destroy>& t);
    void collisionBegin(const sk::Collision& c) override;
};

class CollisionDetection : public sk::Behaviour {
    SK_TYPE(CollisionDetection, sk::Behaviour)
public:
    void collisionBegin(const sk::Collision& c) override;
};
