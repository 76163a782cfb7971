// The main menu's slideshow: four pictures, one shown at a time, each for 6 s
// of game time, 1, 2, 3, 4, 1, ...
#pragma once

#include <cstdint>

#include "engine/engine.h"

class MainMenuAnimationScript : public sk::Behaviour {
    SK_TYPE(MainMenuAnimationScript, sk::Behaviour)
public:
    sk::ObjectRef img1, img2, img3, img4;
    int32_t currentImg = 1;  // the picture shown next, 1 to 4

    static constexpr float kSlideSeconds = 6;

    static void describe(sk::TypeBuilder<MainMenuAnimationScript>& t);
    void onFirstFrame() override;
    void playAnimation();
    void HideAll();
};
