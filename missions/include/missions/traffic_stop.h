// Traffic that gives way, and the stop that the bus offers near a car.
//
// TrafficStop sits on each traffic car, on the trigger volume around it: the
// bus's "sitcar" collider entering it halts the car and shows the stop-car
// button; leaving releases it. carsstop is a stop zone: a traffic car that
// enters waits until it leaves again, and every entry stops every car's
// wheels. A halted car cannot leave a zone by itself, so zones that must let
// cars go ride on moving objects (the rear of each car, ahead of the bus).
#pragma once

#include "engine/engine.h"
#include "engine/ui/widgets.h"

class TrafficStop : public sk::Behaviour {
    SK_TYPE(TrafficStop, sk::Behaviour)
public:
    sk::ObjectRef stopcarButton;
    sk::Ref<sk::Image> stopcarbuttonimage;
    sk::ObjectRef parkingpath;  // this car's route guide, inactive until the car is pulled over
    sk::ObjectRef car;          // the car whose wheel spin this script switches (its own object)

    // The car the bus reached last, which the stop-car button acts on. It keeps
    // naming a car of an earlier scene until the bus reaches one in this scene.
    static sk::ObjectRef TrafficCar;

    static void describe(sk::TypeBuilder<TrafficStop>& t);

    void onEnable() override;
    void onDisable() override;
    void triggerEnter(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override;

    void StopCarClicked();
    void WheelRotationFalse();
    void WheelRotationTrue();

    // Every active TrafficStop of this engine's scene, in the order they came
    // on (scene order for a loaded scene), without building a list.
    template <class Fn>
    static void forEachActive(const sk::Engine& engine, Fn&& fn) {
        for (TrafficStop* t = first_; t; t = t->next_)
            if (&t->engine() == &engine && t->isActiveAndEnabled()) fn(*t);
    }

private:
    void link();
    void unlink();
    static TrafficStop* first_;
    static TrafficStop* last_;
    TrafficStop* prev_ = nullptr;
    TrafficStop* next_ = nullptr;
    bool linked_ = false;
};

class carsstop : public sk::Behaviour {
    SK_TYPE(carsstop, sk::Behaviour)
public:
    static void describe(sk::TypeBuilder<carsstop>&) {}
    void triggerEnter(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override;

private:
    // A zone carried by a car (at its rear) never halts that car itself.
    bool isOwnCar(const sk::SceneObject& other) const;
};
