// The ball of the ball-run tracks.
#include "ballrun/playercontroller.h"

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/input.h"
#include "engine/physics/collision.h"
#include "engine/registry.h"
#include "engine/visual/camera.h"
#include "engine/visual/camera_behaviours.h"
#include "engine/visual/particle_burst.h"
#include "play/gameplay_script.h"

namespace {

constexpr float kTeleportFreeze = 0.5f;
// Counted from the touch of the gate, the new look is prepared at 1.5 s, the ball is released at
// 1.6 s, the cut-scene camera goes off at 3 s and the effect copy is removed at 4.5 s.
constexpr float kLookChangeAfter = 1.5f;  // ball change: cut-scene until the new look
constexpr float kReleaseAfter = 0.1f;     // then moving again and the crate released
constexpr float kCutSceneLeft = 1.5f;     // the cut-scene camera stays this long after the look change
constexpr float kLaserSeconds = 2;
constexpr float kPopUpSeconds = 2;
constexpr float kBurstLifetime = 3;  // the ball change's effect copy is removed after this

void play(sk::Engine& e, const char* name) { e.require(name).require<sk::AudioSource>().Play(); }

}  // namespace

namespace ballrun {

void setPopUp(sk::ObjectRef popUp, bool shown) { popUp->require<sk::Animator>().setBool("isCoin", shown); }

// The references are taken by value because a coroutine keeps copies of its parameters, which stay
// usable across the wait after the caller has returned.
sk::Sequence coinTextPopReturn(sk::ObjectRef coinsPopUp, sk::ObjectRef checkPointPopUp) {
    co_await sk::waitSeconds(kPopUpSeconds);
    setPopUp(coinsPopUp, false);
    setPopUp(checkPointPopUp, false);
}

}  // namespace ballrun

void playercontroller::describe(sk::TypeBuilder<playercontroller>& t) {
    t.field("speed", &playercontroller::speed)
        .field("levelscrate", &playercontroller::levelscrate)
        .field("materials", &playercontroller::materials)
        .field("spawnpos", &playercontroller::spawnpos)
        .field("coinstext", &playercontroller::coinstext)
        .field("CoinsPopUpText", &playercontroller::CoinsPopUpText)
        .field("CheckPointPopUpText", &playercontroller::CheckPointPopUpText)
        .field("BallCameraAnim", &playercontroller::BallCameraAnim)
        .field("changeBallParticle", &playercontroller::changeBallParticle);
    // enablecar, ChangeAnimationOfCamera, enablenextcar and EnableOriginalCamera are also passed
    // to callLater as strings, so the names here and there must stay equal.
    t.op("UP", &playercontroller::UP)
        .op("Right", &playercontroller::Right)
        .op("cameraleft", &playercontroller::cameraleft)
        .op("cameraright", &playercontroller::cameraright)
        .op("CoinTextPopReturn", &playercontroller::CoinTextPopReturn)
        .op("enablecar", &playercontroller::enablecar)
        .op("ChangeAnimationOfCamera", &playercontroller::ChangeAnimationOfCamera)
        .op("enablenextcar", &playercontroller::enablenextcar)
        .op("EnableOriginalCamera", &playercontroller::EnableOriginalCamera);
}

void playercontroller::onCreate() {
    for (auto& m : materials) m.bind(engine());
}

// The score is static and would otherwise carry over from the previous level. rb and rB refer to
// the same body: pushes go through rb, most freezes and releases through rB.
void playercontroller::onFirstFrame() {
    coinscore = 0;
    rb = rB = sk::Ref<sk::RigidBody>(object().get<sk::RigidBody>());
    mr = sk::Ref<sk::MeshRenderer>(object().get<sk::MeshRenderer>());
}

sk::SceneObject& playercontroller::pivot() const {
    sk::SceneObject* p = object().findChild("pivot");
    if (!p) throw sk::MissingReference("'" + object().name() + "' has no child 'pivot'");
    return *p;
}

float playercontroller::pivotYaw() const { return pivot().transform().localEulerAngles().y; }

