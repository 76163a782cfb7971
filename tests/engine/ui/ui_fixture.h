// A small UI test world: an engine, helpers to lay out elements on the
// reference canvas, and a probe behaviour whose operations record the
// bindings that reach it (in order, with the frame phase around them).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "test_world.h"

namespace uitest {

inline std::vector<std::string>& trail() {
    static std::vector<std::string> t;
    return t;
}

// Records what reaches it; "frame" and "after" mark its every-frame and
// after-frame hooks, so a handler seen between them ran in the handler phase.
class UiProbe : public sk::Behaviour {
    SK_TYPE(UiProbe, sk::Behaviour)
public:
    bool markFrames = false;
    static void describe(sk::TypeBuilder<UiProbe>& t) {
        t.op("Down", &UiProbe::Down);
        t.op("Drag", &UiProbe::Drag);
        t.op("Up", &UiProbe::Up);
        t.op("Clicked", &UiProbe::Clicked);
        t.op("Tag", &UiProbe::Tag);
        t.op("Value", &UiProbe::Value);
    }
    void everyFrame() override {
        if (markFrames) trail().push_back("frame");
    }
    void afterFrame() override {
        if (markFrames) trail().push_back("after");
    }
    void Down() { trail().push_back(object().name() + ".Down"); }
    void Drag() { trail().push_back(object().name() + ".Drag"); }
    void Up() { trail().push_back(object().name() + ".Up"); }
    void Clicked() { trail().push_back(object().name() + ".Clicked"); }
    void Tag(int n) { trail().push_back(object().name() + ".Tag " + std::to_string(n)); }
    void Value(float v) { values.push_back(v); }
    std::vector<float> values;
};

class UiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sk::registerUiTypes();
        sk::registerType<UiProbe>();
    }
    void SetUp() override { trail().clear(); }

    sk::Engine& engine() { return world.engine(); }
    sk::UiPointer& pointer() { return sk::uiLayer(engine()).pointer(); }
    void frame() { engine().frame(1.0f / 60.0f); }

    // An element with point anchors at the canvas (or parent) centre.
    sk::SceneObject& element(const std::string& name, sk::Vec2 position, sk::Vec2 size,
                             sk::SceneObject* parent = nullptr) {
        sk::SceneObject& o = engine().createObject(name, parent);
        o.add<sk::UiRect>().setPoint(sk::Vec2(0.5f), size, position);
        return o;
    }
    // A probe on its own object, as the target of bindings.
    UiProbe& probe(const std::string& name) { return engine().createObject(name).add<UiProbe>(); }

    sktest::TestWorld world;
};

inline sk::Binding bind(UiProbe& target, const char* op, sk::OpArg arg = {}) {
    return sk::bindingTo(target, op, std::move(arg));
}

}  // namespace uitest
