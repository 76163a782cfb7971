// The game's menu scenes as the game starts them: every game type, the offline
// adverts under script, the build list of the content directory (its levels as
// stand-ins unless asked otherwise), and a player that presses the on-screen
// controls through the pointer router.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "bots/player.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "engine/ui/widgets.h"
#include "game_build_list.h"
#include "game_types.h"
#include "test_world.h"

namespace menutest {

class MenuWorld {
public:
    explicit MenuWorld(Levels levels = Levels::StandIn) {
        skapp::registerGameTypes();
        ads.reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        loadGameBuildList(e, levels);
    }
    ~MenuWorld() { ads::AdService::get().detach(); }
    MenuWorld(const MenuWorld&) = delete;
    MenuWorld& operator=(const MenuWorld&) = delete;

    // Switches to the scene and runs its first frame.
    void open(const std::string& scene) {
        ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf(scene))) << world.logText();
        world.frames(1);
    }
    // A tap on a control shown on screen: handled in the next frame, and seen
    // on screen the frame after, once the every-frame hooks have caught up.
    void press(const std::string& control) {
        ASSERT_TRUE(player.press(control)) << control << " is not on screen";
        world.frames(2);
    }
    bool shown(const std::string& control) const { return e.find(control) != nullptr; }
    std::string text(const std::string& label) const {
        sk::SceneObject* o = e.find(label);
        return o ? o->require<sk::TextLabel>().text : "<" + label + " not shown>";
    }
    sk::SaveStore& store() { return e.store(); }
    // The running scene is a level's stand-in.
    bool standIn() const { return e.find(kStandIn) != nullptr; }

    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    ads::ScriptedAds ads{ads::AdService::get()};
    sktools::Player player{e};
};

}  // namespace menutest
