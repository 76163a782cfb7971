// Cameras and the choice of the one the scene is drawn through.
#include "engine/visual/camera.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"

namespace sk {

namespace {
// Only the order matters, across every engine in the process.
uint64_t g_nextEnableOrder = 0;

// Cameras between their onEnable and onDisable, of every engine (main thread).
// A scene holds a handful, so the choices below read this list instead of the
// scene; only scene order between several candidates needs a walk.
std::vector<Camera*>& liveCameras() {
    static std::vector<Camera*> list = [] {
        std::vector<Camera*> v;
        v.reserve(16);
        return v;
    }();
    return list;
}

void forget(Camera* c) {
    auto& list = liveCameras();
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

// The first live camera of the engine in scene order that `pick` accepts.
template <class Pick>
Camera* firstInSceneOrder(const SceneObject& o, const TypeInfo& camType, const Pick& pick) {
    if (o.isDestroyed() || !o.activeInHierarchy()) return nullptr;
    for (const auto& c : o.components())
        if (c->type().isA(camType) && c->isActiveAndEnabled() && pick(static_cast<Camera&>(*c)))
            return static_cast<Camera*>(c.get());
    for (size_t i = 0; i < o.childCount(); ++i)
        if (Camera* found = firstInSceneOrder(o.child(i), camType, pick)) return found;
    return nullptr;
}

template <class Pick>
Camera* firstLive(const Engine& engine, const Pick& pick) {
    Camera* only = nullptr;
    int count = 0;
    for (Camera* c : liveCameras())
        if (&c->engine() == &engine && pick(*c)) {
            only = c;
            ++count;
        }
    if (count <= 1) return only;
    const TypeInfo& camType = typeOf<Camera>();
    for (const auto& r : engine.roots())
        if (Camera* found = firstInSceneOrder(*r, camType, pick)) return found;
    return nullptr;
}
}  // namespace

Camera::~Camera() { forget(this); }

void Camera::onEnable() {
    enableOrder_ = ++g_nextEnableOrder;
    forget(this);
    liveCameras().push_back(this);
}

void Camera::onDisable() { forget(this); }

Camera* activeCamera(const Engine& engine) {
    Camera* best = nullptr;
    for (Camera* c : liveCameras()) {
        if (&c->engine() != &engine) continue;
        if (!best || c->depth > best->depth || (c->depth == best->depth && c->enableOrder() > best->enableOrder()))
            best = c;
    }
    return best;
}

Camera* mainCamera(const Engine& engine) {
    if (Camera* c = firstLive(engine, [](const Camera& c) { return c.object().compareTag(kMainCameraTag); }))
        return c;
    return firstLive(engine, [](const Camera& c) { return c.object().name() == kMainCameraName; });
}

}  // namespace sk
