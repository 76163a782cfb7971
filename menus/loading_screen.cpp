/*
 * Runs the background load as a sequence that resumes once a frame. Each pass first looks for the
 * end of the load, then updates the bar, and opens the activation gate when showProgress says so.
 */
#include "menus/loading_screen.h"

#include "engine/scene_manager.h"
#include "state/scenes.h"

void LoadingScreen::describe(sk::TypeBuilder<LoadingScreen>& t) {
    t.field("LoadingScreenObj", &LoadingScreen::LoadingScreenObj);
    t.field("slider", &LoadingScreen::slider);
    t.op("loadingscreen", &LoadingScreen::loadingscreen);
}

void LoadingScreen::loadingscreen() { startSequence(Loading()); }

bool LoadingScreen::showProgress(sk::Slider& bar, float progress) {
    bar.setValue(progress);
    // The comparison is exact: 0.45 just moves the bar and returns false, while 0.9f fills it and
    // returns true.
    if (progress == 0.9f) {
        bar.setValue(1);
        return true;
    }
    return false;
}

sk::Sequence LoadingScreen::Loading() {
    LoadingScreenObj->setActive(true);
    async = engine().scenes().loadAsync(state::kLoadingScreenBuildIndex);
    // The engine has logged why it could not start the load.
    if (!async) throw sk::MissingReference("no scene at build position 3 to load");
    // The gate is closed before the first wait, so the scene can't take over before the bar is
    // filled.
    async->allowActivation = false;
    for (;;) {
        if (async->isDone()) co_return;
        if (showProgress(*slider, async->progress())) async->allowActivation = true;
        co_await sk::waitFrame();
    }
}
