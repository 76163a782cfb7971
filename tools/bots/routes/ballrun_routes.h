// The scripted players of the ten ball-run tracks of "Level1". Each rolls the
// ball along its track's racing line (content/data/ballrun_level1_routes.json,
// written with the scene by tools/content/ballrun_level1.py) with the
// on-screen controls only: forward, back, left and right held against the
// camera's quarter turn, the camera buttons when the track turns, the rewind
// once near the start, and each hazard's own timing.
#pragma once

#include <string>
#include <vector>

#include "engine/math.h"

namespace sktools {

// Registers "Level1" levels 0 to 9 with the play bot.
void registerBallrunRoutes();

// One step of a track's racing line, as the generator writes it.
struct BallrunStep {
    std::string op;      // go, start, hammer, laser, teleport, arrive, change, jet, finish
    sk::Vec3 p{0};       // where the ball's centre should pass
    float v = 0;         // speed there, m/s
    int h = 0;           // the track's heading there: 0 +z, 1 +x, 2 -z, 3 -x
    std::string target;  // the hazard's object, for the steps that watch one
};

struct BallrunRoute {
    int limit = 0;
    int rewindAfter = 0;
    std::vector<BallrunStep> steps;
};

// Reads track `level` (0-based) from the routes file; false with `error` set.
bool loadBallrunRoute(const std::string& contentDir, int level, BallrunRoute& out, std::string& error);

}  // namespace sktools
