/*
 * Registers the driving components with the engine's type registry, all in one call and without
 * conditions.
 */
#include "vehicle/driving/register.h"

#include "engine/registry.h"
#include "vehicle/driving/cam_smooth_follow.h"
#include "vehicle/driving/speed_meter.h"
#include "vehicle/driving/steering_wheel.h"
#include "vehicle/driving/vehicle_camera_controller.h"
#include "vehicle/driving/vehicle_manager.h"
#include "vehicle/driving/vehicle_manager_script.h"
#include "vehicle/driving/vehicle_nitro.h"
#include "vehicle/driving/vehicle_standard_input.h"
#include "vehicle/driving/vehicle_view_config.h"
#include "vehicle/driving/wheel_rotation.h"

namespace vehicle {

// The list is written by hand, so a new driving component needs its own line here and its header
// above. Each type is named once, and the calls pass nothing from one to the next.
void registerDrivingTypes() {
    sk::registerType<VehicleStandardInput>();
    sk::registerType<SteeringWheel>();
    sk::registerType<VehicleManagerScript>();
    sk::registerType<VehicleManager>();
    sk::registerType<VehicleViewConfig>();
    sk::registerType<VehicleCameraController>();
    sk::registerType<CamSmoothFollow>();
    sk::registerType<VehicleNitro>();
    sk::registerType<SpeedMeter>();
    sk::registerType<wheelrotation>();
}

}  // namespace vehicle
