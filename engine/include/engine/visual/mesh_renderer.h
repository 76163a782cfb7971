// Mesh renderers: something drawn, either a primitive shape or a mesh, with one
// material per slot. A disabled renderer (or one on an inactive object) is not
// drawn; scripts hide a picked-up coin that way.
//
// Materials are shared until a renderer asks for its own: material() gives the
// renderer its own copy on first access, made from what the slot held, and
// later calls return that same copy. sharedMaterial() is what the slot draws
// with right now, without copying (the shared one, or the own copy once made).
// A copy of the object shares the slots' current materials and makes its own
// copies again on its first material() call.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/visual/material.h"
#include "engine/visual/mesh_data.h"

namespace sk {

enum class PrimitiveShape : int { Box, Sphere, Cylinder, Capsule, Plane, Quad };
template <>
inline constexpr int enumCount<PrimitiveShape> = 6;

class MeshRenderer : public Component {
    SK_TYPE(MeshRenderer, Component)
public:
    // Used unless a mesh is given: a unit shape centred on the object (a plane
    // is 10 x 10 in X and Z facing +Y; a quad is 1 x 1 in X and Y facing -Z).
    PrimitiveShape shape = PrimitiveShape::Box;
    // A mesh asset by name; takes the place of the shape. A model file's mesh
    // is "models/shelter.glb#Roof" ("#Roof[1]" for its second part); a
    // renderer without materials then draws with the model's own material.
    std::string mesh;
    bool castShadows = true;
    bool receiveShadows = true;
    // The camera distances it is drawn at, [x, y) metres; y = 0: no far
    // limit. A model's near and far versions of a part get theirs from the
    // file (docs/assets.md); a single object is measured from its origin, a
    // merged static cell (StaticGeometry) from the cell's bounds.
    Vec2 lodRange{0, 0};

    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& o);

    static void describe(TypeBuilder<MeshRenderer>& t) {
        t.field("shape", &MeshRenderer::shape);
        t.field("mesh", &MeshRenderer::mesh);
        t.field("meshData", &MeshRenderer::meshData_);
        t.field("materials", &MeshRenderer::slots_);
        t.field("castShadows", &MeshRenderer::castShadows);
        t.field("receiveShadows", &MeshRenderer::receiveShadows);
        t.field("lodRange", &MeshRenderer::lodRange);
        t.check(&MeshRenderer::checkFields);
    }
    std::string checkFields(std::string& field) const;
    // Whether it is drawn with the camera `distance` metres away.
    bool drawnAt(float distance) const {
        return distance >= lodRange.x && (lodRange.y <= 0 || distance < lodRange.y);
    }

    // Drawn this frame: enabled and its object active in the hierarchy.
    bool isDrawn() const { return isActiveAndEnabled(); }
    bool usesMesh() const { return !mesh.empty() || meshData() != nullptr; }
    // The model file's mesh named by `mesh`, else the inline triangles; null if
    // there are none or they do not agree (an error was logged once).
    const MeshData* meshData() const;
    // Replaces the inline triangles; returns false (and keeps none) if they do
    // not agree, with `error` saying why.
    bool setMeshData(MeshData data, std::string* error = nullptr);

    // ---- materials ----------------------------------------------------------
    size_t materialCount() const { return slots_.size(); }
    // The renderer's own copy of slot 0's material, made on first access; a
    // renderer without slots gets one with a fresh material.
    Material& material();
    Material& material(size_t slot);  // raises MissingReference outside the slots
    // Slot 0's own copy once material() has made it, else null: what
    // material() returns then, for callers that write it every frame.
    Material* ownMaterial() const { return !owned_.empty() && owned_[0] ? slots_.front().get() : nullptr; }
    // What slot 0 draws with, without copying; null without slots.
    Material* sharedMaterial();
    Material* sharedMaterial(size_t slot);
    // Own copies for every slot, as material() makes them.
    std::span<const MaterialRef> materials();
    std::span<const MaterialRef> sharedMaterials();
    // Swap materials in: the slots draw with these, shared, until material() is
    // asked for again.
    void setSharedMaterial(std::shared_ptr<Material> m);
    void setSharedMaterial(size_t slot, std::shared_ptr<Material> m);
    void setMaterials(const std::vector<std::shared_ptr<Material>>& ms);
    // Whether the slot holds the renderer's own copy.
    bool ownsMaterial(size_t slot = 0) const { return slot < owned_.size() && owned_[slot]; }

    void onCreate() override;

private:
    // Binds the slots named by a scene file to the scene's materials; a name
    // still missing at `final` is reported and gets a plain stand-in.
    void resolveSlots();
    void bindSlots(bool final);
    void growOwned();
    // The model mesh `mesh` names, looked up again whenever `mesh` changes.
    const MeshData* modelMesh() const;

    Array<MaterialRef> slots_;
    std::vector<bool> owned_;
    MeshData meshData_;
    // The triangles are checked once, on first use: scene files fill them
    // after construction.
    mutable bool meshChecked_ = false;
    mutable bool meshValid_ = false;
    bool resolved_ = false;
    mutable std::shared_ptr<const MeshData> modelMesh_;
    mutable std::shared_ptr<Material> modelMaterial_;
    mutable std::string modelFor_;  // the `mesh` text modelMesh_ was looked up for
    mutable bool modelLooked_ = false;
};

}  // namespace sk
