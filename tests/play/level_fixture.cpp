/*
 * Builds a complete level in code for tests of the level controller and runs it in a world of its
 * own. buildLevel makes the sounds, dialogs, pause menu, objective and tracks, wires them into one
 * GameplayScript and returns pointers to them. LevelWorld registers this builder among its scenes
 * and ties the advert service to its engine. A test stores its save values first, then calls
 * start(), which builds the level and runs one frame.
 */
#include "level_fixture.h"

#include "engine/save_store.h"
#include "play/register.h"

namespace playtest {

using namespace sk;

namespace {
SceneObject& with(SceneObject& o, bool active) {
    o.setActive(active);
    return o;
}
}  // namespace

Level buildLevel(Engine& e, float levelTime) {
    Level L;
    SceneObject& root = e.createDetached("Level");
    SceneObject& click = e.createObject("buttonclick", &root);
    click.add<AudioSource>();
    for (const char* name : {"GPSound", "LevelCompleteSound", "LevelFailsound"}) e.createObject(name, &root).add<AudioSource>();
    // Only the component is switched off; the object stays active, and tests find it by name and
    // read enabled().
    for (const char* name : {"LevelEnd", "LevelFailed"}) e.createObject(name, &root).add<TextLabel>().setEnabled(false);
    SceneObject& wait = e.createObject("please wait", &root);
    wait.add<Image>().setEnabled(false);
    // Must stay the first child, since the advert test reads it as child(0).
    with(e.createObject("spinner", &wait), false);

    SceneObject& player = e.createObject("Bus", &root);
    player.setTag("Player");
    L.player = &player.add<RigidBody>();

    SceneObject& hud = e.createObject("Hud", &root);
    auto& timeText = e.createObject("Time", &hud).add<TextLabel>();
    auto& levelText = e.createObject("LevelName", &hud).add<TextLabel>();
    L.button = &e.createObject("Accelerator", &hud);

    L.completeDialog = &with(e.createObject("Complete", &root), false);
    L.complete = &L.completeDialog->add<GameCompleteScript>();
    auto& reward = e.createObject("Reward", L.completeDialog).add<TextLabel>();
    for (int i = 0; i < 3; ++i) {
        SceneObject& s = with(e.createObject("Star", L.completeDialog), false);
        L.complete->stars.push_back(s.ref());
    }
    L.failDialog = &with(e.createObject("Failed", &root), false);
    L.fail = &L.failDialog->add<GameFailScript>();

    L.pausePanel = &with(e.createObject("PausePanel", &root), false);
    L.pause = &L.pausePanel->add<PauseMenuScript>();
    L.pause->PauseDialog = L.pausePanel->ref();
    for (auto [field, name] : {std::pair{&L.pause->steeringTick, "SteeringTick"}, {&L.pause->buttonsTick, "ButtonsTick"},
                               {&L.pause->TiltTick, "TiltTick"}})
        *field = e.createObject(name, L.pausePanel).ref();
    L.pause->LeftButton = e.createObject("Left", &hud).ref();
    L.pause->RightButton = e.createObject("Right", &hud).ref();
    L.pause->Steering = with(e.createObject("Steering", &hud), false).ref();

    L.objectivePanel = &e.createObject("Objective", &root);
    L.objective = &L.objectivePanel->add<ObjectiveDialogScript>();
    L.objective->ObjectiveDialog = L.objectivePanel->ref();
    L.objective->ok = e.createObject("Ok", L.objectivePanel).ref();

    SceneObject& levels = e.createObject("Levels", &root);
    SceneObject& controller = e.createObject("GameplayScript", &root);
    L.gameplay = &controller.add<GameplayScript>();
    auto& g = *L.gameplay;
    // Shares the pause menu's left and right references, so both must be filled before this line.
    g.GameButtons = {L.button->ref(), L.pause->LeftButton, L.pause->RightButton};
    g.TimeText = Ref<TextLabel>(timeText);
    g.leveltext = Ref<TextLabel>(levelText);
    g.RewardText = Ref<TextLabel>(reward);
    g.LevelTime = levelTime;
    g.GameCompleteDialog = L.completeDialog->ref();
    g.GameFailDialog = L.failDialog->ref();
    g.pausedialouge = L.pausePanel->ref();
    // Seconds left, highest first: 60 or more earns three stars, 40 two, 20 one.
    g.star1 = 60, g.star2 = 40, g.star3 = 20;
    g.Ball = player.ref();
    // One track and one ball position for each table index from 0 to 9.
    for (int i = 0; i < 10; ++i) {
        g.Levels.push_back(with(e.createObject("Track", &levels), false).ref());
        g.Levelballposition.push_back(Vec3(static_cast<float>(i), 1, 0));
    }
    // Attached last, so the tree enters the scene with its references already wired.
    e.attach(root);
    return L;
}

LevelWorld::LevelWorld(float levelTime) {
    play::registerPlayTypes();
    ads.reset();
    ads::AdService::get().attach(e, ads::AdSettings{});
    // Must be the first scene added, as start() opens index 0. levelTime is copied because the
    // builder runs after this constructor has returned.
    e.scenes().addCodeScene("Level", [this, levelTime](Engine& en) { level = buildLevel(en, levelTime); });
    e.scenes().addCodeScene("Other", [](Engine& en) { en.createObject("other scene"); });
    e.scenes().addCodeScene("Level1", [](Engine& en) { en.createObject("ball-run tracks"); });
    e.scenes().addCodeScene("MainMenu 1", [](Engine& en) { en.createObject("main menu"); });
}

// The service is shared between worlds, so it must let go of this engine before the engine is
// destroyed.
LevelWorld::~LevelWorld() { ads::AdService::get().detach(); }

void LevelWorld::start() {
    e.scenes().switchTo(0);
    e.frame(1.0f / 60);
}

SaveStore& LevelWorld::store() { return e.store(); }

}  // namespace playtest
