// Things that turn: a button spinning about its own z axis, an object
// spinning about the world z axis, and a panel swinging to and fro about its
// local y axis within a range. All follow scaled game time,
// so a paused game holds them.
#pragma once

#include "engine/engine.h"

class buttonRotate : public sk::Behaviour {
    SK_TYPE(buttonRotate, sk::Behaviour)
public:
    static constexpr float kSpinRate = 1000;  // degrees per second about its own z
    void everyFrame() override;
};

class rotate : public sk::Behaviour {
    SK_TYPE(rotate, sk::Behaviour)
public:
    float speed = 0;     // degrees per second added to the z of its world Euler angles
    sk::ObjectRef trs;   // its own object, taken on the first frame

    static void describe(sk::TypeBuilder<rotate>& t);
    void onFirstFrame() override;
    void everyFrame() override;

private:
    // The last frame's turn and its angle: frames mostly repeat both, so the
    // quaternion is not worked out again from its sine and cosine.
    float stepAngle_ = 0;
    sk::Quat step_{1, 0, 0, 0};
};

class RotatingPanel : public sk::Behaviour {
    SK_TYPE(RotatingPanel, sk::Behaviour)
public:
    float direction = 0;  // sign: the way it swings; size: a factor on the rate
    float angle = 0;      // upper end of the swing, degrees; the lower end is 0

    static constexpr float kRate = 20;            // degrees per second at direction 1
    static constexpr float kReverseEvery = 1;     // seconds between direction changes

    static void describe(sk::TypeBuilder<RotatingPanel>& t);
    void onFirstFrame() override;
    void everyFrame() override;
    void changeDirection() { direction = -direction; }

    // `v` reflected back and forth into 0 .. `length`. A length of 0 or less
    // (or a value that is not a number) gives 0.
    static float pingPong(float v, float length);
};
