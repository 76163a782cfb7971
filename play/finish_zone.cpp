/*
 * Fires the finish bindings once when the player enters the trigger, then a second set after a
 * delay.
 */
#include "play/finish_zone.h"

#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

void FinishZone::describe(sk::TypeBuilder<FinishZone>& t) {
    t.field("onFinish", &FinishZone::onFinish)
        .field("afterFinish", &FinishZone::afterFinish)
        .field("afterSeconds", &FinishZone::afterSeconds, sk::FieldRange::atLeast(0));
    t.op("Finish", &FinishZone::Finish).op("AfterFinish", &FinishZone::AfterFinish);
}

void FinishZone::triggerEnter(sk::Collider& other) {
    // A vehicle's collider may sit on a child object without the tag, so the tag is read from the
    // body's object when there is one.
    sk::RigidBody* body = other.attachedRigidbody();
    const sk::SceneObject& who = body ? body->object() : other.object();
    if (who.tag() == "Player") Finish();
}

void FinishZone::Finish() {
    if (finished_) return;
    // Set before the bindings fire, so one that leads back to Finish returns at once.
    finished_ = true;
    sk::log().info("finish reached: " + object().name());
    for (size_t i = 0; i < onFinish.size(); ++i) onFinish.at(i).fire();
    if (!afterFinish.empty()) callLater("AfterFinish", afterSeconds);
}

void FinishZone::AfterFinish() {
    for (size_t i = 0; i < afterFinish.size(); ++i) afterFinish.at(i).fire();
}
