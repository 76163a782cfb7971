// The scene's material libraries and the lookup through them.
#include "engine/visual/material_library.h"

#include "engine/engine.h"

namespace sk {

std::shared_ptr<Material> MaterialDesc::make() const {
    auto m = Material::create(name);
    m->setShader(shader);
    m->setTexture(texture);
    m->setColor(color);
    m->setEmissionColor(emissionColor);
    for (const auto& f : floats) m->setFloat(f.name, f.value);
    // Runs after the fixed fields, so an entry bearing a built-in colour name overrides the colour
    // set above; among repeated names the last one wins.
    for (const auto& c : colors) m->setColor(c.name, c.value);
    return m;
}

MaterialLibrary::MaterialLibrary(const MaterialLibrary& o) : Component(o), descs_(o.descs_) {
    // Building the source first makes both libraries share the same Material objects. Copied
    // unbuilt, each would make its own set from the descriptions.
    o.build();
    built_ = o.built_;
    // Without this flag the first lookup would append every described material a second time.
    isBuilt_ = true;
}

void MaterialLibrary::build() const {
    if (isBuilt_) return;
    isBuilt_ = true;
    built_.reserve(built_.size() + descs_.size());
    // Materials added in code before the first use stay in front.
    for (const auto& s : descs_) built_.push_back(s.make());
}

// The first match wins. A material added before the first use therefore hides a described one of
// the same name, while one added later is hidden by it.
std::shared_ptr<Material> MaterialLibrary::find(std::string_view name) const {
    build();
    for (const auto& m : built_)
        if (m->name() == name) return m;
    return nullptr;
}

// Does not trigger the build, which is what lets early additions stay in front; null is ignored.
void MaterialLibrary::add(std::shared_ptr<Material> m) {
    if (m) built_.push_back(std::move(m));
}

size_t MaterialLibrary::size() const {
    build();
    return built_.size();
}

Material& MaterialLibrary::at(size_t i) const {
    build();
    if (i >= built_.size())
        throw MissingReference("material " + std::to_string(i) + " is outside a library of " +
                               std::to_string(built_.size()));
    return *built_[i];
}

namespace {
// Depth first: an object's own libraries come before its children's. A destroyed object is skipped
// with its whole subtree, but inactive objects and disabled libraries are still searched.
std::shared_ptr<Material> findIn(const SceneObject& o, std::string_view name, const TypeInfo& libType) {
    if (o.isDestroyed()) return nullptr;
    for (const auto& c : o.components())
        if (!c->isDestroyed() && c->type().isA(libType))
            if (auto m = static_cast<const MaterialLibrary&>(*c).find(name)) return m;
    for (size_t i = 0; i < o.childCount(); ++i)
        if (auto m = findIn(o.child(i), name, libType)) return m;
    return nullptr;
}
}  // namespace

std::shared_ptr<Material> findMaterial(const Engine& engine, std::string_view name) {
    const TypeInfo& libType = typeOf<MaterialLibrary>();
    for (const auto& r : engine.roots())
        if (auto m = findIn(*r, name, libType)) return m;
    return nullptr;
}

}  // namespace sk
