// The front end as the game starts it: the game's types, the offline adverts,
// the build list of the content directory and its scenes. Scenes the menus
// lead to that this build list lacks stand in as empty code scenes, so that a
// test can see where a button leads.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "bots/player.h"
#include "engine/platform.h"
#include "engine/registry.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "engine/ui/widgets.h"
#include "game_types.h"
#include "test_world.h"

namespace menustest {

// The route list's script belongs with the level selection; "MainMenu" is
// played once both are in the build.
inline bool routeListBuilt() {
    skapp::registerGameTypes();
    return sk::TypeRegistry::global().find("LevelSelectionScriptScroll") != nullptr;
}

class FrontWorld {
public:
    explicit FrontWorld(bool adsFill = true) {
        skapp::registerGameTypes();
        ads::ScriptedAds(ads::AdService::get()).reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        ads.setFill(adsFill);
        EXPECT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
        for (const char* name : {"LevelSelection", "BusSelection", "Level1"})
            if (e.scenes().indexOf(name) < 0) e.scenes().addCodeScene(name, [](sk::Engine&) {});
    }
    ~FrontWorld() { ads::AdService::get().detach(); }
    FrontWorld(const FrontWorld&) = delete;
    FrontWorld& operator=(const FrontWorld&) = delete;

    // Opens a scene as a load from another scene would, and runs its first frame.
    void open(const std::string& scene) {
        ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf(scene))) << world.logText();
        e.frame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(kFrame);
    }
    // A tap on a control, handled in the coming frame, and the scene switch it
    // asks for, which happens at the start of the frame after.
    void tap(const std::string& control) {
        ASSERT_TRUE(player.press(control)) << control << "\n" << world.logText();
        frames(2);
    }
    bool shown(const std::string& path) const { return e.find(path) != nullptr; }
    const std::string& scene() const { return e.scenes().activeName(); }
    sk::SaveStore& store() { return e.store(); }
    int clicks() {
        sk::SceneObject* o = e.find("buttonclick");
        return o ? o->get<sk::AudioSource>()->playCount() : -1;
    }

    static constexpr float kFrame = 1.0f / 60;
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    sktools::Player player{e};
    ads::ScriptedAds ads{ads::AdService::get()};
};

}  // namespace menustest
