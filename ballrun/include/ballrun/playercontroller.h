// The ball of the ball-run tracks. It turns the on-screen controls into pushes
// on its body, relative to its camera pivot (the child "pivot", turned in
// quarter turns), and reacts to the track's pieces by their tags: teleporters,
// the ball-change gate, hurdles, coins, laser switches and jet paths.
//
// Its shared statics (coin score, last input) live in state/, where the level
// controller reads the coin score.
#pragma once

#include "ballrun/entry_filter.h"
#include "engine/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/widgets.h"
#include "engine/visual/material.h"
#include "engine/visual/mesh_renderer.h"
#include "state/shared_statics.h"

class playercontroller : public sk::Behaviour, public state::PlayerControllerStatics {
    SK_TYPE(playercontroller, sk::Behaviour)
public:
    // Scene fields.
    float speed = 10;                     // force per unit of input
    sk::Array<sk::ObjectRef> levelscrate;  // kinematic until released; by GameplayScript::cratecount
    sk::Array<sk::MaterialRef> materials;  // entry 1: the ball's look after the ball change
    sk::Array<sk::Vec3> spawnpos;          // teleport destinations; by GameplayScript::countteleport
    sk::Ref<sk::TextLabel> coinstext;
    sk::ObjectRef CoinsPopUpText;       // its animator has the bool "isCoin"
    sk::ObjectRef CheckPointPopUpText;  // likewise
    sk::ObjectRef BallCameraAnim;       // cut-scene camera of the ball change, with a SmoothFollow
    sk::ObjectRef changeBallParticle;   // copied at the ball during the ball change

    // Taken on the first frame: the ball's own body and renderer.
    sk::Ref<sk::RigidBody> rb, rB;
    sk::Ref<sk::MeshRenderer> mr;
    // An on-screen control has been used.
    bool isup = false;
    float updown = 0;     // forward input, signed by the camera quadrant at the press
    float leftright = 0;  // sideways input, likewise

    static void describe(sk::TypeBuilder<playercontroller>& t);

    void onCreate() override;
    void onFirstFrame() override;
    void physicsStep() override;
    void triggerEnter(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override;
    void collisionBegin(const sk::Collision& c) override;

    void UP(float race);
    void Right(float steer);
    void cameraleft();
    void cameraright();
    void CoinTextPopReturn();
    void enablecar();
    void ChangeAnimationOfCamera();
    void enablenextcar();
    void EnableOriginalCamera();

    // The pivot's local yaw in [0, 360); raises MissingReference without a pivot.
    float pivotYaw() const;

private:
    sk::SceneObject& pivot() const;
    void turnPivot(float degrees);
    void onTeleport();
    void onChangeBall();
    void onCoin(sk::SceneObject& coin);
    void onLaserSwitch(sk::SceneObject& button);
    sk::Sequence laserSequence(sk::ObjectRef laser, sk::ObjectRef laserCamera);
    ballrun::EntryFilter entries_;
};

namespace ballrun {
// After 2 s sets "isCoin" back to false on both pop-ups. Started by the ball
// and by the checkpoints, each as a sequence of its own.
sk::Sequence coinTextPopReturn(sk::ObjectRef coinsPopUp, sk::ObjectRef checkPointPopUp);
// Sets the bool "isCoin" on the animator of a pop-up.
void setPopUp(sk::ObjectRef popUp, bool shown);
}  // namespace ballrun

// A simpler way to drive a ball: one button pushes it forward, another turns it.
class BallMoveScript : public sk::Behaviour {
    SK_TYPE(BallMoveScript, sk::Behaviour)
public:
    bool forward = false;
    bool right = false;
    sk::Ref<sk::RigidBody> ball;
    float speed = 10;

    static void describe(sk::TypeBuilder<BallMoveScript>& t);
    void onFirstFrame() override;
    void physicsStep() override;
    void forwardButtonDown() { forward = true; }
    void forwardButtonUp() { forward = false; }
    void rightButtonDown() { right = true; }
    void rightButtonUp() { right = false; }
};
