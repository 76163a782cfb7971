/*
 * Gives the splash scene one operation, which loads the main menu.
 */
#include "menus/splash_logo.h"

#include "engine/scene_manager.h"
#include "state/scenes.h"

void logo::describe(sk::TypeBuilder<logo>& t) { t.op("next", &logo::next); }

void logo::next() { engine().scenes().load(state::kSceneMainMenu1); }
