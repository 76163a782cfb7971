/*
 * Runs the track scene without a window and turns a test's steps into touches, object lookups and
 * jumps of the ball. The constructor sets up types, adverts and scenes; start() must come next,
 * because the controls, the ball and the sounds exist only once the track is loaded. Touches go
 * through the UI's pointer routing, with held_ remembering which pointer belongs to which control
 * between a press and its release.
 */
#include "ballrun_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/save_store.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game_types.h"

namespace balltest {

TrackWorld::TrackWorld() {
    skapp::registerGameTypes();
    ads.reset();
    ads::AdService::get().attach(e, ads::AdSettings{});
    // Scene files are named relative to the content directory.
    const auto file = std::filesystem::relative(SK_BALLRUN_SCENES "/ballrun_track.json", e.config().contentDir);
    // Must stay the first scene added, since start() switches to position 0.
    e.scenes().addFileScene("Track", file.string());
    e.scenes().addCodeScene("Level1", [](sk::Engine& en) { en.createObject("ball-run tracks"); });
    e.scenes().addCodeScene("MainMenu 1", [](sk::Engine& en) { en.createObject("main menu"); });
    e.scenes().addFileScene("Proving Ground", "scenes/proving_ground.json");
}

// The advert service is shared by the whole process and must not keep hold of an engine that is
// about to go.
TrackWorld::~TrackWorld() { ads::AdService::get().detach(); }

void TrackWorld::start(int level) {
    // Stored before the switch, so the scene's scripts find the level when they start.
    e.store().setInt("CurrentLevel", level);
    ASSERT_TRUE(e.scenes().switchTo(0)) << world.logText();
    e.frame(1.0f / 60);
}

sk::SceneObject& TrackWorld::get(const std::string& path) {
    if (sk::SceneObject* o = e.find(path)) return *o;
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    // Destroyed roots are skipped, so after a reload the old scene's objects are not returned.
    for (auto& r : e.roots()) {
        if (r->isDestroyed() || r->name() != root) continue;
        if (slash == std::string::npos) return *r;
        if (sk::SceneObject* o = r->findChild(path.substr(slash + 1))) return *o;
    }
    throw sk::MissingReference("fixture: no '" + path + "'");
}

int TrackWorld::pointerFor(const std::string& control) {
    for (int i = 0; i < 8; ++i)
        if (held_[i] == control) return 20 + i;
    for (int i = 0; i < 8; ++i)
        if (held_[i].empty()) {
            // The first control held gets pointer 20, the next 21, up to 27 for the eighth.
            held_[i] = control;
            return 20 + i;
        }
    ADD_FAILURE() << "too many controls held";
    return 29;
}

void TrackWorld::hold(const std::string& control) {
    // A touch at the control's centre, through the pointer routing.
    sk::SceneObject& c = get(control);
    sk::UiRect* rect = c.get<sk::UiRect>();
    ASSERT_NE(rect, nullptr) << control;
    sk::uiLayer(e).pointer().pointerDown(pointerFor(control), rect->center());
}

void TrackWorld::release(const std::string& control) {
    const int id = pointerFor(control);
    // Uses find, not get, because the press may have hidden or removed the control; the pointer
    // still has to go up and its slot be freed.
    sk::SceneObject* c = e.find(control);
    sk::UiRect* rect = c ? c->get<sk::UiRect>() : nullptr;
    sk::uiLayer(e).pointer().pointerUp(id, rect ? rect->center() : sk::Vec2(0));
    held_[id - 20].clear();
}

void TrackWorld::tap(const std::string& control) {
    hold(control);
    release(control);
}

void TrackWorld::place(sk::Vec3 p) {
    ball().transform().setPosition(p);
    body().setVelocity(sk::Vec3(0));
    body().setAngularVelocity(sk::Vec3(0));
}

int TrackWorld::played(const std::string& sound) {
    return static_cast<int>(get("Sounds/" + sound).get<sk::AudioSource>()->playCount());
}

}  // namespace balltest
