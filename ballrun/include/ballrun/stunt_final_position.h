// The finish of the stunt tracks. Only its shared flag exists so far (kept in
// state/, where the bus input reads it); the finish's behaviour comes with the
// ball-run levels.
#pragma once

#include "state/shared_statics.h"

class StuntFinalPosition : public state::StuntFinalPositionStatics {};
