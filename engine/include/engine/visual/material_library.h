// The scene's materials. A scene (or a prefab it uses) defines its shared
// materials in a MaterialLibrary component, conventionally on a root object
// named "Materials"; renderers, the sky and game fields then name them. The
// library belongs to the scene, so materials come and go with it, and copies of
// an object that carries a library share its materials.
//
//   { "name": "Materials", "components": [ { "type": "MaterialLibrary", "materials": [
//       { "name": "RoadGlow", "color": [0.2, 0.2, 0.25, 1] },
//       { "name": "SkyDay", "shader": "sky", "texture": "sky_day",
//         "floats": [ { "name": "_Rotation", "value": 0 } ] } ] } ] }
//
// See docs/visuals.md for the whole format.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/visual/material.h"

namespace sk {

struct FloatProperty {
    std::string name;
    float value = 0;
    static void describe(StructBuilder<FloatProperty>& b) {
        b.field("name", &FloatProperty::name);
        b.field("value", &FloatProperty::value);
    }
};

struct ColorProperty {
    std::string name;
    Color value{0, 0, 0, 1};
    static void describe(StructBuilder<ColorProperty>& b) {
        b.field("name", &ColorProperty::name);
        b.field("value", &ColorProperty::value);
    }
};

// A material as a scene file writes it.
struct MaterialDesc {
    std::string name;
    std::string shader;
    std::string texture;
    Color color{1, 1, 1, 1};
    Color emissionColor{0, 0, 0, 1};
    Array<FloatProperty> floats;
    Array<ColorProperty> colors;

    static void describe(StructBuilder<MaterialDesc>& b) {
        b.field("name", &MaterialDesc::name);
        b.field("shader", &MaterialDesc::shader);
        b.field("texture", &MaterialDesc::texture);
        b.field("color", &MaterialDesc::color);
        b.field("emissionColor", &MaterialDesc::emissionColor);
        b.field("floats", &MaterialDesc::floats);
        b.field("colors", &MaterialDesc::colors);
    }
    std::shared_ptr<Material> make() const;
};

// Not drawn and not switched by its enabled flag: its materials exist while the
// component does, even on an inactive object.
class MaterialLibrary : public Component {
    SK_TYPE(MaterialLibrary, Component)
public:
    MaterialLibrary() = default;
    // A copy shares the original's materials (building them first if need be).
    MaterialLibrary(const MaterialLibrary& o);

    static void describe(TypeBuilder<MaterialLibrary>& t) { t.field("materials", &MaterialLibrary::descs_); }

    // The material of that name, or null. The first lookup builds the materials
    // from the scene's description.
    std::shared_ptr<Material> find(std::string_view name) const;
    // Adds a material made in code; a later one does not hide an earlier one of
    // the same name.
    void add(std::shared_ptr<Material> m);
    size_t size() const;
    // Raises MissingReference outside [0, size()).
    Material& at(size_t i) const;

    void onCreate() override { build(); }

private:
    void build() const;
    Array<MaterialDesc> descs_;
    // Built on first use: scene files fill descs_ after construction.
    mutable std::vector<std::shared_ptr<Material>> built_;
    mutable bool isBuilt_ = false;
};

// The named material from the first library in scene order (inactive objects
// included) that defines it, or null. Walks the scene: for loading and first
// use, not for every frame.
std::shared_ptr<Material> findMaterial(const Engine& engine, std::string_view name);

}  // namespace sk
