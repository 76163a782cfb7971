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
            if (L.e.find("Canvas/Hud/OnFoot/JoyStick")) ++joystickInShot;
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
// for the objective's OK. On foot, with the driving controls gone, the walker
// has a pause button where the HUD's was: it pauses the level, the clock
// stands still, and Resume brings both back; at the outcome screens it goes.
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

        const sk::Rect drivingPause = L.e.find("Canvas/Hud/PauseButton")->require<sk::UiRect>().screenRect();
        EXPECT_EQ(L.e.find("Canvas/Hud/OnFoot/PauseButton"), nullptr) << "one pause button while driving";
        L.e.runSeconds(3);  // the bus settles on its wheels
        ASSERT_TRUE(p.press("Canvas/Hud/ExitButton"));
        L.e.runFrames(2);
        EXPECT_EQ(L.e.find("Canvas/Hud/PauseButton"), nullptr) << "gone with the driving controls";
        sk::SceneObject* pause = L.e.find("Canvas/Hud/OnFoot/PauseButton");
        ASSERT_NE(pause, nullptr) << "a pause button on foot";
        const sk::Rect pr = pause->require<sk::UiRect>().screenRect();
        EXPECT_NEAR(pr.min.x, drivingPause.min.x, 0.5f);
        EXPECT_NEAR(pr.min.y, drivingPause.min.y, 0.5f);
        EXPECT_NEAR(pr.max.x, drivingPause.max.x, 0.5f);
        EXPECT_NEAR(pr.max.y, drivingPause.max.y, 0.5f);

        const GameplayScript& g = *L.e.findOfType<GameplayScript>();
        ASSERT_TRUE(p.press("Canvas/Hud/OnFoot/PauseButton"));
        L.e.runFrames(1);
        EXPECT_NE(L.e.find("Canvas/PausePanel"), nullptr);
        const float clock = g.currentTime;
        L.e.runSeconds(2);
        EXPECT_EQ(g.currentTime, clock) << "the clock stands still while paused";
        ads::ScriptedAds ads(ads::AdService::get());  // the pause button's interstitial ends first
        for (int i = 0; i < 60 * 10 && ads.isShowing(); ++i) L.e.runFrames(1);
        ASSERT_FALSE(ads.isShowing());
        const sk::Vec3 bus = L.e.find("Cars/Bus2")->transform().position();
        ASSERT_TRUE(p.press("Canvas/PausePanel/Resume"));
        L.e.runSeconds(2);
        EXPECT_EQ(L.e.find("Canvas/PausePanel"), nullptr);
        EXPECT_NEAR(g.currentTime, clock - 2, 0.1f) << "and runs again after Resume";
        EXPECT_LT(glm::length(L.e.find("Cars/Bus2")->transform().position() - bus), 0.05f) << "the parked bus stays put";
        EXPECT_NE(L.e.find("Canvas/Hud/OnFoot/PauseButton"), nullptr) << "still on foot";
        EXPECT_NE(L.e.find("Canvas/Hud/OnFoot/JoyStick"), nullptr);
        EXPECT_EQ(L.e.find("Canvas/Hud/Accelerator"), nullptr);

        if (level == 18) {  // out of time on foot: the walker's controls go with the rest
            for (int s = 0; s < 90 && !L.e.find("Canvas/LevelFail"); ++s) L.e.runSeconds(1);
            ASSERT_NE(L.e.find("Canvas/LevelFail"), nullptr);
            EXPECT_EQ(L.e.find("Canvas/Hud/OnFoot/PauseButton"), nullptr);
            EXPECT_EQ(L.e.find("Canvas/Hud/OnFoot/JoyStick"), nullptr);
        }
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
