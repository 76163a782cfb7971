// Materials and references to them.
#include "engine/visual/material.h"

#include <algorithm>

#include "engine/visual/material_library.h"

namespace sk {

Material::Material(std::string name) : name_(std::move(name)) { props_.reserve(kReservedProperties); }

// The enable_shared_from_this base starts fresh, so the copy gets its own ownership and not the
// original's. version_ is not carried over either; the copy starts from its initial value.
Material::Material(const Material& o)
    : std::enable_shared_from_this<Material>(),
      name_(o.name_),
      shader_(o.shader_),
      texture_(o.texture_),
      color_(o.color_),
      emission_(o.emission_) {
    // A copy is written by scripts as much as the original: keep the same room.
    props_.reserve(std::max(kReservedProperties, o.props_.size()));
    // Assigned after the reserve because vector assignment reuses capacity that is large enough;
    // copying in the initialiser list would not promise the spare room.
    props_ = o.props_;
}

std::shared_ptr<Material> Material::create(std::string name) { return std::make_shared<Material>(std::move(name)); }

std::shared_ptr<Material> Material::copy() const { return std::make_shared<Material>(*this); }

// Linear search. The pointer leads into props_, so use it before anything is appended, as growth
// may move the entries.
Material::Property* Material::findProperty(std::string_view name) {
    for (auto& p : props_)
        if (p.name == name) return &p;
    return nullptr;
}

const Material::Property* Material::findProperty(std::string_view name) const {
    for (auto& p : props_)
        if (p.name == name) return &p;
    return nullptr;
}

// The version goes up on each call, even when the value is unchanged. A name already held as a
// colour becomes a float, after which getColor no longer finds a colour under it.
void Material::setFloat(std::string_view name, float value) {
    ++version_;
    if (Property* p = findProperty(name)) {
        p->kind = PropertyKind::Float;
        p->value = value;
        return;
    }
    Property& p = props_.emplace_back();
    p.name.assign(name.data(), name.size());
    p.kind = PropertyKind::Float;
    p.value = value;
}

// A property of another kind counts as absent and gives the fallback.
float Material::getFloat(std::string_view name, float fallback) const {
    const Property* p = findProperty(name);
    return p && p->kind == PropertyKind::Float ? p->value : fallback;
}

void Material::setColor(std::string_view name, const Color& c) {
    ++version_;
    // The two built-in colours live in their own members, so they are matched before the list and
    // take no entry in it.
    if (name == kColorProperty) {
        color_ = c;
        return;
    }
    if (name == kEmissionColorProperty) {
        emission_ = c;
        return;
    }
    if (Property* p = findProperty(name)) {
        p->kind = PropertyKind::Color;
        p->color = c;
        return;
    }
    Property& p = props_.emplace_back();
    p.name.assign(name.data(), name.size());
    p.kind = PropertyKind::Color;
    p.color = c;
}

Color Material::getColor(std::string_view name) const {
    if (name == kColorProperty) return color_;
    if (name == kEmissionColorProperty) return emission_;
    const Property* p = findProperty(name);
    // Transparent black stands for both a missing name and a float property; hasProperty tells
    // whether the name exists at all.
    return p && p->kind == PropertyKind::Color ? p->color : Color{0, 0, 0, 0};
}

bool Material::hasProperty(std::string_view name) const {
    return name == kColorProperty || name == kEmissionColorProperty || findProperty(name) != nullptr;
}

// ---- references ----------------------------------------------------------------

MaterialRef& MaterialRef::operator=(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    // The direct assignment replaces any name waiting to be bound. Assigning null therefore leaves
    // neither, and bind then returns false.
    name_.clear();
    return *this;
}

// The material must already be owned by a shared_ptr, as those from create and copy are; otherwise
// shared_from_this throws.
MaterialRef& MaterialRef::operator=(Material& m) {
    // Scripts assign the same material every frame: spare the reference count.
    if (material_.get() != &m) material_ = m.shared_from_this();
    name_.clear();
    return *this;
}

Material& MaterialRef::deref() const {
    if (!material_)
        throw MissingReference(name_.empty() ? "material reference is not set"
                                             : "material '" + name_ + "' is not bound");
    return *material_;
}

// A material already held wins without a lookup. When the lookup fails the name is kept, so a
// later call can try again and deref can name what is missing.
bool MaterialRef::bind(const Engine& engine) {
    if (material_) return true;
    if (name_.empty()) return false;
    material_ = findMaterial(engine, name_);
    return material_ != nullptr;
}

}  // namespace sk
