/*
 * Carries the valet mission from the entrance bay to the final spot. In both bays the triggers set
 * a flag and everyFrame fills a bar while it holds. A full bar at the entrance freezes the bus and
 * opens a dialog, whose OK enables the valet's collider; meeting the valet opens a second dialog,
 * whose OK plays the key hand-over. After it ExitCarScript's player is the valet, who takes the
 * bus to the final spot, where a full bar schedules the level's completion. The scripts find each
 * other by type through the engine, so each must exist in the scene.
 */
#include "missions/hotel_valet.h"

#include "engine/physics/collider.h"
#include "foot_helpers.h"
#include "missions/exit_car.h"
#include "play/gameplay_script.h"

using missions::foot::firstColliderTag;
using missions::foot::show;

namespace {

// The selected bus's entry among five per-bus fields; null for a bus the
// garage does not offer.
template <class T>
T* pickBus(int bus, T& b1, T& b2, T& b3, T& b4, T& b5) {
    // Returns the address of the field itself, so callers dereference twice: once for the field,
    // once for the object it refers to. Bus 3 yields &b3, while 0 or 6 yields null.
    switch (bus) {
        case 1: return &b1;
        case 2: return &b2;
        case 3: return &b3;
        case 4: return &b4;
        case 5: return &b5;
        default: return nullptr;
    }
}

}  // namespace

// ---- the bay at the hotel entrance ----------------------------------------------------------

void HotelParkingScript::describe(sk::TypeBuilder<HotelParkingScript>& t) {
    t.field("parkingimage", &HotelParkingScript::parkingimage)
        .field("isparkingtrue", &HotelParkingScript::isparkingtrue)
        .field("car1", &HotelParkingScript::car1)
        .field("car2", &HotelParkingScript::car2)
        .field("car3", &HotelParkingScript::car3)
        .field("car4", &HotelParkingScript::car4)
        .field("car5", &HotelParkingScript::car5)
        .field("parkingimageobject", &HotelParkingScript::parkingimageobject)
        .field("exitcarbutton", &HotelParkingScript::exitcarbutton)
        .field("hotelparkingpath", &HotelParkingScript::hotelparkingpath)
        .field("hotelparkingobjectivedialouge", &HotelParkingScript::hotelparkingobjectivedialouge)
        .field("parkingboypath", &HotelParkingScript::parkingboypath);
    // Makes the handlers reachable by name, as callLater needs for the ops of the other two
    // scripts.
    t.op("PlayerParkingPostionTransform", &HotelParkingScript::PlayerParkingPostionTransform)
        .op("OKhotelparkingobjectivedialougeclicked", &HotelParkingScript::OKhotelparkingobjectivedialougeclicked);
}

void HotelParkingScript::triggerEnter(sk::Collider& other) {
    if (firstColliderTag(other) != "sitcar") return;
    // Only shows the bar and raises the flag; the filling is left to everyFrame.
    parkingimage->setEnabled(true);
    isparkingtrue = true;
}

void HotelParkingScript::everyFrame() {
    sk::Image& bar = *parkingimage;
    // A full bar returns here, so the parking steps below run once per filling and not on every
    // frame the bus stands in the bay.
    if (!(bar.fillAmount() < 1) || !isparkingtrue) return;
    // The bar gains the frame time, so it takes one second from empty to full: about 60 frames of
    // 1/60 s.
    bar.setFillAmount(bar.fillAmount() + deltaTime());
    PlayerParkingPostionTransform();
}

void HotelParkingScript::PlayerParkingPostionTransform() {
    // Called after every step of the filling, so it returns until the bar is full. The exact
    // comparison needs the fill to end on 1 itself, not beyond it.
    if (parkingimage->fillAmount() != 1) return;
    engine().requireOfType<GameplayScript>().HideGameButtons();
    parkingimage->setEnabled(false);
    // A bus number outside 1 to 5 freezes nothing, but the rest of the parking still goes ahead.
    if (auto* body = pickBus(missions::foot::selectedBus(engine()), car1, car2, car3, car4, car5))
        (*body)->setKinematic(true);
    show(parkingimageobject, false);
    show(exitcarbutton, true);
    show(hotelparkingpath, false);
    show(parkingboypath, true);
    show(hotelparkingobjectivedialouge, true);
}

