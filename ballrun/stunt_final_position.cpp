// The finish.
#include "ballrun/stunt_final_position.h"

#include <algorithm>

#include "engine/physics/rigid_body.h"
#include "play/gameplay_script.h"

// Ends the level when an object with the player tag enters the trigger. The first such entry turns
// off gravity on the body, starts the sequence that draws ball towards target, and separately
// schedules gamecomplete, so the win is timed from the entry and not from the ball's arrival.
// gamecomplete notifies the level and sets the shared isOver flag, which onFirstFrame clears.
void StuntFinalPosition::describe(sk::TypeBuilder<StuntFinalPosition>& t) {
    t.field("ball", &StuntFinalPosition::ball)
        .field("target", &StuntFinalPosition::target)
        .field("smooth", &StuntFinalPosition::smooth, sk::FieldRange::atLeast(0))
        .field("player", &StuntFinalPosition::player);
    t.op("gamecomplete", &StuntFinalPosition::gamecomplete);
}

// isOver is static and outlives this object; left set, it would make triggerEnter ignore the next
// level's finish.
void StuntFinalPosition::onFirstFrame() { isOver = false; }

void StuntFinalPosition::triggerEnter(sk::Collider& other) {
    // The first entry wins the level; a second one in the 3 s before the win
    // (the ball's other collider, a bounce) neither restarts the pull nor
    // completes the level again.
    if (isOver || entered_) return;
    sk::SceneObject& o = other.object();
    if (!o.compareTag(player)) return;
    // Set after the tag check, so that an untagged object does not use up the one entry.
    entered_ = true;
    sk::RigidBody* body = other.attachedRigidbody();
    if (!body) body = o.get<sk::RigidBody>();
    if (!body) throw sk::MissingReference("'" + o.name() + "' has no RigidBody");
    body->setUseGravity(false);
    startSequence(pull());
    callLater("gamecomplete", kCompleteAfter);
}

sk::Sequence StuntFinalPosition::pull() {
    for (;;) {
        const sk::Vec3 p = ball->transform().position();
        const sk::Vec3 goal = target->transform().position();
        if (sk::magnitude(goal - p) <= kArrived) break;
        // The clamp stops a long frame from overshooting: with smooth 5, a 0.1 s frame covers half
        // of the remaining gap, while a 0.5 s frame gives 2.5, cut to 1, and lands on the goal.
        ball->transform().setPosition(sk::lerp(p, goal, std::clamp(smooth * deltaTime(), 0.0f, 1.0f)));
        co_await sk::waitFrame();
    }
    co_await sk::waitSeconds(kCompleteAfter);
}

void StuntFinalPosition::gamecomplete() {
    GameplayScript& level = engine().requireOfType<GameplayScript>();
    level.HideGameButtons();
    level.GameCompleteForAdsCalling();
    isOver = true;
}
