/*
 * Defines the single copy of each shared static with its value at program start: environment 1,
 * everything else zero or false.
 */
#include "state/shared_statics.h"

namespace state {

int32_t PlayerControllerStatics::coinscore = 0;
float PlayerControllerStatics::moveHorizontal = 0;
float PlayerControllerStatics::moveVertical = 0;

bool StuntFinalPositionStatics::isOver = false;

int32_t GameConstantsStatics::enviormentNo = 1;

}  // namespace state
