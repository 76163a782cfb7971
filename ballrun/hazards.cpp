// Hammers, fail zones, deadly obstacles and the collision log.
#include "ballrun/hazards.h"

#include "engine/physics/collision.h"
#include "engine/visual/camera_behaviours.h"
#include "play/gameplay_script.h"

void HammerScript::describe(sk::TypeBuilder<HammerScript>& t) {
    t.field("cam", &HammerScript::cam).field("iscamshake", &HammerScript::iscamshake);
    // everyFrame() passes this same string to callLater, so a rename must change both.
    t.op("ShakeDisable", &HammerScript::ShakeDisable);
}

void HammerScript::triggerEnter(sk::Collider& other) {
    // Asked before the tag test, so untagged objects are counted too and take up slots while
    // inside.
    if (!entries_.enter(other)) return;
    if (!other.object().compareTag("Player")) return;
    iscamshake = true;
    GameplayScript& level = engine().requireOfType<GameplayScript>();
    level.HideGameButtons();
    level.GameFailForAdsCalling();
}

// The hit only raises iscamshake; the shake starts here, at the next frame update. Clearing the
// flag makes one hit start one shake and one delayed ShakeDisable(), 2 s later.
void HammerScript::everyFrame() {
    if (!iscamshake) return;
    sk::CameraShake& shake = cam->require<sk::CameraShake>();
    shake.setEnabled(true);
    shake.Shake();  // also when it was still on from an earlier hit
    callLater("ShakeDisable", kShakeSeconds);
    iscamshake = false;
}

void HammerScript::ShakeDisable() { cam->require<sk::CameraShake>().setEnabled(false); }

void StuntFailScript::triggerEnter(sk::Collider& other) {
    if (!entries_.enter(other)) return;
    if (!other.object().compareTag("Player")) return;
    GameplayScript& level = engine().requireOfType<GameplayScript>();
    level.HideGameButtons();
    level.GameFailForAdsCalling();
}

void Destroy::describe(sk::TypeBuilder<Destroy>& t) { t.field("GameFailDialog1", &Destroy::GameFailDialog1); }

// Unlike the hammer and the fail zone this does not go through GameplayScript: it removes the
// ball's object and shows the dialog itself. Objects without the tag leave both untouched.
void Destroy::collisionBegin(const sk::Collision& c) {
    sk::SceneObject& other = c.otherObject();
    if (!other.compareTag("Player")) return;
    engine().destroy(other);
    GameFailDialog1->setActive(true);
}

void CollisionDetection::collisionBegin(const sk::Collision&) { sk::log().info("Colliding"); }
