// Makes the bus chosen in the garage appear: on creation of a level scene it
// activates that bus's object among all the garage's buses.
#pragma once

#include "engine/engine.h"

class VehicleManagerScript : public sk::Behaviour {
    SK_TYPE(VehicleManagerScript, sk::Behaviour)
public:
    sk::Array<sk::ObjectRef> Cars;  // entry i is bus i + 1
    static sk::ObjectRef SelectedCar;  // the chosen bus
    static int car_no;                 // its index, "SelectedBus" - 1

    static void describe(sk::TypeBuilder<VehicleManagerScript>& t) { t.field("Cars", &VehicleManagerScript::Cars); }
    void onCreate() override;
};
