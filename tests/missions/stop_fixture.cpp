/*
 * Builds a bus stop scene for mission tests and drives a bus into it. The helpers make colliders,
 * animators, passengers and whole bays; buildStop wires them to the pick-up and final scripts and
 * returns raw pointers to what the tests inspect. StopWorld registers this as a code scene, so its
 * pointers stay null until begin() has switched to it. After that, approach() places the chosen
 * bus and its velocity carries it into a bay.
 */
#include "stop_fixture.h"

#include "engine/motion/path_mover.h"
#include "missions/register.h"

namespace missionstest {

using namespace sk;

namespace {

// `pos` is a world position even when a parent is given: SitCar passes its bus's world position
// plus an offset.
SceneObject& box(Engine& e, const char* name, SceneObject* parent, Vec3 pos, Vec3 size, bool trigger) {
    SceneObject& o = e.createObject(name, parent);
    o.transform().setPosition(pos);
    auto& c = o.add<BoxCollider>();
    c.setSize(size);
    c.setTrigger(trigger);
    return o;
}

Animator& boolAnimator(SceneObject& o, const char* parameter) {
    auto& a = o.add<Animator>();
    a.parameters = {parameter};
    a.build();
    return a;
}

// A passenger standing at `from`, walking to `to` once their mover is enabled.
SceneObject& passenger(Engine& e, const char* name, SceneObject& holder, Vec3 from, Vec3 to) {
    SceneObject& p = e.createObject(name, &holder);
    p.setTag("passengers");
    p.transform().setPosition(from);
    auto& c = p.add<CapsuleCollider>();
    c.setCenter(Vec3(0, 0.9f, 0));
    auto& mover = p.add<PathMover>();
    mover.points = {from, to};
    mover.speed = 2;
    mover.setEnabled(false);
    boolAnimator(p, "walk");
    return p;
}

struct Bay {
    SceneObject* object;
    Image* bar;
    SceneObject* characters;
    SceneObject* walker;
};

// The trigger is centred on `at` and 16 m long, so the pick-up bay at z = 0 covers z -8 to 8. The
// bar has no parent, so hiding the bay does not hide it; it starts inactive and empty.
Bay bay(Engine& e, const char* name, Vec3 at, bool pickupSide) {
    SceneObject& b = box(e, name, nullptr, at, Vec3(3.5f, 4, kBayLength), true);
    e.createObject("Guide", &b);
    e.createObject("arrow", &b);
    SceneObject& characters = e.createObject("Characters", &b);
    // Pick-up: from the pavement (+x) into the bus. Final: out of the bus onto the pavement.
    const Vec3 kerb = at + Vec3(4, -1, 0), door = at + Vec3(1, -1, 2);
    SceneObject& walker = passenger(e, "Passenger", characters, pickupSide ? kerb : door, pickupSide ? door : kerb);
    SceneObject& barObject = e.createObject(pickupSide ? "ParkingBar" : "FinalBar");
    barObject.setActive(false);
    auto& bar = barObject.add<Image>();
    bar.filled = true;
    bar.setFillAmount(0);
    return {&b, &bar, &characters, &walker};
}

}  // namespace

Stop buildStop(Engine& e, int selectedBus) {
    Stop s;
    SceneObject& cars = e.createObject("Cars");
    cars.setTag("Cars");
    for (size_t i = 0; i < 5; ++i) {
        SceneObject& bus = e.createObject("Bus" + std::to_string(i + 1), &cars);
        bus.setTag("Player");
        bus.transform().setPosition(Vec3(60 + 8.0f * static_cast<float>(i), 1.2f, -60));
        auto& body = bus.add<RigidBody>();
        body.setUseGravity(false);
        bus.add<BoxCollider>().setSize(Vec3(2.5f, 2.2f, 10));
        // Spans 4.7 to 5.1 m ahead of the bus's centre, so it sticks out 0.1 m past the 10 m hull
        // and meets a bay's trigger first.
        box(e, "SitCar", &bus, bus.transform().position() + Vec3(0, 0, 4.9f), Vec3(2.2f, 1.8f, 0.4f), false).setTag("sitcar");
        boolAnimator(bus, "door");
        bus.setActive(static_cast<int>(i) == selectedBus - 1);
        s.bus[i] = &bus;
        s.body[i] = &body;
    }
    s.busDoorObject = &e.createObject("BusDoor");
    s.busDoor = &s.busDoorObject->add<BusDoor>();
    s.mainCamera = &e.createObject("Main Camera");
    s.parkingCamera = &e.createObject("ParkingCamera");
    s.parkingCamera->setActive(false);

    Bay fin = bay(e, "FinalPosition", kFinalAt, false);
    s.finalObject = fin.object;
    s.final = &fin.object->add<FinalPositionScript>();
    s.final->parkingImage = Ref<Image>(*fin.bar);
    s.final->MainCamera = s.mainCamera->ref();
    s.final->ParkingCamera = s.parkingCamera->ref();
    s.final->Buses.resize(5);
    s.final->Characters = fin.characters->ref();
    s.finalBar = fin.bar;
    s.finalCharacters = fin.characters;
    s.leaver = fin.walker;
    // Hidden separately from the bay, so activating the bay alone does not show the leaving
    // passenger.
    fin.characters->setActive(false);
    // Stands where the leaver's walk ends, 4 m to the side of the bay's centre. Without a parent
    // it stays active while the bay is hidden.
    box(e, "FinalEnd", nullptr, kFinalAt + Vec3(4, 0, 0), Vec3(1, 2, 1), true).add<PassengerEndPositionFinalPosition>();
    fin.object->setActive(false);

    Bay pick = bay(e, "ParkingPosition", kStopAt, true);
    s.pickup = &pick.object->add<ParkingPositionScript>();
    s.pickupBar = pick.bar;
    s.passenger = pick.walker;
    s.doorButton = &e.createObject("DoorButton");
    auto& button = s.doorButton->add<Button>();
    button.onClick = {Binding{pick.object->ref(), "ParkingPositionScript", "DoorOpenButtonClicked", {}},
                      Binding{s.busDoorObject->ref(), "BusDoor", "OpenDoor", {}}};
    s.doorButton->setActive(false);
    s.pickup->parkingImage = Ref<Image>(*pick.bar);
    s.pickup->MainCamera = s.mainCamera->ref();
    s.pickup->ParkingCamera = s.parkingCamera->ref();
    s.pickup->Buses.resize(5);
    s.pickup->OpenGateButton = s.doorButton->ref();
    s.pickup->FinalPosition = fin.object->ref();
    box(e, "PickupEnd", nullptr, kStopAt + Vec3(1, 0, 2), Vec3(1, 2, 1), true).add<PassengerEndPosition>();
    return s;
}

StopWorld::StopWorld(int selectedBus) : selected(selectedBus) {
    missions::registerMissionsTypes();
    // The builder runs when the scene is loaded, not here, and reads `selected` then. It captures
    // `this`, so the world must stay at its address.
    e.scenes().addCodeScene("Stop", [this](Engine& en) {
        level = playtest::buildLevel(en);
        s = buildStop(en, selected);
    });
}

void StopWorld::begin() {
    // Found by name because LevelWorld's constructor has already added its own scenes; start()
    // would open scene 0, the plain level.
    e.scenes().switchTo(e.scenes().indexOf("Stop"));
    e.frame(1.0f / 60);
    pressOk();
    e.frame(1.0f / 60);
}

void StopWorld::approach(const Vec3& bay, float metres, float speed) {
    RigidBody& b = driven();
    // Half the bay and half the 10 m bus are taken off, so `metres` is the gap between hull and
    // bay. For kStopAt and 3 m the centre goes to z = 0 - 8 - 5 - 3 = -16 and the front to -11,
    // with the bay starting at -8.
    b.object().transform().setPositionAndRotation(Vec3(bay.x, 1.2f, bay.z - kBayLength / 2 - 5 - metres), identityQuat());
    b.setVelocity(Vec3(0, 0, speed));
}

}  // namespace missionstest
