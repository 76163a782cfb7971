// A window test world: an engine, an offscreen window (GL or GLES), the
// renderer, the input router and the event pump, stepping frames the way the
// game does. Also a scene kit for the fixture scenes the tests draw.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "engine/visual/visuals.h"
#include "engine/window/events.h"
#include "engine/window/input_router.h"
#include "engine/window/renderer.h"
#include "engine/window/window.h"
#include "test_world.h"

namespace sk {
// Readable test names for the API parameter.
inline void PrintTo(GraphicsApi api, std::ostream* os) { *os << (api == GraphicsApi::Gles ? "GLES 3.0" : "GL 3.3"); }
}  // namespace sk

namespace wintest {

// Offscreen SDL and a runtime directory when the test runs by hand rather
// than through CTest (which sets both).
void prepareEnvironment();

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

class WindowWorld {
public:
    WindowWorld(int width, int height, sk::GraphicsApi api = sk::GraphicsApi::Desktop,
                sk::Bindings bindings = sk::Bindings::defaults());
    ~WindowWorld();

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    sk::Engine& engine() { return world_.engine(); }
    sk::Window& window() { return window_; }
    sk::Renderer& renderer() { return *renderer_; }
    sk::InputRouter& router() { return *router_; }
    sk::EventPump& pump() { return *pump_; }
    sktest::TempDir& dir() { return world_.dir(); }

    // One game frame of 1/60 s: events, bindings, the engine (which draws).
    void frame();
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // The last frame drawn, read back (top row first).
    Rgba pixel(int x, int y);
    void readBack();
    bool savePng(const std::string& path);
    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    sktest::TestWorld world_;
    sk::Window window_;
    std::unique_ptr<sk::Renderer> renderer_;
    std::unique_ptr<sk::InputRouter> router_;
    std::unique_ptr<sk::EventPump> pump_;
    bool ready_ = false;
    std::string error_;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    bool stale_ = true;
};

// Scene building in code.
sk::SceneObject& addUi(sk::Engine& e, const char* name, sk::SceneObject* parent, sk::Vec2 anchor, sk::Vec2 size,
                       sk::Vec2 position, sk::Vec2 pivot = sk::Vec2(0.5f));
sk::SceneObject& addCanvas(sk::Engine& e);
std::shared_ptr<sk::Material> unlit(sk::Color c);
sk::SceneObject& addBox(sk::Engine& e, const char* name, sk::Vec3 position, sk::Vec3 scale,
                        std::shared_ptr<sk::Material> material, sk::PrimitiveShape shape = sk::PrimitiveShape::Box);
sk::Camera& addCamera(sk::Engine& e, const char* name, sk::Vec3 position, sk::Color clear, float depth = 0);

}  // namespace wintest
