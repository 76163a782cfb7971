// The finish of the stunt tracks. Only its shared flag exists so far; the
// finish's behaviour comes with the ball-run levels.
#pragma once

class StuntFinalPosition {
public:
    // Set once the finish has completed the level; from then on the bus input
    // holds full left lock and the handbrake.
    static bool isOver;
};
