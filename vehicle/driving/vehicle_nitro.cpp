#include "vehicle/driving/vehicle_nitro.h"

#include "engine/visual/camera.h"

bool VehicleNitro::NitroClicked = false;

void VehicleNitro::describe(sk::TypeBuilder<VehicleNitro>& t) {
    t.field("mode", &VehicleNitro::mode)
        .field("value", &VehicleNitro::value)
        .field("maxVelocity", &VehicleNitro::maxVelocity)
        .field("startLook", &VehicleNitro::startLook)
        .field("EndLook", &VehicleNitro::EndLook)
        .field("isnitrofinish", &VehicleNitro::isnitrofinish)
        .field("Car1AfterBurner1", &VehicleNitro::Car1AfterBurner1)
        .field("Car1AfterBurner2", &VehicleNitro::Car1AfterBurner2)
        .field("Nitrobutton1", &VehicleNitro::Nitrobutton1)
        .field("MainCameraController", &VehicleNitro::MainCameraController)
        .field("isNitro", &VehicleNitro::isNitro)
        .field("isambient", &VehicleNitro::isambient);
    t.op("NitroButtonClickedDown1", &VehicleNitro::NitroButtonClickedDown1)
        .op("NitroButtonClickedUp1", &VehicleNitro::NitroButtonClickedUp1);
}

void VehicleNitro::onCreate() {
    if (sk::SceneObject* cam = engine().find(sk::kMainCameraName))
        MainCameraController = cam->get<VehicleCameraController>();
    // A bus names its own flames (a prefab's paths stay inside the bus); only
    // a nitro given none takes the scene's first flames by name, so with several
    // buses in a scene each one lights its own.
    if (!Car1AfterBurner1) Car1AfterBurner1 = engine().find("Afterburner1");
    if (!Car1AfterBurner2) Car1AfterBurner2 = engine().find("Afterburner2");
}

void VehicleNitro::onEnable() { m_rigidbody = get<sk::RigidBody>(); }

void VehicleNitro::onFirstFrame() {
    isnitrofinish = true;
    NitroClicked = false;
    showFlames(false);
}

void VehicleNitro::showFlames(bool on) {
    Car1AfterBurner1->setActive(on);
    Car1AfterBurner2->setActive(on);
}

void VehicleNitro::NitroButtonClickedDown1() {
    NitroClicked = true;
    showFlames(true);
}

void VehicleNitro::NitroButtonClickedUp1() {
    NitroClicked = false;
    showFlames(false);
}

void VehicleNitro::physicsStep() {
    sk::Camera* cam = sk::mainCamera(engine());
    if (!cam) throw sk::MissingReference("no main camera for the nitro's view");
    float& fov = cam->fieldOfView;
    const float dt = deltaTime();

    if (mode == Mode::Acceleration) {
        sk::RigidBody& body = m_rigidbody.deref();
        // At or above the limit isNitro keeps its value: a boost that reached
        // the limit keeps the wide view without pushing.
        if (NitroClicked && sk::magnitude(body.velocity()) < maxVelocity) {
            isNitro = true;
            body.addRelativeForce(sk::Vec3(0, 0, value), sk::ForceMode::Acceleration);
            if (fov < EndLook) fov += kWidenRate * dt;
            if (fov > EndLook) fov = EndLook;
        }
        if (!NitroClicked) isNitro = false;
    }
    if (fov > startLook && !isNitro) fov -= kNarrowRate * dt;
    if (fov < startLook && !isNitro) fov = startLook;
}
