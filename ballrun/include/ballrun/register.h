// Lists every component type of this folder for scene files.
#pragma once

namespace ballrun {
void registerBallrunTypes();
}
