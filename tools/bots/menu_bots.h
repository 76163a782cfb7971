// Menu bots: play the game from the first screen as a person would, pressing
// the menus' on-screen controls, and hand over to the "play" bot once a level
// runs, so the run ends with that level's result.
//
//  - "menu-grid": splash, main menu, Play, the level selection; a press on a
//    locked level (nothing happens), then level 1 through the loading bar.
//  - "menu-routes": main menu, the bus routes, the first route, the first
//    environment, the garage: a rewarded video for cash, bus 2 bought and
//    selected.
//
// Each bot goes by the scene it is in, so it may start at any of the menus.
// Controls it finds by what they do (the handler their button is bound to)
// where another screen names them its own way. Where the menus lead to no
// level (a route the build lacks, a menu at the loading screen's position) the
// bot stops with an error naming the scene.
#pragma once

namespace sktools {
void registerMenuBots();
}
