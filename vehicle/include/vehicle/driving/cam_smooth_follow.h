// A simpler chase camera of the parking scenes: it follows the "ParkingPivot"
// of the chosen bus with the same smoothing as the driving camera's chase view
// and looks at the pivot's centre of mass.
#pragma once

#include "engine/engine.h"

class CamSmoothFollow : public sk::Behaviour {
    SK_TYPE(CamSmoothFollow, sk::Behaviour)
public:
    sk::ObjectRef target;
    float distance = 10;
    float height = 5;
    float targetHeightRatio = 0.5f;
    float heightDamping = 2;
    float rotationDamping = 3;
    bool followVelocity = true;
    float velocityDamping = 5;
    sk::Vec3 lastPos{0};
    sk::Vec3 currentVelocity{0};
    float wantedRotationAngle = 0;
    bool reset = true;  // the smoothing starts over from the target's pose next frame

    static void describe(sk::TypeBuilder<CamSmoothFollow>& t);

    void onFirstFrame() override;
    void afterFrame() override;
};
