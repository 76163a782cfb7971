// The ball of the ball-run tracks. Only its shared statics exist so far; the
// ball's behaviour comes with the ball-run levels.
#pragma once

#include <cstdint>

class playercontroller {
public:
    static int32_t coinscore;     // +500 per coin; the level's reward on the completion screen
    static float moveHorizontal;  // written every physics step by the ball
    static float moveVertical;
};
