// Checkpoints and the respawn after a fall.
#include "ballrun/respawn.h"

#include "ballrun/playercontroller.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/widgets.h"
#include "engine/visual/camera_behaviours.h"

sk::Vec3 RsetScript::chkPointP{0};
sk::Quat RsetScript::chkPointR = sk::identityQuat();

void ChkPointScript::describe(sk::TypeBuilder<ChkPointScript>& t) { t.field("chkp", &ChkPointScript::chkp); }

void ChkPointScript::triggerEnter(sk::Collider& other) {
    if (!entries_.enter(other)) return;
    if (!other.object().compareTag("Player")) return;
    RsetScript::chkPointP = transform().position();
    RsetScript::chkPointR = transform().localRotation();
    // The ball already overlaps this checkpoint when a level begins, so it only stores the point
    // and hides the marker, without pop-up, sound or a look-up of the ball.
    if (object().name() == "Start") {
        chkp->setActive(false);
        return;
    }
    playercontroller& ball = engine().requireOfType<playercontroller>();
    ballrun::setPopUp(ball.CheckPointPopUpText, true);
    startSequence(ballrun::coinTextPopReturn(ball.CoinsPopUpText, ball.CheckPointPopUpText));
    chkp->setActive(false);
    engine().require("checkpointsound").require<sk::AudioSource>().Play();
}

void RsetScript::describe(sk::TypeBuilder<RsetScript>& t) {
    t.field("maincamera", &RsetScript::maincamera);
    t.op("isk", &RsetScript::isk);
}

// A height of exactly -10 is still allowed; -10.1 triggers the respawn. The camera stops following
// before the jump, and the ball is held kinematic at the checkpoint for 0.1 s until isk() undoes
// both. With the respawn point above the limit, the next frame returns early, so one fall
// schedules one isk().
void RsetScript::everyFrame() {
    if (transform().position().y >= kFallLimit) return;
    maincamera->require<sk::SmoothFollow>().setEnabled(false);
    transform().setPosition(chkPointP);
    transform().setRotation(chkPointR);
    require<sk::RigidBody>().setKinematic(true);
    callLater("isk", 0.1f);
}

void RsetScript::isk() {
    require<sk::RigidBody>().setKinematic(false);
    maincamera->require<sk::SmoothFollow>().setEnabled(true);
}
