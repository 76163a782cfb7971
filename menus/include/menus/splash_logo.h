// The splash: the logo plays its animation and `next` goes on to the main
// menu. What calls `next` (the clip's end, a tap) is set in the splash scene.
#pragma once

#include "engine/engine.h"

class logo : public sk::Behaviour {
    SK_TYPE(logo, sk::Behaviour)
public:
    static void describe(sk::TypeBuilder<logo>& t);
    void next();
};
