/*
 * Assembles a bus that can be driven through on-screen controls. The constructor adds the camera
 * and the input script to the bus world, then wires the pedals, and optionally a steering wheel,
 * to that script by handler name. Tests then call hold and letGo, which send pointer events to a
 * control's centre, so input takes the same path as a finger on the screen.
 */
#include "driving_fixture.h"

#include "engine/registry.h"
#include "vehicle/driving/register.h"

namespace drivingtest {

sk::SceneObject& addControl(sk::Engine& engine, const std::string& name, sk::Vec2 centre, sk::Vec2 size) {
    sk::SceneObject& o = engine.createObject(name);
    o.add<sk::UiRect>().setPoint(sk::Vec2(0), size, centre);
    o.add<sk::Image>();
    return o;
}

sk::PointerTrigger& bindPress(sk::SceneObject& control, sk::Binding down, sk::Binding up) {
    sk::PointerTrigger& t = sk::PointerTrigger::on(control);
    t.onPointerDown.push_back(std::move(down));
    t.onPointerUp.push_back(std::move(up));
    return t;
}

sk::Button& bindClick(sk::SceneObject& control, sk::Binding click) {
    sk::Button& b = control.add<sk::Button>();
    b.onClick.push_back(std::move(click));
    return b;
}

VehicleCameraController& addDrivingCamera(sk::Engine& engine, sk::SceneObject* target) {
    // Built off-scene so that its enable hook already sees its target.
    sk::SceneObject& o = engine.createDetached(std::string(sk::kMainCameraName));
    o.setTag(std::string(sk::kMainCameraTag));
    o.add<sk::Camera>();
    auto& cam = o.add<VehicleCameraController>();
    if (target) {
        cam.target = target->ref();
        const sk::Transform& t = target->transform();
        // Starts 10 units behind the target and 5 above it, already facing it.
        o.transform().setPosition(t.position() - t.forward() * 10.0f + sk::Vec3(0, 5, 0));
        o.transform().lookAt(t.position());
    }
    // Attached last, once tag, lens, target and pose are all in place.
    engine.attach(o);
    return cam;
}

DrivingWorld::DrivingWorld(const DrivingOptions& options) : BusWorld(options.bus) {
    sk::registerEngineTypes();
    vehicle::registerDrivingTypes();
    camera = &addDrivingCamera(engine(), BusWorld::bus.root);
    lens = camera->get<sk::Camera>();
    // After the camera, whose chase settings it takes on creation.
    input = &BusWorld::bus.root->add<VehicleStandardInput>();
    input->cameraminval = 6;
    input->cameramaxval = 10;

    accelerator = &addControl(engine(), "Accelerator", sk::Vec2(1150, 150));
    // Pressing sends 1 and releasing sends 0, so the throttle lasts only as long as the finger
    // stays down.
    bindPress(*accelerator, sk::bindingTo(*input, "SetRaceInput", sk::OpArg::ofFloat(1)),
              sk::bindingTo(*input, "SetRaceInput", sk::OpArg::ofFloat(0)));
    brake = &addControl(engine(), "Brake", sk::Vec2(980, 150));
    bindPress(*brake, sk::bindingTo(*input, "brakedown"), sk::bindingTo(*input, "brakeup"));

    if (options.steeringWheel) {
        wheelImage = &addControl(engine(), "Steering", sk::Vec2(200, 200), sk::Vec2(240, 240));
        wheel = &wheelImage->add<SteeringWheel>();
        wheel->UI_Element = wheelImage->get<sk::Image>();
        wheel->InputController = BusWorld::bus.root->ref();
    }
}

// Each pedal and the wheel have a finger of their own, so they can be held together and letGo
// lifts the same pointer that hold put down. Any other control gets finger 4, so two of those
// cannot be held independently.
int DrivingWorld::fingerOf(const sk::SceneObject* control) const {
    if (control == accelerator) return 1;
    if (control == brake) return 2;
    if (control == wheelImage) return 3;
    return 4;
}

void DrivingWorld::hold(sk::SceneObject* control) {
    pointer().pointerDown(fingerOf(control), control->require<sk::UiRect>().center());
}

void DrivingWorld::letGo(sk::SceneObject* control) {
    pointer().pointerUp(fingerOf(control), control->require<sk::UiRect>().center());
}

}  // namespace drivingtest
