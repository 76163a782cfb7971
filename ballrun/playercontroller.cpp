#include "ballrun/playercontroller.h"

int32_t playercontroller::coinscore = 0;
float playercontroller::moveHorizontal = 0;
float playercontroller::moveVertical = 0;
