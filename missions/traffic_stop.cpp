/*
 * Stops and restarts path-driven traffic around objects tagged "sitcar" and around carsstop zones.
 * A TrafficStop pauses its own PathMover when such an object enters, shows the stop button and
 * records itself in the static TrafficCar, which StopCarClicked then acts on; leaving reverses the
 * pause. A carsstop zone instead pauses the "trafficstop" object that enters it and switches wheel
 * rotation through the list of active TrafficStops, which onEnable and onDisable maintain.
 */
#include "missions/traffic_stop.h"

#include "missions/exit_car.h"
#include "engine/motion/path_mover.h"
#include "engine/physics/collider.h"
#include "vehicle/driving/wheel_rotation.h"

// Shared by the TrafficStop instances: it holds the one entered last, so a click handled by
// another instance still acts on that car.
sk::ObjectRef TrafficStop::TrafficCar;
TrafficStop* TrafficStop::first_ = nullptr;
TrafficStop* TrafficStop::last_ = nullptr;

void TrafficStop::describe(sk::TypeBuilder<TrafficStop>& t) {
    t.field("stopcarButton", &TrafficStop::stopcarButton)
        .field("stopcarbuttonimage", &TrafficStop::stopcarbuttonimage)
        .field("parkingpath", &TrafficStop::parkingpath)
        .field("car", &TrafficStop::car);
    t.op("StopCarClicked", &TrafficStop::StopCarClicked)
        .op("WheelRotationFalse", &TrafficStop::WheelRotationFalse)
        .op("WheelRotationTrue", &TrafficStop::WheelRotationTrue);
}

// The stop zones reach every active TrafficStop on each entry and exit; an
// intrusive list keeps that walk free of allocations.
void TrafficStop::link() {
    // Linking twice would make the node its own neighbour and turn the list into a loop.
    if (linked_) return;
    // Appends at the tail. With A and B listed, adding C sets C.prev_ to B, B.next_ to C and last_
    // to C; in an empty list first_ becomes this node too.
    prev_ = last_;
    next_ = nullptr;
    (last_ ? last_->next_ : first_) = this;
    last_ = this;
    linked_ = true;
}

// Closes the gap from both sides, with first_ or last_ standing in for a missing neighbour.
// Removing B from A, B, C joins A to C; removing the only node leaves both ends null.
void TrafficStop::unlink() {
    if (!linked_) return;
    (prev_ ? prev_->next_ : first_) = next_;
    (next_ ? next_->prev_ : last_) = prev_;
    prev_ = next_ = nullptr;
    linked_ = false;
}

void TrafficStop::onEnable() { link(); }
void TrafficStop::onDisable() { unlink(); }

void TrafficStop::triggerEnter(sk::Collider& other) {
    if (!other.object().compareTag("sitcar")) return;
    object().require<sk::PathMover>().Pause();
    stopcarButton->setActive(true);
    TrafficCar = object().ref();
    sk::log().info("traffice is stop by car");
    // Must precede WheelRotationFalse, which reaches the wheels through car and not through this
    // object.
    car = object().ref();
    WheelRotationFalse();
}

void TrafficStop::triggerLeave(sk::Collider& other) {
    if (!other.object().compareTag("sitcar")) return;
    object().require<sk::PathMover>().Resume();
    stopcarButton->setActive(false);
    WheelRotationTrue();
    if (parkingpath->activeInHierarchy()) {
        parkingpath->setActive(false);
        // StopCarClicked paused the car held in TrafficCar, which may differ from this object, so
        // it gets a Resume of its own.
        TrafficCar->require<sk::PathMover>().Resume();
        stopcarbuttonimage->setEnabled(true);
    }
}

void TrafficStop::StopCarClicked() {
    sk::SceneObject* parent = TrafficCar->findChild("parking pathParent");
    if (!parent) throw sk::MissingReference("'" + TrafficCar->name() + "' has no child 'parking pathParent'");
    parent->child(0).setActive(true);
    TrafficCar->require<sk::PathMover>().Pause();
    stopcarButton->setActive(false);
    stopcarbuttonimage->setEnabled(false);
    engine().requireOfType<ExitCarScript>().ExitCarClicked();
    sk::log().info("Working");
}

void TrafficStop::WheelRotationFalse() { car->require<wheelrotation>().setEnabled(false); }
void TrafficStop::WheelRotationTrue() { car->require<wheelrotation>().setEnabled(true); }

// True when this zone hangs under the other object. Without the test a car would be halted by the
// zone it carries itself.
bool carsstop::isOwnCar(const sk::SceneObject& other) const { return object().isChildOf(other); }

void carsstop::triggerEnter(sk::Collider& other) {
    sk::SceneObject& o = other.object();
    if (!o.compareTag("trafficstop") || isOwnCar(o)) return;
    sk::log().info("cars stop");
    o.require<sk::PathMover>().Pause();
    sk::log().info("traffic stop");
    TrafficStop::forEachActive(engine(), [](TrafficStop& t) { t.WheelRotationFalse(); });
}

void carsstop::triggerLeave(sk::Collider& other) {
    sk::SceneObject& o = other.object();
    if (!o.compareTag("trafficstop") || isOwnCar(o)) return;
    o.require<sk::PathMover>().Resume();
    TrafficStop::forEachActive(engine(), [](TrafficStop& t) { t.WheelRotationTrue(); });
}
