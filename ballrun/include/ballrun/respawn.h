// Checkpoints remember where the ball passed last; the ball's RsetScript puts
// it back there when it falls below the track. The respawn point is
// class-wide and outlives levels: the next track's "Start" checkpoint, which
// encloses the ball's start, sets it at once.
#pragma once

#include "ballrun/entry_filter.h"
#include "engine/engine.h"

class ChkPointScript : public sk::Behaviour {
    SK_TYPE(ChkPointScript, sk::Behaviour)
public:
    sk::ObjectRef chkp;  // the marker, hidden once passed

    static void describe(sk::TypeBuilder<ChkPointScript>& t);
    void triggerEnter(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override { entries_.leave(other); }

private:
    ballrun::EntryFilter entries_;
};

class RsetScript : public sk::Behaviour {
    SK_TYPE(RsetScript, sk::Behaviour)
public:
    static constexpr float kFallLimit = -10;

    sk::ObjectRef maincamera;  // the camera following the ball, with a SmoothFollow

    // The respawn point. Before any checkpoint of the process has been passed
    // it is the origin, unrotated.
    static sk::Vec3 chkPointP;
    static sk::Quat chkPointR;

    static void describe(sk::TypeBuilder<RsetScript>& t);
    void everyFrame() override;
    void isk();
};
