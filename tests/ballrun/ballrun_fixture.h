// The ball-run fixture track (scenes/ballrun_track.json) played headless: the
// level controller with its screens, the ball with its on-screen controls,
// the main lane (Start, two coins, checkpoints A and B, the finish) and a yard
// beside it holding one of each of the other pieces.
#pragma once

#include <string>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "ballrun/playercontroller.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene_manager.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_pointer.h"
#include "play/gameplay_script.h"
#include "test_world.h"

namespace balltest {

struct TrackWorld {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    ads::ScriptedAds ads{ads::AdService::get()};

    // "Track" (position 0), stand-ins for "Level1" and "MainMenu 1", and Proving Ground.
    TrackWorld();
    ~TrackWorld();
    // Switches to the track with "CurrentLevel" = level and runs its first frame.
    void start(int level = 0);
    // Presses the objective dialog's OK as a player would.
    // (Its click is handled in the next frame, which this runs.)
    void pressOk() {
        tap("Canvas/ObjectiveDialog/OkButton");
        frames(1);
    }

    // On-screen controls: hold / release keep one pointer per control.
    void hold(const std::string& control);
    void release(const std::string& control);
    void tap(const std::string& control);  // press and release in one frame's events

    void frames(int n) { e.runFrames(n); }
    void seconds(float s) { e.runSeconds(s); }
    // An object by path from a root, shown or hidden.
    sk::SceneObject& get(const std::string& path);
    sk::SceneObject& ball() { return get("Ball"); }
    sk::RigidBody& body() { return *ball().get<sk::RigidBody>(); }
    playercontroller& controller() { return *ball().get<playercontroller>(); }
    GameplayScript& level() { return *e.findOfType<GameplayScript>(); }
    // Puts the ball at rest at a place (a jump of its body at the next step).
    void place(sk::Vec3 p);
    int played(const std::string& sound);  // times the named sound object played

private:
    int pointerFor(const std::string& control);
    std::string held_[8];
};

}  // namespace balltest
