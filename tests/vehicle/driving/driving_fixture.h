// A bus on a road with the driving screen around it: the chase camera
// ("Main Camera"), the bus's driving input, and on-screen pedals that a test
// presses through the UI pointer as a player's finger would.
//
//     DrivingWorld w;
//     w.settle();
//     w.hold(w.accelerator);   // finger down on the pedal
//     w.seconds(3);
//     w.letGo(w.accelerator);
#pragma once

#include <string>

#include "bus_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "engine/visual/camera.h"
#include "vehicle/driving/steering_wheel.h"
#include "vehicle/driving/vehicle_camera_controller.h"
#include "vehicle/driving/vehicle_standard_input.h"

namespace drivingtest {

// An on-screen control: a UI element with an image at `centre` (reference pixels).
sk::SceneObject& addControl(sk::Engine& engine, const std::string& name, sk::Vec2 centre,
                            sk::Vec2 size = sk::Vec2(120, 120));
// The control's pointer trigger with one binding on press and one on release.
sk::PointerTrigger& bindPress(sk::SceneObject& control, sk::Binding down, sk::Binding up);
// A button whose click calls the binding.
sk::Button& bindClick(sk::SceneObject& control, sk::Binding click);

// The driving camera, named and tagged as the scene's main camera, following `target`.
VehicleCameraController& addDrivingCamera(sk::Engine& engine, sk::SceneObject* target);

struct DrivingOptions {
    vehicletest::BusOptions bus;
    bool steeringWheel = false;  // add the on-screen wheel, steering the bus
};

class DrivingWorld : public vehicletest::BusWorld {
public:
    explicit DrivingWorld(const DrivingOptions& options = {});

    sk::UiPointer& pointer() { return sk::uiLayer(engine()).pointer(); }
    // A finger on the control's centre (one finger per control, so pedals
    // can be held together).
    void hold(sk::SceneObject* control);
    void letGo(sk::SceneObject* control);
    int fingerOf(const sk::SceneObject* control) const;

    VehicleController& bus() { return *BusWorld::bus.controller; }
    sk::Transform& busPose() { return BusWorld::bus.root->transform(); }

    VehicleCameraController* camera = nullptr;
    sk::Camera* lens = nullptr;
    VehicleStandardInput* input = nullptr;
    sk::SceneObject* accelerator = nullptr;
    sk::SceneObject* brake = nullptr;
    sk::SceneObject* wheelImage = nullptr;  // with the SteeringWheel, if asked for
    SteeringWheel* wheel = nullptr;
};

}  // namespace drivingtest
