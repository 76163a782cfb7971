/*
 * Moves the player between driving and walking, and leads the level to its ending. Stepping out
 * freezes the buses and shows the walker; stepping in reverses that through CarKinematicFalse.
 * Confirming the dialog on foot starts a chain of delayed calls: the dance offer, an optional
 * dance, and then the completed game. A separate pointer component follows the selected bus. The
 * scripts find each other by type through the engine, so each one asked for must be present in the
 * scene.
 */
#include "missions/exit_car.h"

#include "foot_helpers.h"
#include "missions/fine_position.h"
#include "play/gameplay_script.h"

using missions::foot::show;

void ExitCarScript::describe(sk::TypeBuilder<ExitCarScript>& t) {
    t.field("playerPos1", &ExitCarScript::playerPos1)
        .field("playerPos2", &ExitCarScript::playerPos2)
        .field("playerPos3", &ExitCarScript::playerPos3)
        .field("playerPos4", &ExitCarScript::playerPos4)
        .field("playerPos5", &ExitCarScript::playerPos5)
        .field("player", &ExitCarScript::player)
        .field("joystick", &ExitCarScript::joystick)
        .field("carKinematic1", &ExitCarScript::carKinematic1)
        .field("carKinematic2", &ExitCarScript::carKinematic2)
        .field("carKinematic3", &ExitCarScript::carKinematic3)
        .field("carKinematic4", &ExitCarScript::carKinematic4)
        .field("carKinematic5", &ExitCarScript::carKinematic5)
        .field("exitCarButton", &ExitCarScript::exitCarButton)
        .field("PlayerAnimator", &ExitCarScript::PlayerAnimator)
        .field("FakePoliceMan", &ExitCarScript::FakePoliceMan)
        .field("MyJoystick", &ExitCarScript::MyJoystick)
        .field("GPsound", &ExitCarScript::GPsound)
        .field("Dancesound", &ExitCarScript::Dancesound)
        .field("DanceDialog", &ExitCarScript::DanceDialog)
        .field("speedmeter", &ExitCarScript::speedmeter);
    // The delayed calls below use these names as strings, so a renamed operation must be changed
    // in both places.
    t.op("ExitCarClicked", &ExitCarScript::ExitCarClicked)
        .op("CarKinematicFalse", &ExitCarScript::CarKinematicFalse)
        .op("OkButtonclicked", &ExitCarScript::OkButtonclicked)
        .op("ShowDancingDialog", &ExitCarScript::ShowDancingDialog)
        .op("DanceDialogYesButtonClicked", &ExitCarScript::DanceDialogYesButtonClicked)
        .op("DanceDialogNoButtonClicked", &ExitCarScript::DanceDialogNoButtonClicked)
        .op("InvokeGameCompleteAfterDance", &ExitCarScript::InvokeGameCompleteAfterDance)
        .op("InvokeGameCompleteWithoutDance", &ExitCarScript::InvokeGameCompleteWithoutDance)
        .op("StartDance", &ExitCarScript::StartDance)
        .op("Gamecomplete", &ExitCarScript::Gamecomplete);
}

void ExitCarScript::setKinematicAll(bool on) {
    // All five buses, the inactive ones too, in bus order.
    for (sk::Ref<sk::RigidBody>* body : {&carKinematic1, &carKinematic2, &carKinematic3, &carKinematic4, &carKinematic5})
        (*body)->setKinematic(on);
}

// The level's ending hides the game buttons, which the walker's controls are
// not among (stepping out hides those): out of time on foot, they go with the
// rest once the outcome screen is up.
void ExitCarScript::everyFrame() {
    if (GameplayScript::isGameComplete && joystick && joystick->activeSelf()) show(joystick, false);
}

// Swaps the driving controls for the walker's and puts the walker at the exit marker of the
// selected bus. Only the position is taken from the marker; the walker keeps its own rotation.
void ExitCarScript::ExitCarClicked() {
    show(speedmeter, false);
    sk::log().info("Exit Car button Clicked");
    show(player, true);
    show(joystick, true);
    show(exitCarButton, false);
    engine().requireOfType<GameplayScript>().HideGameButtons();
    // Done before the bus number is looked at, so the buses are frozen for an unlisted number too.
    // A kinematic body doesn't react to forces, so the bus stays put while the player walks.
    setKinematicAll(true);
    const sk::ObjectRef* marker = nullptr;
    switch (missions::foot::selectedBus(engine())) {
        case 1: marker = &playerPos1; break;
        case 2: marker = &playerPos2; break;
        case 3: marker = &playerPos3; break;
        case 4: marker = &playerPos4; break;
        case 5: marker = &playerPos5; break;
        default: return;  // any other bus: the character stays where it was
    }
    player->transform().setPosition((*marker)->transform().position());
}

void ExitCarScript::CarKinematicFalse() { setKinematicAll(false); }

