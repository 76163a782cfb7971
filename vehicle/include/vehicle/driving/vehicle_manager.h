// The roster of a bus level: all the garage's buses sit under the object
// tagged "Cars", and only the chosen one is driven. On the first frame the
// roster parks every bus (throttle 0, full brake), activates the chosen one,
// hands it the driving input and points the chase camera at it with the views
// of its VehicleViewConfig. Keys can switch the active bus at run time; level
// scenes leave those keys unset so that a desktop player cannot drive buses
// not yet bought, and only the test track keeps them.
#pragma once

#include "engine/engine.h"
#include "vehicle/driving/vehicle_camera_controller.h"
#include "vehicle/driving/vehicle_standard_input.h"
#include "vehicle/dynamics/vehicle_controller.h"

class VehicleManager : public sk::Behaviour {
    SK_TYPE(VehicleManager, sk::Behaviour)
public:
    sk::Array<sk::Ref<VehicleController>> vehicles;  // filled from the children of "Cars"
    int defaultVehicle = 0;
    int previousVehicleKey = 280;       // Page Up
    int nextVehicleKey = 281;           // Page Down
    int alternateNextVehicleKey = 9;    // Tab
    sk::Ref<VehicleCameraController> cameraController;
    // A driving input on the roster's own object drives whichever bus is active,
    // in place of the buses' own.
    bool overrideVehicleComponents = true;

    static void describe(sk::TypeBuilder<VehicleManager>& t);

    void onEnable() override;
    void onFirstFrame() override;
    void everyFrame() override;

    void AssignCars();
    // Makes bus i the active one; a negative index parks the active bus and
    // leaves none active; an index past the roster does nothing.
    void SelectVehicle(int index);
    void SelectPreviousVehicle();
    void SelectNextVehicle();
    void EnableVehicle(VehicleController* vehicle);
    void DisableVehicle(VehicleController* vehicle);
    void SetupVehicleComponents(VehicleController& vehicle, bool enabled);
    // The on-screen nitro button is bound here and reaches the active bus's
    // VehicleNitro, so whichever bus is driven shows its flames.
    void NitroDown();
    void NitroUp();

    int currentVehicleIndex() const { return m_currentVehicleIdx; }
    VehicleController* currentVehicle() const { return m_currentVehicle.get(); }
    VehicleStandardInput* commonInput() const { return m_commonInput.get(); }

private:
    int m_currentVehicleIdx = -1;
    sk::Ref<VehicleController> m_currentVehicle;
    sk::Ref<VehicleStandardInput> m_commonInput;
};
