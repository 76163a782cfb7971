#include "ballrun/register.h"

#include "engine/registry.h"

namespace ballrun {

void registerBallrunTypes() {
}

}  // namespace ballrun
