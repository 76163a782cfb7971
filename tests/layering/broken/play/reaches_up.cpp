// Fixture for the layering check: never compiled.
#include "ballrun/playercontroller.h"
#include "state/keys.h"
