// Materials: how a surface looks. A material is a shared asset: every renderer
// that names it draws with the same object, so a change to it shows on all of
// them at once (a road glowing in step along its whole length). A renderer that
// wants a look of its own asks for its own copy (see MeshRenderer::material()).
//
// Besides the base colour ("_Color") and the emission colour ("_EmissionColor")
// a material carries named float and colour properties ("_Rotation" turns a sky,
// in degrees). Scripts write some of them every frame, so writing a property
// that already exists never allocates; adding a new name may.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/types.h"

namespace sk {

class Engine;

inline constexpr std::string_view kColorProperty = "_Color";
inline constexpr std::string_view kEmissionColorProperty = "_EmissionColor";

// Always held through std::shared_ptr (make one with Material::create), so that
// a reference taken from a renderer keeps the material alive.
class Material : public std::enable_shared_from_this<Material> {
public:
    // Room kept for named properties so that the usual few never reallocate.
    static constexpr size_t kReservedProperties = 8;

    enum class PropertyKind : uint8_t { Float, Color };
    struct Property {
        std::string name;
        PropertyKind kind = PropertyKind::Float;
        float value = 0;
        Color color{0, 0, 0, 0};
    };

    explicit Material(std::string name = {});
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    static std::shared_ptr<Material> create(std::string name = {});
    // A new material with the same name, look and properties.
    std::shared_ptr<Material> copy() const;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // Which program the window layer draws it with ("lit", "unlit", "sky", ...);
    // empty means the default lit one.
    const std::string& shader() const { return shader_; }
    void setShader(std::string s) { shader_ = std::move(s); ++version_; }
    const std::string& texture() const { return texture_; }
    void setTexture(std::string t) { texture_ = std::move(t); ++version_; }

    Color color() const { return color_; }
    void setColor(const Color& c) { color_ = c; ++version_; }
    Color emissionColor() const { return emission_; }
    void setEmissionColor(const Color& c) { emission_ = c; ++version_; }

    // Named properties. "_Color" and "_EmissionColor" always exist and map onto
    // the two colours above. A missing float reads as `fallback`, a missing
    // colour as transparent black.
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name, float fallback = 0) const;
    void setColor(std::string_view name, const Color& c);
    Color getColor(std::string_view name) const;
    bool hasProperty(std::string_view name) const;
    // The named properties other than the two colours, in the order first set.
    const std::vector<Property>& properties() const { return props_; }

    // Bumped on every write, so the window layer re-sends only what changed.
    uint32_t version() const { return version_; }

private:
    Property* findProperty(std::string_view name);
    const Property* findProperty(std::string_view name) const;

    std::string name_;
    std::string shader_;
    std::string texture_;
    Color color_{1, 1, 1, 1};
    Color emission_{0, 0, 0, 1};
    std::vector<Property> props_;
    uint32_t version_ = 0;
};

// A field that refers to a material: scene files write {"name": "RoadGlow"},
// naming a material of the scene's material libraries (material_library.h);
// code assigns a material directly. A ref read from a scene file is bound by
// its owner (in onCreate, say) with bind(engine).
class MaterialRef {
public:
    MaterialRef() = default;
    MaterialRef(std::shared_ptr<Material> m) : material_(std::move(m)) {}
    // Only for materials held by a shared_ptr (all that Material::create makes).
    MaterialRef(Material& m) : material_(m.shared_from_this()) {}
    explicit MaterialRef(std::string name) : name_(std::move(name)) {}

    // Assigning a material keeps no stale name; neither allocates.
    MaterialRef& operator=(std::shared_ptr<Material> m);
    MaterialRef& operator=(Material& m);

    // The name asked for, or the bound material's name.
    const std::string& name() const { return material_ ? material_->name() : name_; }
    const std::string& requestedName() const { return name_; }

    Material* get() const { return material_.get(); }
    const std::shared_ptr<Material>& shared() const { return material_; }
    explicit operator bool() const { return material_ != nullptr; }
    // Raises MissingReference if no material is bound.
    Material& deref() const;
    Material* operator->() const { return &deref(); }
    Material& operator*() const { return deref(); }
    bool operator==(const MaterialRef& o) const { return material_ == o.material_; }

    // Binds the named material from the engine's scene if not bound yet; true if bound.
    bool bind(const Engine& engine);
    void reset() {
        material_.reset();
        name_.clear();
    }

    static void describe(StructBuilder<MaterialRef>& b) { b.field("name", &MaterialRef::name_); }

private:
    std::string name_;
    std::shared_ptr<Material> material_;
};

}  // namespace sk
