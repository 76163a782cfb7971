/*
 * Passes each effect component type to the engine's registry in a single call, so a new component
 * needs its header included and a line of its own here.
 */
#include "effects/register.h"

#include "effects/city_lighting.h"
#include "effects/emission_script.h"
#include "effects/flame_animation.h"
#include "effects/police_lights.h"
#include "effects/small_scripts.h"
#include "effects/spinners.h"
#include "engine/registry.h"

namespace effects {

void registerEffectsTypes() {
    sk::registerType<EmissionScript>();
    sk::registerType<EmissionScriptRoad>();
    sk::registerType<LensFlayerHandlerScript>();
    sk::registerType<FlameAnimation>();
    // buttonRotate declares no describe, so it brings no fields or operations of its own.
    sk::registerType<buttonRotate>();
    sk::registerType<rotate>();
    sk::registerType<RotatingPanel>();
    sk::registerType<slowmotiontest>();
    sk::registerType<testanimator>();
    sk::registerType<TestScript>();
    sk::registerType<CityLighting>();
}

}  // namespace effects
