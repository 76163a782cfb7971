// The sky and which one is drawn.
#include "engine/visual/sky.h"

#include "engine/engine.h"

namespace sk {

Material& Sky::material() {
    if (!material_) {
        std::string wanted = material_.requestedName();
        if (!wanted.empty() && hasObject() && !material_.bind(engine()))
            log().printError("'", object().name(), "': Sky: field 'material': no material '", wanted,
                             "' in the scene's material libraries; a plain one stands in");
        if (!material_) {
            material_ = Material::create(std::move(wanted));
            material_->setShader("sky");
        }
    }
    return *material_;
}

void Sky::onCreate() { material_.bind(engine()); }

namespace {
// Searches depth first, an object's own components before its children, and returns the first
// match. An inactive or destroyed object cuts off its whole subtree.
Sky* findSky(const SceneObject& o, const TypeInfo& skyType) {
    if (o.isDestroyed() || !o.activeInHierarchy()) return nullptr;
    for (const auto& c : o.components())
        if (c->type().isA(skyType) && c->isActiveAndEnabled()) return static_cast<Sky*>(c.get());
    for (size_t i = 0; i < o.childCount(); ++i)
        if (Sky* s = findSky(o.child(i), skyType)) return s;
    return nullptr;
}
}  // namespace

Sky* activeSky(const Engine& engine) {
    const TypeInfo& skyType = typeOf<Sky>();
    for (const auto& r : engine.roots())
        if (Sky* s = findSky(*r, skyType)) return s;
    return nullptr;
}

}  // namespace sk
