// The ball of the ball-run tracks. Only its shared statics exist so far (kept
// in state/, where the level controller reads the coin score); the ball's
// behaviour comes with the ball-run levels.
#pragma once

#include "state/shared_statics.h"

class playercontroller : public state::PlayerControllerStatics {};
