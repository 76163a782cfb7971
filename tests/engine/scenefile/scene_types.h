// Small component types the scene file tests fill from JSON.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/registry.h"

namespace sktest {

// Defines components that scene JSON can fill and whose state shows what the loader did. Their
// describe() functions tie the names used in JSON to members and operations, and
// registerSceneTestTypes() makes the types known, which must happen before a scene naming them is
// loaded. Probe and Spy record their creation hooks, while Panel records the calls that bindings
// make.
enum class Mood { Calm, Angry, Sleepy };

}  // namespace sktest

// Has to equal the number of enumerators, which run from 0: with 3, the values 0 to 2 are
// accepted. It stands outside sktest because a specialisation must be declared in a namespace that
// encloses sk.
template <>
inline constexpr int sk::enumCount<sktest::Mood> = 3;

namespace sktest {

// An array element in Probe. Keys left out keep these initialisers, so { "radius": 0.5 } leaves
// offset at 0.
struct Wheel {
    float radius = 0.3f;
    sk::Vec3 offset{0};
    bool driven = false;
    static void describe(sk::StructBuilder<Wheel>& b) {
        b.field("radius", &Wheel::radius).field("offset", &Wheel::offset).field("driven", &Wheel::driven);
    }
};

class Marker : public sk::Behaviour {
    SK_TYPE(Marker, sk::Behaviour)
public:
    int weight = 0;
    static void describe(sk::TypeBuilder<Marker>& t) { t.field("weight", &Marker::weight); }
};

// Describes nothing itself, yet the tests set weight on it, so Marker's fields have to be
// reachable through the derived type.
class SpecialMarker : public Marker {
    SK_TYPE(SpecialMarker, Marker)
};

// Carries one field of every kind a scene file can set.
class Probe : public sk::Behaviour {
    SK_TYPE(Probe, sk::Behaviour)
public:
    // Not 0, so a field the file left out can be told from one that was cleared.
    int timer = 7;
    uint8_t small = 0;
    float speed = 1;
    bool flag = false;
    std::string label = "default";
    sk::Vec2 v2{0};
    sk::Vec3 v3{0};
    sk::Color tint;
    sk::Quat turn{1, 0, 0, 0};
    Mood mood = Mood::Calm;
    sk::ObjectRef target;
    sk::Ref<Marker> marker;
    sk::Array<sk::ObjectRef> buses;
    sk::Array<Wheel> wheels;
    sk::Binding onClick;
    sk::Array<sk::Binding> onPress;

    // Shared by all Probes, so tests reset it before they count.
    static int created;
    void onCreate() override { ++created; }

    // A member missing here could not be set from a scene, since its name would be an unknown
    // field.
    static void describe(sk::TypeBuilder<Probe>& t) {
        t.field("timer", &Probe::timer)
            .field("small", &Probe::small)
            .field("speed", &Probe::speed)
            .field("flag", &Probe::flag)
            .field("label", &Probe::label)
            .field("v2", &Probe::v2)
            .field("v3", &Probe::v3)
            .field("tint", &Probe::tint)
            .field("turn", &Probe::turn)
            .field("mood", &Probe::mood)
            .field("target", &Probe::target)
            .field("marker", &Probe::marker)
            .field("buses", &Probe::buses)
            .field("wheels", &Probe::wheels)
            .field("onClick", &Probe::onClick)
            .field("onPress", &Probe::onPress);
    }
};
// Being inline, it can be defined in a header that several source files include.
inline int Probe::created = 0;

// A handler a binding calls.
class Panel : public sk::Behaviour {
    SK_TYPE(Panel, sk::Behaviour)
public:
    int resumed = 0;
    int closed = 0;
    std::string said;
    sk::ObjectRef taken;
    // Adds up, so a binding fired twice with 2 would show as 4.
    void Resume(int n) { resumed += n; }
    void Close() { ++closed; }
    void Say(const std::string& s) { said = s; }
    void Take(sk::ObjectRef o) { taken = o; }
    static void describe(sk::TypeBuilder<Panel>& t) {
        t.op("Resume", &Panel::Resume).op("Close", &Panel::Close).op("Say", &Panel::Say).op("Take", &Panel::Take);
    }
};

// Looks an object up by name from its creation hook.
class Spy : public sk::Behaviour {
    SK_TYPE(Spy, sk::Behaviour)
public:
    std::string lookFor;
    bool found = false;
    // Runs once, so found tells what existed at creation time.
    void onCreate() override { found = engine().find(lookFor) != nullptr; }
    static void describe(sk::TypeBuilder<Spy>& t) { t.field("lookFor", &Spy::lookFor); }
};

inline void registerSceneTestTypes() {
    sk::registerType<Marker>();
    sk::registerType<SpecialMarker>();
    sk::registerType<Probe>();
    sk::registerType<Panel>();
    sk::registerType<Spy>();
}

}  // namespace sktest
