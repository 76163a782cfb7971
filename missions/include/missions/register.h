// Lists every component type of this folder for scene files.
#pragma once

namespace missions {
void registerMissionsTypes();
}
