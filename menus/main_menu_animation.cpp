/*
 * Runs a repeating timer that hides all four pictures, shows the one currentImg names and moves
 * the number on. All four references must be set in the scene, since every turn touches each of
 * them.
 */
#include "menus/main_menu_animation.h"

void MainMenuAnimationScript::describe(sk::TypeBuilder<MainMenuAnimationScript>& t) {
    t.field("img1", &MainMenuAnimationScript::img1);
    t.field("img2", &MainMenuAnimationScript::img2);
    t.field("img3", &MainMenuAnimationScript::img3);
    t.field("img4", &MainMenuAnimationScript::img4);
    t.field("currentImg", &MainMenuAnimationScript::currentImg);
    t.op("playAnimation", &MainMenuAnimationScript::playAnimation).op("HideAll", &MainMenuAnimationScript::HideAll);
}

void MainMenuAnimationScript::onFirstFrame() {
    // A menu entered from a paused level still turns its pictures.
    engine().setTimeScale(1);
    // Overrides any value set in the scene. With no initial delay, picture 1 comes at 0 s, 2 at 6
    // s, and 1 again at 24 s.
    currentImg = 1;
    callRepeating("playAnimation", 0, kSlideSeconds);
}

void MainMenuAnimationScript::playAnimation() {
    HideAll();
    switch (currentImg) {
        case 1: img1->setActive(true); break;
        case 2: img2->setActive(true); break;
        case 3: img3->setActive(true); break;
        case 4: img4->setActive(true); break;
        default: break;
    }
    // Wraps after the last picture: 3 gives 4, and 4 gives 1.
    currentImg = currentImg + 1 > 4 ? 1 : currentImg + 1;
}

void MainMenuAnimationScript::HideAll() {
    img1->setActive(false);
    img2->setActive(false);
    img3->setActive(false);
    img4->setActive(false);
}
