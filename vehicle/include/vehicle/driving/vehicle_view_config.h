// A bus's camera views: where the chase camera looks, the driver's seat and
// front views, and the chase and orbit distances that suit its size. The
// roster hands them to the driving camera when the bus becomes active.
#pragma once

#include "engine/engine.h"

class VehicleViewConfig : public sk::Behaviour {
    SK_TYPE(VehicleViewConfig, sk::Behaviour)
public:
    sk::ObjectRef lookAtPoint;  // the camera's target (the bus itself when missing)
    sk::ObjectRef driverView;   // the Fixed view's pose
    sk::ObjectRef frontview;    // the Front view's pose
    float viewDistance = 10;    // chase and orbit distance
    float viewHeight = 3.5f;    // chase height
    float viewDamping = 3;      // chase heading smoothing
    float viewMinDistance = 3.8f;  // nearest orbit distance
    float viewMinHeight = 0;       // lowest orbit pitch, degrees

    static void describe(sk::TypeBuilder<VehicleViewConfig>& t) {
        t.field("lookAtPoint", &VehicleViewConfig::lookAtPoint)
            .field("driverView", &VehicleViewConfig::driverView)
            .field("frontview", &VehicleViewConfig::frontview)
            .field("viewDistance", &VehicleViewConfig::viewDistance)
            .field("viewHeight", &VehicleViewConfig::viewHeight)
            .field("viewDamping", &VehicleViewConfig::viewDamping)
            .field("viewMinDistance", &VehicleViewConfig::viewMinDistance)
            .field("viewMinHeight", &VehicleViewConfig::viewMinHeight);
    }
};
