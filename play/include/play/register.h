// Lists the level-play component types for scene files.
#pragma once

namespace play {
void registerPlayTypes();
}
