// Shared statics that folders other than their owner's read. Each owner class
// keeps its given name and derives from its record here, so `playercontroller::
// coinscore` is the one value the level controller reads as well; only the
// owner resets it. Statics read only inside their owner's folder (or by the
// folders above it) stay in their owner's class.
#pragma once

#include <cstdint>

namespace state {

// The ball of the ball-run tracks.
struct PlayerControllerStatics {
    static int32_t coinscore;     // +500 per coin; the level's reward on the completion screen
    static float moveHorizontal;  // written every physics step by the ball
    static float moveVertical;
};

// The finish of the stunt tracks.
struct StuntFinalPositionStatics {
    // Set once the finish has completed the level; from then on the bus input
    // holds full left lock and the handbrake.
    static bool isOver;
};

// The environment chosen in the menus: 1 day, 2 dusk, 3 night. The city's
// lighting reads it on its first frame.
struct GameConstantsStatics {
    static int32_t enviormentNo;
};

}  // namespace state
