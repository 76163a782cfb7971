// The loading screen: a panel with a progress bar over the level selection.
// `loadingscreen` shows the panel and loads the scene at build position 3 in
// the background with its activation held; the bar follows the progress up to
// 0.9, which the engine reports exactly once the scene is read and waiting,
// and then jumps to 1 as the gate opens and the new scene takes over.
#pragma once

#include <memory>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

namespace sk {
class AsyncLoad;
}

class LoadingScreen : public sk::Behaviour {
    SK_TYPE(LoadingScreen, sk::Behaviour)
public:
    sk::ObjectRef LoadingScreenObj;
    sk::Ref<sk::Slider> slider;

    static void describe(sk::TypeBuilder<LoadingScreen>& t);
    // Starts a load of its own on every call and returns at once.
    void loadingscreen();

    // One frame of the task on a load's progress: shows it on the bar and, at
    // exactly 0.9, fills the bar and returns true (open the gate).
    static bool showProgress(sk::Slider& bar, float progress);
    const std::shared_ptr<sk::AsyncLoad>& load() const { return async; }

private:
    sk::Sequence Loading();
    std::shared_ptr<sk::AsyncLoad> async;
};
