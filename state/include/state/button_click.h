// Every button of the menus and the level screens first plays the click sound:
// the audio source of the scene object "buttonclick". A scene without it ends
// the handler there (MissingReference), as every other missing object does.
#pragma once

namespace sk {
class Engine;
}

namespace state {
void playButtonClick(sk::Engine& engine);
}
