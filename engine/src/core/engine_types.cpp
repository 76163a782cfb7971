// Lists the engine's own component types for scene files.
#include "engine/anim/animator.h"
#include "engine/motion/path_mover.h"
#include "engine/physics/character_motor.h"
#include "engine/physics/physics_world.h"
#include "engine/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/scene_link.h"
#include "engine/visual/camera_behaviours.h"
#include "engine/visual/visuals.h"

namespace sk {

// Registers the engine's component types: whole areas through their own functions, then five
// single types directly. A new engine type has to be added here or in one of those functions
// before scene files can use it.
void registerEngineTypes() {
    registerUiTypes();
    registerVisualTypes();
    registerPhysicsTypes();
    registerAnimTypes();
    registerMotionTypes();
    registerType<CharacterMotor>();
    registerType<SmoothLookAt>();
    registerType<SmoothFollow>();
    registerType<CameraShake>();
    registerType<SceneLink>();
}

}  // namespace sk
