// A finish line for a driving level: a trigger volume that fires its bindings
// (typically the level controller's ShowGameComplete, a door and a sound) the
// first time the player's vehicle enters it, and `afterFinish` (a bus door
// closing again, say) `afterSeconds` later. The player is the object tagged
// "Player" that owns the entering collider's rigid body (or the collider's own
// object when it has no body).
#pragma once

#include "engine/engine.h"

class FinishZone : public sk::Behaviour {
    SK_TYPE(FinishZone, sk::Behaviour)
public:
    sk::Array<sk::Binding> onFinish;
    sk::Array<sk::Binding> afterFinish;
    float afterSeconds = 4;

    static void describe(sk::TypeBuilder<FinishZone>& t);
    void triggerEnter(sk::Collider& other) override;
    // Fires the bindings unless they fired already (scripted players and
    // tests may call it through the operation "Finish").
    void Finish();
    void AfterFinish();
    bool finished() const { return finished_; }

private:
    bool finished_ = false;
};