// Closes the dialog, silences GPsound and offers the dance after kDanceDialogDelay.
void ExitCarScript::OkButtonclicked() {
    engine().requireOfType<ChallanPositionScript>().DialougeBoxFalse();
    GPsound->setEnabled(false);
    callLater("ShowDancingDialog", kDanceDialogDelay);
}

void ExitCarScript::ShowDancingDialog() { show(DanceDialog, true); }

void ExitCarScript::DanceDialogYesButtonClicked() {
    // Both timers start from this press, so kCompleteAfterDance covers the wait before the dance
    // as well as the dance itself. It has to be longer than kDanceStartDelay for any dancing to be
    // seen.
    InvokeGameCompleteAfterDance();
    show(DanceDialog, false);
    callLater("StartDance", kDanceStartDelay);
}

// Skips StartDance and leaves only the shorter path to completion, timed by kCompleteWithoutDance.
void ExitCarScript::DanceDialogNoButtonClicked() {
    InvokeGameCompleteWithoutDance();
    show(DanceDialog, false);
}

void ExitCarScript::InvokeGameCompleteAfterDance() { callLater("Gamecomplete", kCompleteAfterDance); }
void ExitCarScript::InvokeGameCompleteWithoutDance() { callLater("Gamecomplete", kCompleteWithoutDance); }

void ExitCarScript::StartDance() {
    Dancesound->setEnabled(true);
    // "Harry" (the on-foot camera in our scenes) stays where it is in the
    // scene when the walker is hidden, looking at the dancer.
    sk::SceneObject* harry = PlayerAnimator->findChild("Harry");
    if (!harry) throw sk::MissingReference("'" + PlayerAnimator->name() + "' has no child 'Harry'");
    // Must come before the walker is hidden: as its child, "Harry" would be switched off along
    // with it.
    harry->detach();
    show(FakePoliceMan, true);
    // The dancer takes the walker's position before the walker disappears, so the swap happens on
    // one spot.
    FakePoliceMan->transform().setPosition(PlayerAnimator->transform().position());
    show(PlayerAnimator, false);
}

void ExitCarScript::Gamecomplete() { engine().requireOfType<GameplayScript>().ShowGameComplete(); }

void PlayerSitInCar::describe(sk::TypeBuilder<PlayerSitInCar>& t) {
    t.field("player", &PlayerSitInCar::player)
        .field("enterCarButton", &PlayerSitInCar::enterCarButton)
        .field("joystick", &PlayerSitInCar::joystick)
        .field("exitButton", &PlayerSitInCar::exitButton);
    t.op("EnterButtonClicked", &PlayerSitInCar::EnterButtonClicked);
}

void PlayerSitInCar::triggerEnter(sk::Collider& other) {
    // The tag comes from firstColliderTag rather than from the touching object directly; with any
    // tag but "sitcar" this handler does nothing.
    if (missions::foot::firstColliderTag(other) != "sitcar") return;
    show(enterCarButton, true);
    sk::log().info("here");
}

// Any collider at all: the scene's layer matrix keeps the ground and the
// buildings out of this volume, so in practice only the bus reaches it.
void PlayerSitInCar::triggerStay(sk::Collider&) { show(enterCarButton, true); }
void PlayerSitInCar::triggerLeave(sk::Collider&) { show(enterCarButton, false); }

// The way back from ExitCarClicked: the driving buttons return, the walker and its joystick go,
// and the exit button is offered again.
void PlayerSitInCar::EnterButtonClicked() {
    engine().requireOfType<GameplayScript>().ShowGameButtons();
    show(joystick, false);
    show(player, false);
    show(enterCarButton, false);
    show(exitButton, true);
    // Frees all five buses, since ExitCarClicked froze all five; without this the bus would stay
    // frozen under the driver.
    engine().requireOfType<ExitCarScript>().CarKinematicFalse();
}

void CarPointerScript::describe(sk::TypeBuilder<CarPointerScript>& t) {
    t.field("CarsParent", &CarPointerScript::CarsParent).field("SelectedCar", &CarPointerScript::SelectedCar);
}

void CarPointerScript::onFirstFrame() {
    sk::SceneObject& cars = engine().require("Cars");
    CarsParent = cars.ref();
    // Bus numbers start at 1 and children at 0, so bus 3 is child 2. The selection is read once,
    // so the pointer doesn't notice a later change.
    SelectedCar = cars.child(missions::foot::selectedBus(engine()) - 1).ref();
}

void CarPointerScript::everyFrame() {
    const sk::Transform& bus = SelectedCar->transform();
    sk::Transform& own = transform();
    const sk::Vec3 p = bus.position();
    // Follows the bus across the ground but keeps its own height: with the bus at (12, 1, 40) and
    // the pointer at height 50, it moves to (12, 50, 40).
    own.setPosition(sk::Vec3(p.x, own.position().y, p.z));
    // Only the heading comes from the bus. The pointer keeps its own x tilt, and z is held at 90,
    // so a bus leaning on a slope doesn't tip it.
    own.setEulerAngles(sk::Vec3(own.eulerAngles().x, bus.eulerAngles().y, 90));
}
