#include "ballrun/stunt_final_position.h"

bool StuntFinalPosition::isOver = false;
