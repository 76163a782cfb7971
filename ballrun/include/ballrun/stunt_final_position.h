// The finish of the tracks: entering it switches the ball's gravity off,
// pulls the ball smoothly onto the finish point and, 3 s after the entry,
// wins the level through the level controller's advert break.
//
// Its shared flag lives in state/, where the bus input reads it; the level
// controller also clears it when a level is set up.
#pragma once

#include <string>

#include "engine/engine.h"
#include "state/shared_statics.h"

class StuntFinalPosition : public sk::Behaviour, public state::StuntFinalPositionStatics {
    SK_TYPE(StuntFinalPosition, sk::Behaviour)
public:
    static constexpr float kArrived = 0.05f;  // world units
    static constexpr float kCompleteAfter = 3;

    sk::ObjectRef ball;              // pulled onto the finish point
    sk::ObjectRef target;            // the finish point
    float smooth = 2;                // pull rate per second
    std::string player = "Player";   // the tag the finish reacts to

    static void describe(sk::TypeBuilder<StuntFinalPosition>& t);
    void onFirstFrame() override;
    void triggerEnter(sk::Collider& other) override;
    void gamecomplete();

private:
    sk::Sequence pull();
    bool entered_ = false;  // the level's completion runs once
};