void HotelParkingScript::triggerLeave(sk::Collider&) {
    isparkingtrue = false;
    // Emptying the bar also rearms everyFrame, which ignores a full one: the next entry fills from
    // 0 and parks again.
    parkingimage->setFillAmount(0);
    parkingimage->setEnabled(false);
    show(parkingimageobject, true);
    show(hotelparkingpath, true);
    show(parkingboypath, false);
}

void HotelParkingScript::OKhotelparkingobjectivedialougeclicked() {
    ParkingboyScript& valet = engine().requireOfType<ParkingboyScript>();
    show(valet.arrow, true);
    show(hotelparkingobjectivedialouge, false);
    // The box collider belongs to the valet script's object; parkingboyokbuttonclicked turns it
    // off again after the meeting.
    valet.object().require<sk::BoxCollider>().setEnabled(true);
}

// ---- the valet -------------------------------------------------------------------------------

void ParkingboyScript::describe(sk::TypeBuilder<ParkingboyScript>& t) {
    t.field("fakeparkingboy", &ParkingboyScript::fakeparkingboy)
        .field("parkingboyoriginal", &ParkingboyScript::parkingboyoriginal)
        .field("myplayer", &ParkingboyScript::myplayer)
        .field("parkingboydialouge", &ParkingboyScript::parkingboydialouge)
        .field("parkingboypath", &ParkingboyScript::parkingboypath)
        .field("finalparkingpath", &ParkingboyScript::finalparkingpath)
        .field("arrow", &ParkingboyScript::arrow)
        .field("parkingcharacters", &ParkingboyScript::parkingcharacters)
        .field("parkingcamera", &ParkingboyScript::parkingcamera)
        .field("maincamerahandle", &ParkingboyScript::maincamerahandle)
        .field("businessmankey", &ParkingboyScript::businessmankey)
        .field("valletboykey", &ParkingboyScript::valletboykey)
        .field("joystick", &ParkingboyScript::joystick);
    t.op("parkingboyokbuttonclicked", &ParkingboyScript::parkingboyokbuttonclicked)
        .op("parkingboyscripthandler", &ParkingboyScript::parkingboyscripthandler);
}

void ParkingboyScript::triggerEnter(sk::Collider& other) {
    if (firstColliderTag(other) != "parkingboy") return;
    show(parkingboydialouge, true);
    sk::log().info("parking boy is here");
}

// Starts two independent timers: keychange swaps the keys at 1.2 s and parkingboyscripthandler
// ends the shot at 3 s, so the valet is seen with the key for about 1.8 s. Keep kKeyChange below
// kHandOverEnd, or the swap falls after the shot.
void ParkingboyScript::parkingboyokbuttonclicked() {
    show(parkingcharacters, true);
    startSequence(keychange());
    show(parkingcamera, true);
    show(parkingboydialouge, false);
    show(fakeparkingboy, false);
    show(myplayer, false);
    show(parkingboypath, false);
    show(arrow, false);
    // With this collider and the entrance bay's off, neither the valet dialog nor the entrance
    // parking can start again during the rest of the mission.
    object().require<sk::BoxCollider>().setEnabled(false);
    engine().requireOfType<HotelParkingScript>().object().require<sk::BoxCollider>().setEnabled(false);
    show(maincamerahandle, false);
    // Nobody walks during the shot: the joystick would steer no one. Hidden, it
    // lets go of a finger still on it, so the valet starts standing still.
    if (joystick) show(joystick, false);
    callLater("parkingboyscripthandler", kHandOverEnd);
}

// A coroutine: it gives control back at co_await and resumes 1.2 s later, while the game keeps
// running.
sk::Sequence ParkingboyScript::keychange() {
    show(businessmankey, true);
    co_await sk::waitSeconds(kKeyChange);
    show(businessmankey, false);
    show(valletboykey, true);
}

