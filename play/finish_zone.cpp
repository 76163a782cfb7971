#include "play/finish_zone.h"

#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

void FinishZone::describe(sk::TypeBuilder<FinishZone>& t) {
    t.field("onFinish", &FinishZone::onFinish);
    t.op("Finish", &FinishZone::Finish);
}

void FinishZone::triggerEnter(sk::Collider& other) {
    sk::RigidBody* body = other.attachedRigidbody();
    const sk::SceneObject& who = body ? body->object() : other.object();
    if (who.tag() == "Player") Finish();
}

void FinishZone::Finish() {
    if (finished_) return;
    finished_ = true;
    sk::log().info("finish reached: " + object().name());
    for (size_t i = 0; i < onFinish.size(); ++i) onFinish.at(i).fire();
}
