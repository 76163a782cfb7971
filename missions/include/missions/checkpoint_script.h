// A checkpoint of the chain under the scene object "checkpoints": only the
// next one is shown; driving through it (a collider tagged "sitcar") adds 15 s
// to the time-trial clock, reveals the one after it and takes itself out of
// the container. The script sits on a child of each checkpoint, with the
// trigger volume.
#pragma once

#include <cstdint>

#include "engine/engine.h"

class CheckPointScript : public sk::Behaviour {
    SK_TYPE(CheckPointScript, sk::Behaviour)
public:
    static int32_t checkpointcount;  // 0 between passes
    sk::ObjectRef checkpointParent;

    static constexpr float kBonusSeconds = 15;

    static void describe(sk::TypeBuilder<CheckPointScript>& t);
    void onFirstFrame() override;
    void triggerEnter(sk::Collider& other) override;
    void enableNextCheckPoint();
};