// Undoes the shot's camera and characters, then shows the valet the player will steer and the path
// to the final spot.
void ParkingboyScript::parkingboyscripthandler() {
    show(parkingcamera, false);
    show(maincamerahandle, true);
    show(parkingcharacters, false);
    show(parkingboyoriginal, true);
    show(finalparkingpath, true);
    // Stepping out of the bus and boarding it now concern the valet instead of the first
    // character.
    engine().requireOfType<ExitCarScript>().player = parkingboyoriginal;
    if (joystick) show(joystick, true);  // the valet walks to the bus
}

// ---- the final parking spot -----------------------------------------------------------------

void Hotelfinallparking::describe(sk::TypeBuilder<Hotelfinallparking>& t) {
    t.field("parkingimage", &Hotelfinallparking::parkingimage)
        .field("Isfinalparking", &Hotelfinallparking::Isfinalparking)
        .field("car1", &Hotelfinallparking::car1)
        .field("car2", &Hotelfinallparking::car2)
        .field("car3", &Hotelfinallparking::car3)
        .field("car4", &Hotelfinallparking::car4)
        .field("car5", &Hotelfinallparking::car5)
        .field("car1com", &Hotelfinallparking::car1com)
        .field("car2com", &Hotelfinallparking::car2com)
        .field("car3com", &Hotelfinallparking::car3com)
        .field("car4com", &Hotelfinallparking::car4com)
        .field("car5com", &Hotelfinallparking::car5com);
    t.op("ShowgameComplete", &Hotelfinallparking::ShowgameComplete);
}

void Hotelfinallparking::triggerEnter(sk::Collider& other) {
    if (firstColliderTag(other) != "sitcar") return;
    parkingimage->setEnabled(true);
    Isfinalparking = true;
}

// Unlike the entrance bay, this does not stop at a full bar: everything below the second test
// repeats on each frame while the bus stays inside, which is what keeps the parked object turning.
void Hotelfinallparking::everyFrame() {
    sk::Image& bar = *parkingimage;
    if (bar.fillAmount() < 1 && Isfinalparking) bar.setFillAmount(bar.fillAmount() + deltaTime());
    if (bar.fillAmount() != 1 || !Isfinalparking) return;
    const int bus = missions::foot::selectedBus(engine());
    if (auto* c = pickBus(bus, car1, car2, car3, car4, car5)) {
        (*c)->require<sk::RigidBody>().setKinematic(true);
        // The same bus number already gave a non-null car, so this second pick cannot be null.
        sk::Transform& turn = (*pickBus(bus, car1com, car2com, car3com, car4com, car5com))->transform();
        const sk::Vec3 e = turn.eulerAngles();
        // Adds half a degree about Y per frame: at 60 frames per second that is 30 degrees a
        // second, or 180 over the six seconds before completion.
        turn.setEulerAngles(sk::Vec3(e.x, e.y + kTurnPerFrame, e.z));
    }
    engine().requireOfType<GameplayScript>().HideGameButtons();
    bar.setEnabled(false);
    // Looked up again on every frame, also after it has been hidden, so findChild has to return
    // inactive children too.
    sk::SceneObject* guide = object().findChild("parking path");
    if (!guide) throw sk::MissingReference("'" + object().name() + "' has no child 'parking path'");
    guide->setActive(false);
    // Without this flag each frame at a full bar would queue another completion.
    if (!completeScheduled_) {
        completeScheduled_ = true;
        callLater("ShowgameComplete", kCompleteDelay);
    }
}

// completeScheduled_ stays set, so filling the bar a second time does not schedule the completion
// again.
void Hotelfinallparking::triggerLeave(sk::Collider&) {
    Isfinalparking = false;
    parkingimage->setFillAmount(0);
    parkingimage->setEnabled(false);
}

// Runs by name from callLater, kCompleteDelay seconds after the bar first filled.
void Hotelfinallparking::ShowgameComplete() { engine().requireOfType<GameplayScript>().ShowGameComplete(); }
