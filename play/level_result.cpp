// The level outcome record.
#include "play/level_result.h"

#include "engine/handle.h"
#include "engine/scene_manager.h"
#include "play/gameplay_script.h"

namespace play {

namespace {

// Engine and sceneLoad together identify the scene the other members describe. The controller is
// held through a handle, and readers check it for null before use.
struct Record {
    const sk::Engine* engine = nullptr;
    uint64_t sceneLoad = 0;  // the scene load the record belongs to
    sk::Handle<GameplayScript> controller;
    int level = 0;
    LevelOutcome outcome = LevelOutcome::None;
};

Record& record() {
    static Record r;
    return r;
}

// The record of the engine's current scene, started afresh when it is stale.
Record& current(sk::Engine& engine) {
    Record& r = record();
    const uint64_t load = engine.scenes().loadCount();
    // The engine is compared as well as the count, because two engines can both be at load 3. Only
    // one record exists, so asking about a different engine replaces it.
    if (r.engine != &engine || r.sceneLoad != load) r = Record{&engine, load, {}, 0, LevelOutcome::None};
    return r;
}

}  // namespace

LevelResult levelResult(sk::Engine& engine) {
    Record& r = current(engine);
    LevelResult out;
    out.outcome = r.outcome;
    GameplayScript* g = r.controller.get();
    // The outcome is copied before this return, so a loss reported in a scene without a controller
    // still comes through.
    if (!g) return out;
    out.hasController = true;
    out.level = r.level;
    out.timeLeft = g->currentTime;
    // Derived on each call and not written to the record. An outcome already reported takes
    // precedence over the visible dialog.
    if (out.outcome == LevelOutcome::None) {
        sk::SceneObject* fail = g->GameFailDialog.get();
        if (fail && fail->activeInHierarchy()) out.outcome = LevelOutcome::Lost;
    }
    return out;
}

void reportLevelSetUp(GameplayScript& controller, int level) {
    Record& r = current(controller.engine());
    r.controller = sk::Handle<GameplayScript>(&controller);
    r.level = level;
    r.outcome = LevelOutcome::None;
}

void reportLevelWon(sk::Engine& engine) {
    Record& r = current(engine);
    // The first ending stands: a loss reported after a win leaves Won in place until the next
    // set-up or scene load.
    if (r.outcome == LevelOutcome::None) r.outcome = LevelOutcome::Won;
}

void reportLevelLost(sk::Engine& engine) {
    Record& r = current(engine);
    if (r.outcome == LevelOutcome::None) r.outcome = LevelOutcome::Lost;
}

}  // namespace play
