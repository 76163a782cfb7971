/*
 * Runs an engine against a window, offscreen by default, reads back what it drew, and builds small
 * scenes to draw. The constructor brings up window, renderer, input router and event pump in that
 * order and stops at the first failure, leaving ready() false. The first read after a frame copies
 * the window's pixels into a buffer that later reads share until the next frame.
 */
#include "window_fixture.h"

#include <cstdlib>
#include <sys/stat.h>

namespace wintest {

void prepareEnvironment() {
    // The final 0 keeps a value that is already set, so the caller's own choice of driver wins.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        static std::string dir = [] {
            std::string d = "/tmp/skarrowdelve-runtime-" + std::to_string(getuid());
            mkdir(d.c_str(), 0700);
            return d;
        }();
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
    }
}

WindowWorld::WindowWorld(int width, int height, sk::GraphicsApi api, sk::Bindings bindings) {
    prepareEnvironment();
    sk::WindowConfig wc;
    wc.width = width;
    wc.height = height;
    wc.vsync = false;
    wc.api = api;
    // After an early return the router and pump are still null, so a test must check ready()
    // before it steps a frame.
    if (!window_.open(wc, error_)) return;
    sk::RendererSettings rs;
    rs.contentDir = SK_DEFAULT_CONTENT_DIR;
    renderer_ = std::make_unique<sk::Renderer>(engine(), window_, rs);
    if (!renderer_->init(error_)) return;
    renderer_->listen(true);
    router_ = std::make_unique<sk::InputRouter>(engine(), std::move(bindings));
    router_->windowResized(sk::Vec2(static_cast<float>(window_.width()), static_cast<float>(window_.height())));
    pump_ = std::make_unique<sk::EventPump>(window_);
    ready_ = true;
}

WindowWorld::~WindowWorld() {
    // Teardown reverses construction: the renderer was built on the window, so it goes before the
    // window closes. It is null here if the window did not open.
    if (renderer_) renderer_->listen(false);
    pump_.reset();
    router_.reset();
    renderer_.reset();
    window_.close();
}

void WindowWorld::frame() {
    pump_->pump(*router_);
    router_->update(1.0f / 60.0f);
    engine().frame(1.0f / 60.0f);
    stale_ = true;
}

void WindowWorld::readBack() {
    if (!stale_) return;
    window_.readPixels(pixels_, width_, height_);
    stale_ = false;
}

Rgba WindowWorld::pixel(int x, int y) {
    readBack();
    // Outside the picture the result is all zeros, alpha included, which a check for a dark pixel
    // would also accept.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // Four bytes a pixel, rows packed without padding: at width 1280, x 3, y 2 starts at byte (2 *
    // 1280 + 3) * 4 = 10252.
    const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
}

bool WindowWorld::savePng(const std::string& path) {
    readBack();
    std::string err;
    return sk::writePng(path, pixels_.data(), width_, height_, err);
}

sk::SceneObject& addUi(sk::Engine& e, const char* name, sk::SceneObject* parent, sk::Vec2 anchor, sk::Vec2 size,
                       sk::Vec2 position, sk::Vec2 pivot) {
    sk::SceneObject& o = e.createObject(name, parent);
    o.add<sk::UiRect>().setPoint(anchor, size, position, pivot);
    return o;
}

sk::SceneObject& addCanvas(sk::Engine& e) {
    sk::SceneObject& c = e.createObject("Canvas");
    c.add<sk::UiRect>().setStretch(sk::Vec2(0), sk::Vec2(1));
    return c;
}

std::shared_ptr<sk::Material> unlit(sk::Color c) {
    auto m = sk::Material::create("fixture");
    m->setShader("unlit");
    m->setColor(c);
    return m;
}

sk::SceneObject& addBox(sk::Engine& e, const char* name, sk::Vec3 position, sk::Vec3 scale,
                        std::shared_ptr<sk::Material> material, sk::PrimitiveShape shape) {
    sk::SceneObject& o = e.createObject(name);
    o.transform().setLocalPosition(position);
    o.transform().setLocalScale(scale);
    auto& r = o.add<sk::MeshRenderer>();
    r.shape = shape;
    // A null material leaves the renderer with whatever it started with.
    if (material) r.setSharedMaterial(std::move(material));
    return o;
}

sk::Camera& addCamera(sk::Engine& e, const char* name, sk::Vec3 position, sk::Color clear, float depth) {
    sk::SceneObject& o = e.createObject(name);
    o.transform().setLocalPosition(position);
    auto& cam = o.add<sk::Camera>();
    cam.clear = sk::CameraClear::SolidColor;
    cam.clearColor = clear;
    cam.depth = depth;
    return cam;
}

}  // namespace wintest
