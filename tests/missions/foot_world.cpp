/*
 * Starts a small scene file as a playable level and drives it through the on-screen controls. The
 * constructor stores the bus choice, builds the level as a code scene and confirms the objective,
 * so a test begins with play under way. Controls and bus moves only queue input or change
 * positions; their effects show once frames() steps the engine at 60 frames a second.
 */
#include "foot_world.h"

#include "engine/save_store.h"
#include "engine/scene_file.h"
#include "engine/scene_manager.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_pointer.h"
#include "game_types.h"

namespace foottest {

namespace {
constexpr int kThumb = 7;
const sk::Vec2 kStickCentre{200, 200};
}  // namespace

FootWorld::FootWorld(const std::string& scene, int selectedBus) {
    skapp::registerGameTypes();
    ads.reset();
    ads::AdService::get().attach(e, ads::AdSettings{});
    // Stored before the scene is built, so scripts find the choice when they start; 0 leaves the
    // store untouched.
    if (selectedBus != 0) e.store().setInt("SelectedBus", selectedBus);
    const std::string path = std::string(SK_TEST_SCENES) + "/" + scene;
    e.scenes().addCodeScene("Level", [this, path](sk::Engine& en) {
        loaded = sk::loadSceneFile(en, path, en.config().contentDir);
        level = playtest::buildLevel(en, 300);
    });
    e.scenes().addCodeScene("Level1", [](sk::Engine& en) { en.createObject("ball-run tracks"); });
    e.scenes().addCodeScene("MainMenu 1", [](sk::Engine& en) { en.createObject("main menu"); });
    e.scenes().switchTo(0);
    frames();
    // Skipped when loading failed, so that the test can report `loaded` itself.
    if (loaded) level.objective->OkButtonClicked();
    frames();
}

FootWorld::~FootWorld() { ads::AdService::get().detach(); }

sk::SceneObject& FootWorld::at(const char* path) {
    sk::SceneObject* o = nullptr;
    e.forEachObject([&](sk::SceneObject& s) {
        if (o) return;
        // Inactive objects too: a test looks at hidden dialogs and walkers.
        std::string full = s.name();
        // Puts each parent in front: "Door", "Bus3/Door", "Cars/Bus3/Door".
        for (sk::SceneObject* p = s.parent(); p; p = p->parent()) full = p->name() + "/" + full;
        if (full == path) o = &s;
    });
    if (!o) throw std::runtime_error(std::string("no object ") + path);
    return *o;
}

void FootWorld::frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0f / 60);
}

// Adding a half rounds to the nearest frame: 1.1 s gives 66.
void FootWorld::seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }

void FootWorld::press(const char* control) {
    player.press(control);
    frames();
}

void FootWorld::joystickDown(sk::Vec2 dir) {
    sk::UiPointer& p = sk::uiLayer(e).pointer();
    p.pointerDown(kThumb, kStickCentre);
    p.pointerMove(kThumb, kStickCentre + dir * 100.0f);
}

void FootWorld::joystickUp() { sk::uiLayer(e).pointer().pointerUp(kThumb, kStickCentre); }

void FootWorld::placeBus(int bus, sk::Vec3 position) {
    at(("Cars/Bus" + std::to_string(bus)).c_str()).transform().setPosition(position);
}

}  // namespace foottest
