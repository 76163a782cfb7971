// A fixture level for the on-foot, traffic and hotel scripts: a small scene
// file from tests/missions/scenes with the level controller of the play tests
// beside it, started with the chosen bus and the objective confirmed. The
// tests press its on-screen controls as a player would.
#pragma once

#include <string>

#include "../play/level_fixture.h"
#include "engine/engine.h"
#include "bots/player.h"

namespace foottest {

struct FootWorld {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    playtest::Level level;
    ads::ScriptedAds ads{ads::AdService::get()};
    sktools::Player player{e};
    bool loaded = false;

    // `scene` is a file name under tests/missions/scenes.
    FootWorld(const std::string& scene, int selectedBus);
    ~FootWorld();

    sk::SceneObject& at(const char* path);
    template <class T>
    T& get(const char* path) {
        return at(path).require<T>();
    }
    bool shown(const char* path) { return e.find(path) != nullptr; }
    void frames(int n = 1);
    void seconds(float s);
    // A tap on an on-screen control, handled in the next frame.
    void press(const char* control);
    // Holds the joystick pushed along `dir` (x right, y up, each -1..1) until
    // `done` or `maxSeconds`; returns whether `done` came true.
    template <class Fn>
    bool walk(sk::Vec2 dir, float maxSeconds, Fn&& done);
    void joystickDown(sk::Vec2 dir);
    void joystickUp();
    // The bus moved by hand (the fixture's buses have no drive).
    void placeBus(int bus, sk::Vec3 position);
};

template <class Fn>
bool FootWorld::walk(sk::Vec2 dir, float maxSeconds, Fn&& done) {
    joystickDown(dir);
    bool reached = false;
    for (int i = 0; i < static_cast<int>(maxSeconds * 60) && !(reached = done()); ++i) frames();
    joystickUp();
    frames();
    return reached;
}

}  // namespace foottest
