// A behaviour that records every hook it gets, for lifecycle tests.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace sktest {

// Collects hook calls as "label:hook" strings in one list that lives for the whole process, so the
// order across several objects can be compared. As tests share the list, each must clear it before
// the part it measures. Recorder writes to it through note, and callsOf picks out one label's
// entries.
inline std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

class Recorder : public sk::Behaviour {
    SK_TYPE(Recorder, sk::Behaviour)
public:
    std::string label = "?";
    static void describe(sk::TypeBuilder<Recorder>& t) {
        t.field("label", &Recorder::label);
        t.op("Ping", &Recorder::Ping);
        t.op("Count", &Recorder::Count);
        t.op("Add", &Recorder::Add);
    }
    void note(const char* hook) { calls().push_back(label + ":" + hook); }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onFirstFrame() override { note("first"); }
    void everyFrame() override { note("frame"); }
    void afterFrame() override { note("after"); }
    void physicsStep() override { note("physics"); }
    void Ping() { note("Ping"); }
    void Count() { ++count; }
    void Add(int n) { count += n; }
    int count = 0;
};

// Records only the calls with one label, in order.
inline std::vector<std::string> callsOf(const std::string& label) {
    std::vector<std::string> out;
    // The colon belongs to the match: "last" takes "last:disable" as "disable" but ignores
    // "lastly:frame".
    for (auto& c : calls())
        if (c.rfind(label + ":", 0) == 0) out.push_back(c.substr(label.size() + 1));
    return out;
}

inline Recorder& addRecorder(sk::SceneObject& o, const std::string& label) {
    auto r = std::make_unique<Recorder>();
    // Set before the component is added, so a hook that runs during addComponent is noted under
    // this label and not under "?".
    r->label = label;
    return static_cast<Recorder&>(o.addComponent(std::move(r)));
}

}  // namespace sktest
