// The on-foot bus levels played through by their scripted player with each
// of the five buses, and soaked with random input: the traffic stops end in
// the fine (with and without the dance) and the hotel levels in the valet's
// parking, within the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "bots/player.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "engine/ui/ui_rect.h"
#include "game_types.h"
#include "matrix.h"
#include "missions/traffic_stop.h"
#include "play/gameplay_script.h"
#include "test_world.h"

namespace {

struct FootLevel {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();

    FootLevel(int level, int bus) {
        skapp::registerGameTypes();
        sktools::registerStandardBots();
        ads::ScriptedAds(ads::AdService::get()).reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        e.store().setInt("CurrentLevel", level);
        e.store().setInt("SelectedBus", bus);
        EXPECT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
        EXPECT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Level" + std::to_string(level)))) << world.logText();
    }
    ~FootLevel() { ads::AdService::get().detach(); }
    // Errors other than the bot's own notes (a control it let go of after the HUD hid it).
    size_t gameErrors() const {
        size_t n = 0;
        for (const auto& l : sk::log().captured())
            if (l.rfind("error: ", 0) == 0 && l.find("error: bot: ") != 0) ++n;
        return n;
    }
};

struct LevelRun {
    int level;
    int bus;
};

class FootLevels : public ::testing::TestWithParam<LevelRun> {};

TEST_P(FootLevels, TheScriptedPlayerFinishesWithinTheClock) {
    const LevelRun r = GetParam();
    FootLevel L(r.level, r.bus);
    sktools::BotRunner bot(L.e, sktools::findBot("play"));
    bool won = false;
    int handOverShots = 0, joystickInShot = 0;  // seconds of the hotel's hand-over shot, and of the joystick in it
    for (int s = 0; s < 330 && !won && !bot.gaveUp(); ++s) {
        L.e.runSeconds(1);
        won = L.e.find("Canvas/LevelComplete") != nullptr;
        if (L.e.find("HandOver/HandOverCamera")) {
            ++handOverShots;
            if (L.e.find("Canvas/Hud/JoyStick")) ++joystickInShot;
        }
    }
    ASSERT_TRUE(won) << L.world.logText();
    const GameplayScript* g = L.e.findOfType<GameplayScript>();
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->currentTime, g->star1) << "three stars for the scripted player";
    EXPECT_EQ(L.e.store().getInt("level" + std::to_string(r.level + 1) + "stars", 0), 3);
    EXPECT_EQ(L.gameErrors(), 0u) << L.world.logText();
    if (r.level <= 18) {
        EXPECT_TRUE(L.world.logged("Working"));
        EXPECT_TRUE(L.world.logged("joystick false"));
        EXPECT_EQ(L.e.find("FakePoliceMan") != nullptr, r.level == 17) << "the first traffic stop dances";
        // The fined driver, out of the car, stands clear of the policeman (and of the dancer's arms).
        sk::SceneObject* car = TrafficStop::TrafficCar.get();
        ASSERT_NE(car, nullptr);
        sk::SceneObject* driver = car->findChild("parking pathParent/Driver");
        ASSERT_NE(driver, nullptr);
        EXPECT_TRUE(driver->activeInHierarchy());
        sk::SceneObject* police = L.e.find(r.level == 17 ? "FakePoliceMan" : "Policeman");
        ASSERT_NE(police, nullptr);
        const sk::Vec3 gap = driver->transform().position() - police->transform().position();
        EXPECT_GT(std::hypot(gap.x, gap.z), 0.9f) << "a step apart, not inside each other";
    } else {
        EXPECT_TRUE(L.world.logged("parking boy is here"));
        EXPECT_GE(handOverShots, 2) << "the 3 s hand-over shot";
        EXPECT_EQ(joystickInShot, 0) << "nobody walks during the hand-over";
    }
}

// The on-foot levels' driving screen is the bus levels' one: the dial where it
// is in Level11, and it, the exit button and the driving controls all waiting
// for the objective's OK.
TEST(FootLevelHud, TheDialAndTheExitButtonWaitForTheOkAndTheDialSitsWhereTheBusLevelsHaveIt) {
    sk::Rect busLevelDial;
    {
        FootLevel L(11, 1);  // a bus level, opened the same way
        sktools::Player p(L.e);
        L.e.runFrames(2);
        ASSERT_TRUE(p.press("Canvas/ObjectiveDialog/OkButton"));
        L.e.runFrames(2);
        sk::SceneObject* dial = L.e.find("Canvas/Hud/Speedometer");
        ASSERT_NE(dial, nullptr);
        busLevelDial = dial->require<sk::UiRect>().screenRect();
    }
    for (int level = 17; level <= 20; ++level) {
        SCOPED_TRACE(level);
        FootLevel L(level, 2);
        sktools::Player p(L.e);
        L.e.runFrames(2);
        for (const char* c : {"Canvas/Hud/Gauges/Speedometer", "Canvas/Hud/ExitButton", "Canvas/Hud/Accelerator"})
            EXPECT_EQ(L.e.find(c), nullptr) << c << " behind the objective dialog";
        ASSERT_TRUE(p.press("Canvas/ObjectiveDialog/OkButton"));
        L.e.runFrames(2);
        for (const char* c : {"Canvas/Hud/Gauges/Speedometer", "Canvas/Hud/ExitButton", "Canvas/Hud/Accelerator"})
            EXPECT_NE(L.e.find(c), nullptr) << c << " once the level runs";
        sk::SceneObject* dial = L.e.find("Canvas/Hud/Gauges/Speedometer");
        ASSERT_NE(dial, nullptr);
        const sk::Rect r = dial->require<sk::UiRect>().screenRect();
        EXPECT_NEAR(r.min.x, busLevelDial.min.x, 0.5f);
        EXPECT_NEAR(r.min.y, busLevelDial.min.y, 0.5f);
        EXPECT_NEAR(r.max.x, busLevelDial.max.x, 0.5f);
        EXPECT_NEAR(r.max.y, busLevelDial.max.y, 0.5f);
    }
}

// Soaked with the first bus and the longest one.
class FootLevelSoak : public ::testing::TestWithParam<LevelRun> {};

TEST_P(FootLevelSoak, RandomInputForAMinuteBreaksNothing) {
    const LevelRun r = GetParam();
    FootLevel L(r.level, r.bus);
    sktools::BotRunner bot(L.e, sktools::findBot("soak"));
    L.e.runSeconds(60);
    EXPECT_EQ(L.world.loggedCount("error: soak: NaN pose"), 0u) << L.world.logText();
    EXPECT_EQ(L.gameErrors(), 0u) << L.world.logText();
}

std::vector<LevelRun> runs(std::initializer_list<int> buses) {
    std::vector<LevelRun> out;
    for (int level = 17; level <= 20; ++level)
        for (int bus : buses) out.push_back({level, bus});
    return out;
}

std::vector<LevelRun> everyBusRuns() {
    std::vector<LevelRun> out;
    for (int level = 17; level <= 20; ++level)
        for (int bus : sktest::busesFor(level)) out.push_back({level, bus});
    return out;
}

std::string runName(const ::testing::TestParamInfo<LevelRun>& info) {
    return "Level" + std::to_string(info.param.level) + "Bus" + std::to_string(info.param.bus);
}

INSTANTIATE_TEST_SUITE_P(EachBus, FootLevels, ::testing::ValuesIn(everyBusRuns()), runName);
INSTANTIATE_TEST_SUITE_P(FirstAndLongestBus, FootLevelSoak, ::testing::ValuesIn(runs({1, 5})), runName);

}  // namespace