void playercontroller::physicsStep() {
    const sk::Input& in = engine().input();
    moveVertical = in.axis("Vertical");
    moveHorizontal = in.axis("Horizontal");
    // The on-screen values replace the device axes while one of the controls
    // holds a value; released, the keyboard and controller drive again.
    if (isup && (updown != 0 || leftright != 0)) {
        const float y = pivotYaw();
        // At these quarter turns the pivot's forward lies along world X, so the inputs trade axes.
        // At yaw 90, UP(1) stores updown = 1 and pushes along +X, while Right(1) stores leftright
        // = -1 and pushes along -Z. At yaw 0 the same calls push along +Z and +X.
        const bool swapped = (y >= 90 && y < 180) || y >= 270;
        moveHorizontal = swapped ? updown : leftright;
        moveVertical = swapped ? leftright : updown;
    }
    // The direction is not turned by the ball's own rotation, which changes as it rolls. Both
    // inputs at 1 with speed 10 give a force of about 14, since the vector is not normalised.
    rb->addForce(speed * sk::Vec3(moveHorizontal, 0, moveVertical));
}

void playercontroller::UP(float race) {
    isup = true;
    // UP(0) stores 0 or -0; both compare equal to zero, so physicsStep() goes back to the device
    // axes once leftright is zero as well.
    updown = pivotYaw() < 180 ? race : -race;
}

void playercontroller::Right(float steer) {
    isup = true;
    const float y = pivotYaw();
    // The sign flips on another half turn than in UP(), because the pivot's right is a quarter
    // turn away from its forward: +X at yaw 0, -Z at 90, -X at 180 and +Z at 270.
    leftright = (y < 90 || y >= 270) ? steer : -steer;
}

void playercontroller::turnPivot(float degrees) {
    sk::Transform& t = pivot().transform();
    sk::Vec3 e = t.localEulerAngles();
    // Wrapped so the quadrant tests hold: 270 + 90 becomes 0, and 0 - 90 becomes 270. The pivot's
    // other two angles are kept.
    e.y = sk::repeat(e.y + degrees, 360);
    t.setLocalEulerAngles(e);
}

void playercontroller::cameraleft() { turnPivot(90); }
void playercontroller::cameraright() { turnPivot(-90); }

void playercontroller::CoinTextPopReturn() {
    startSequence(ballrun::coinTextPopReturn(CoinsPopUpText, CheckPointPopUpText));
}

// Both of the ball's colliders report the same `other` here, so the filter counts two pairs on one
// entry and lets only the first through. Without it one coin could pay 500 twice. The tags are
// tried in order and at most one reaction runs.
void playercontroller::triggerEnter(sk::Collider& other) {
    if (!entries_.enter(other)) return;
    sk::SceneObject& o = other.object();
    if (o.compareTag("spawn1")) {
        onTeleport();
    } else if (o.compareTag("changeball")) {
        onChangeBall();
    } else if (o.compareTag("hurdles")) {
        o.child(0).require<sk::RigidBody>().setUseGravity(true);
    } else if (o.compareTag("Coins")) {
        onCoin(o);
    } else if (o.compareTag("button")) {
        onLaserSwitch(o);
    } else if (o.compareTag("jetpathanim") || o.compareTag("jetpathdangeranim")) {
        o.child(0).require<sk::Animator>().setEnabled(true);
    }
}

void playercontroller::triggerLeave(sk::Collider& other) { entries_.leave(other); }

void playercontroller::collisionBegin(const sk::Collision& c) {
    if (c.otherObject().compareTag("crate")) play(engine(), "BoxHitSound");
}

// The body is made kinematic before the move, so the pushes that physicsStep() keeps adding cannot
// drive it off the destination until enablecar() runs 0.5 s later. countteleport is only read here
// and must be a valid index into spawnpos.
void playercontroller::onTeleport() {
    play(engine(), "PortalSound");
    rB->setKinematic(true);
    sk::log().print(GameplayScript::countteleport);
    transform().setPosition(spawnpos[GameplayScript::countteleport]);
    callLater("enablecar", kTeleportFreeze);
}

void playercontroller::enablecar() { rB->setKinematic(false); }

// Starts a chain of delayed calls: ChangeAnimationOfCamera() follows and schedules enablenextcar()
// and EnableOriginalCamera(). The ball stays frozen until enablenextcar().
void playercontroller::onChangeBall() {
    rB->setKinematic(true);
    BallCameraAnim->setActive(true);
    callLater("ChangeAnimationOfCamera", kLookChangeAfter);
}

