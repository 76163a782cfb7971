/*
 * Decides which bus the player drives and points the input and the camera at it. The first frame
 * collects the controllers from the tagged object's children, parks them all and selects the
 * stored bus; later changes by key or call go through SelectVehicle. That parks the current bus
 * before it enables the next, so one bus at most is current. Enabling a bus also copies its view
 * settings to the camera controller.
 */
#include "vehicle/driving/vehicle_manager.h"

#include "engine/input.h"
#include "engine/save_store.h"
#include "state/keys.h"
#include "vehicle/driving/vehicle_nitro.h"
#include "vehicle/driving/vehicle_view_config.h"

void VehicleManager::describe(sk::TypeBuilder<VehicleManager>& t) {
    t.field("vehicles", &VehicleManager::vehicles)
        .field("defaultVehicle", &VehicleManager::defaultVehicle)
        .field("previousVehicleKey", &VehicleManager::previousVehicleKey)
        .field("nextVehicleKey", &VehicleManager::nextVehicleKey)
        .field("alternateNextVehicleKey", &VehicleManager::alternateNextVehicleKey)
        .field("cameraController", &VehicleManager::cameraController)
        .field("overrideVehicleComponents", &VehicleManager::overrideVehicleComponents);
    t.op("AssignCars", &VehicleManager::AssignCars)
        .op("SelectVehicle", &VehicleManager::SelectVehicle)
        .op("SelectPreviousVehicle", &VehicleManager::SelectPreviousVehicle)
        .op("SelectNextVehicle", &VehicleManager::SelectNextVehicle)
        .op("NitroDown", &VehicleManager::NitroDown)
        .op("NitroUp", &VehicleManager::NitroUp);
}

// The input component on the manager's own object, shared by the buses. SetupVehicleComponents
// handles its absence by using the bus's own input.
void VehicleManager::onEnable() { m_commonInput = get<VehicleStandardInput>(); }

void VehicleManager::AssignCars() {
    sk::SceneObject& cars = engine().requireWithTag("Cars");
    // The scene sizes the roster; a longer one keeps its extra entries.
    for (size_t i = 0; i < cars.childCount(); ++i) vehicles[i] = cars.child(i).get<VehicleController>();
}

void VehicleManager::onFirstFrame() {
    AssignCars();
    int n = engine().store().getInt(state::kSelectedBus, 1);
    // Without a choice from the garage (or with one that names no bus here) the
    // first bus drives.
    if (n < 1 || n > static_cast<int>(vehicles.size())) n = 1;
    // The stored number counts from 1: bus 3 is index 2.
    defaultVehicle = n - 1;
    // Parking comes before the selection, because parking a bus brakes it and can clear the shared
    // input's target.
    for (size_t i = 0; i < vehicles.size(); ++i) DisableVehicle(vehicles[i].get());
    vehicles[defaultVehicle]->object().setActive(true);
    SelectVehicle(defaultVehicle);
}

void VehicleManager::everyFrame() {
    const sk::Input& in = engine().input();
    if (in.keyDown(previousVehicleKey)) SelectPreviousVehicle();
    if (in.keyDown(nextVehicleKey) || in.keyDown(alternateNextVehicleKey)) SelectNextVehicle();
}

void VehicleManager::SelectVehicle(int index) {
    // An index past the end leaves the selection as it is. A negative one goes on: it parks the
    // current bus and selects none.
    if (index >= static_cast<int>(vehicles.size())) return;
    // The old bus must be parked first. With the shared input, parking sets its target to null,
    // which would wipe out the new bus if done afterwards.
    if (VehicleController* current = m_currentVehicle.get()) {
        DisableVehicle(current);
        m_currentVehicle = nullptr;
    }
    if (index >= 0) {
        m_currentVehicle = vehicles[index];
        EnableVehicle(m_currentVehicle.get());
    }
    // After -1 the next step reaches the first bus, and the previous step wraps to the last.
    m_currentVehicleIdx = index;
}

void VehicleManager::SelectPreviousVehicle() {
    int i = m_currentVehicleIdx - 1;
    // With five buses, going back from index 0 gives -1 and so 4. An empty list still gives -1 and
    // returns below.
    if (i < 0) i = static_cast<int>(vehicles.size()) - 1;
    if (i < 0) return;
    SelectVehicle(i);
}

void VehicleManager::SelectNextVehicle() {
    int i = m_currentVehicleIdx + 1;
    if (i >= static_cast<int>(vehicles.size())) i = 0;
    // Index 0 would be refused for an empty list, while -1 makes SelectVehicle drop the current
    // bus.
    if (vehicles.empty()) i = -1;
    SelectVehicle(i);
}

void VehicleManager::DisableVehicle(VehicleController* vehicle) {
    if (!vehicle) return;
    // The input is detached before the pedals are set, so the parked values are the last ones
    // written here.
    SetupVehicleComponents(*vehicle, false);
    // The controller keeps running: a parked bus holds itself with full brake.
    vehicle->throttleInput = 0;
    vehicle->brakeInput = 1;
}

void VehicleManager::EnableVehicle(VehicleController* vehicle) {
    if (!vehicle) return;
    SetupVehicleComponents(*vehicle, true);
    VehicleCameraController* cam = cameraController.get();
    if (!cam) return;
    if (const VehicleViewConfig* view = vehicle->get<VehicleViewConfig>()) {
        // A bus without a look-at point is followed by its own object.
        cam->target = view->lookAtPoint.get() ? view->lookAtPoint : vehicle->object().ref();
        cam->targetFixedPosition = view->driverView;
        cam->targetfrontPOS = view->frontview;
        cam->smoothFollowSettings.distance = view->viewDistance;
        cam->smoothFollowSettings.height = view->viewHeight;
        cam->smoothFollowSettings.rotationDamping = view->viewDamping;
        cam->orbitSettings.distance = view->viewDistance;
        cam->orbitSettings.minDistance = view->viewMinDistance;
        cam->orbitSettings.minVerticalAngle = view->viewMinHeight;
    } else {
        cam->target = vehicle->object().ref();
    }
    // Comes last, so the reset finds the new target and distances in place.
    cam->ResetCamera();
}

void VehicleManager::SetupVehicleComponents(VehicleController& vehicle, bool enabled) {
    VehicleStandardInput* own = vehicle.get<VehicleStandardInput>();
    VehicleStandardInput* common = m_commonInput.get();
    // A bus with its own input uses it and the shared one is switched off, unless the override is
    // set.
    if (own && common && !overrideVehicleComponents) {
        own->setEnabled(enabled);
        common->setEnabled(false);
    } else if (common) {
        if (own) own->setEnabled(false);
        common->setEnabled(true);
        // With a null target the shared input's physicsStep returns early, so a parked bus gets no
        // pedals from it.
        common->target = enabled ? &vehicle : nullptr;
    } else if (own) {
        own->setEnabled(enabled);
    }
    // Telemetry and the repair key belong to the vehicle extras, which this
    // game does not include.
}

// Passes the button to the current bus; without a current bus or a nitro on it, nothing happens.
void VehicleManager::NitroDown() {
    if (VehicleController* v = currentVehicle())
        if (VehicleNitro* n = v->get<VehicleNitro>()) n->NitroButtonClickedDown1();
}

void VehicleManager::NitroUp() {
    if (VehicleController* v = currentVehicle())
        if (VehicleNitro* n = v->get<VehicleNitro>()) n->NitroButtonClickedUp1();
}
