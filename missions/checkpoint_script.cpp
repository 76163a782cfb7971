#include "missions/checkpoint_script.h"

#include "engine/physics/collider.h"
#include "engine/registry.h"
#include "play/objective_and_clock.h"

int32_t CheckPointScript::checkpointcount = 0;

void CheckPointScript::describe(sk::TypeBuilder<CheckPointScript>& t) {
    t.field("checkpointParent", &CheckPointScript::checkpointParent);
    t.op("enableNextCheckPoint", &CheckPointScript::enableNextCheckPoint);
}

void CheckPointScript::onFirstFrame() {
    checkpointcount = 0;
    checkpointParent = engine().require("checkpoints").ref();
    sk::log().print(checkpointParent->name());
    checkpointParent->child(checkpointcount).setActive(true);
}

void CheckPointScript::triggerEnter(sk::Collider& other) {
    if (!other.object().compareTag("sitcar")) return;
    TimeTrialScript::currenttime += kBonusSeconds;
    ++checkpointcount;
    enableNextCheckPoint();
    sk::SceneObject* checkpoint = object().parent();
    if (!checkpoint) throw sk::MissingReference("checkpoint '" + object().name() + "' has no parent");
    checkpoint->setActive(false);
    checkpoint->detach();
    // A rewind must not carry the vehicle back past a checkpoint. The recorder
    // belongs to the ball-run levels; it is reached by its registered name.
    if (const sk::TypeInfo* recorder = sk::TypeRegistry::global().find("TimeLord"))
        if (sk::Component* c = engine().findByType(*recorder)) c->call("Clear");
}

void CheckPointScript::enableNextCheckPoint() {
    if (checkpointParent->childCount() > 1) checkpointParent->child(checkpointcount).setActive(true);
    // Back to 0 after the last one too: the count names a child only during a pass.
    --checkpointcount;
}