void playercontroller::ChangeAnimationOfCamera() {
    // The cut-scene camera stops following but stays active, so it holds its view while the look
    // changes.
    BallCameraAnim->require<sk::SmoothFollow>().setEnabled(false);
    sk::SceneObject& burst =
        engine().copyObject(*changeBallParticle, transform().position(), sk::identityQuat());
    burst.setActive(true);
    if (auto* p = burst.get<sk::ParticleBurst>()) p->Play();
    engine().destroyAfter(burst, kBurstLifetime);
    play(engine(), "BallChangeSound");
    callLater("enablenextcar", kReleaseAfter);
    callLater("EnableOriginalCamera", kCutSceneLeft);
}

void playercontroller::enablenextcar() {
    // Needs at least two materials, and a crate at index cratecount. The look is changed while the
    // ball is still frozen.
    mr->setSharedMaterial(materials[1].shared());
    rB->setKinematic(false);
    levelscrate[GameplayScript::cratecount]->require<sk::RigidBody>().setKinematic(false);
}

void playercontroller::EnableOriginalCamera() { BallCameraAnim->setActive(false); }

// The coin object stays active, because deactivating it would also hide child 0, which is shown
// here. Instead the renderer on child 1 and the coin's own box collider are switched off. The
// third coin of a level shows 1500.
void playercontroller::onCoin(sk::SceneObject& coin) {
    play(engine(), "coinspick");
    coinscore += 500;
    const std::string score = std::to_string(coinscore);
    coinstext->setText(score);
    sk::log().info(score);
    coin.child(1).require<sk::MeshRenderer>().setEnabled(false);
    coin.require<sk::BoxCollider>().setEnabled(false);
    coin.child(0).setActive(true);
    ballrun::setPopUp(CoinsPopUpText, true);
    CoinTextPopReturn();
}

void playercontroller::onLaserSwitch(sk::SceneObject& button) {
    play(engine(), "buttonclick");
    // Children are taken by position: 0 is the camera, 1 the laser and 2 the glow, so their order
    // in the scene matters.
    sk::SceneObject& laser = button.child(1);
    sk::SceneObject& laserCamera = button.child(0);
    // Both looked up before the ball is frozen: a spent switch (its camera
    // destroyed, so its children moved up) must not leave the ball frozen.
    sk::Animator& beam = laser.require<sk::Animator>();
    sk::Camera& camera = laserCamera.require<sk::Camera>();
    object().require<sk::RigidBody>().setKinematic(true);
    beam.setBool("islazer", true);
    camera.setEnabled(true);
    play(engine(), "LazerSound");
    startSequence(laserSequence(laser.ref(), laserCamera.ref()));
    // The switch's glow: the emission behaviour of the effects, reached by name.
    if (const sk::TypeInfo* t = sk::TypeRegistry::global().find("EmissionScript"))
        if (sk::Component* glow = button.child(2).getByType(*t)) glow->setEnabled(true);
}

sk::Sequence playercontroller::laserSequence(sk::ObjectRef laser, sk::ObjectRef laserCamera) {
    co_await sk::waitSeconds(kLaserSeconds);
    laser->require<sk::Animator>().setBool("islazer", false);
    // This spends the switch, as the remaining children move up one place.
    engine().destroy(*laserCamera);
    object().require<sk::RigidBody>().setKinematic(false);
    laser->setActive(false);
}

void BallMoveScript::describe(sk::TypeBuilder<BallMoveScript>& t) {
    t.field("forward", &BallMoveScript::forward)
        .field("right", &BallMoveScript::right)
        .field("ball", &BallMoveScript::ball)
        .field("speed", &BallMoveScript::speed);
    t.op("forwardButtonDown", &BallMoveScript::forwardButtonDown)
        .op("forwardButtonUp", &BallMoveScript::forwardButtonUp)
        .op("rightButtonDown", &BallMoveScript::rightButtonDown)
        .op("rightButtonUp", &BallMoveScript::rightButtonUp);
}

// Both flags are scene fields, so a value loaded as true is dropped and the ball waits for a
// button.
void BallMoveScript::onFirstFrame() { forward = right = false; }

void BallMoveScript::physicsStep() {
    const float dt = deltaTime();
    // Scaled by the step length, unlike the push in playercontroller: speed 10 and a step of 0.02
    // s give a force of 0.2. It acts along fixed +Z, whichever way the ball has been turned.
    if (forward) ball->addForce(sk::Vec3(0, 0, dt * speed));
    if (right) ball->object().transform().rotate(sk::Vec3(dt * 20, 0, 0), sk::Space::Self);
}
