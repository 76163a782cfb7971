// Two small camera scripts of the ball-run scenes: one puts the main camera
// at the ball's camera anchor on the first frame; the other is a free-flying
// debug camera on the pointer and movement axes (it reads the same axes as
// the ball, so it belongs in test scenes, not on played tracks).
#pragma once

#include "engine/engine.h"

class CamTransformScript : public sk::Behaviour {
    SK_TYPE(CamTransformScript, sk::Behaviour)
public:
    sk::ObjectRef Ball;    // its first child is the camera anchor
    sk::ObjectRef camPos;  // the main camera, found on the first frame

    static void describe(sk::TypeBuilder<CamTransformScript>& t);
    void onFirstFrame() override;
};

class cameraMove : public sk::Behaviour {
    SK_TYPE(cameraMove, sk::Behaviour)
public:
    float rSpeed = 3;   // degrees per unit of pointer axis
    float mSpeed = 20;  // world units per second at full axis
    float X = 0;        // accumulated turn about the up axis, degrees
    float Y = 0;        // accumulated turn about the left axis, degrees

    static void describe(sk::TypeBuilder<cameraMove>& t);
    void everyFrame() override;
};
