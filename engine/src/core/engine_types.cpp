// Lists the engine's own component types for scene files.
#include "engine/physics/character_motor.h"
#include "engine/physics/physics_world.h"
#include "engine/registry.h"
#include "engine/ui/button.h"
#include "engine/visual/camera_behaviours.h"
#include "engine/visual/visuals.h"

namespace sk {

void registerEngineTypes() {
    registerUiTypes();
    registerVisualTypes();
    registerPhysicsTypes();
    registerType<CharacterMotor>();
    registerType<SmoothLookAt>();
    registerType<SmoothFollow>();
    registerType<CameraShake>();
}

}  // namespace sk
