/*
 * Registers the vehicle controller and the ground material manager with the engine's type
 * registry.
 */
#include "vehicle/dynamics/register.h"

#include "engine/registry.h"
#include "vehicle/dynamics/ground_material.h"
#include "vehicle/dynamics/vehicle_controller.h"

namespace vehicle {

void registerDynamicsTypes() {
    sk::registerType<VehicleController>();
    sk::registerType<GroundMaterialManager>();
}

}  // namespace vehicle
