// Mesh renderers: shapes, inline meshes and material slots.
#include "engine/visual/mesh_renderer.h"

#include <cmath>

#include "engine/assets/model_cache.h"
#include "engine/engine.h"
#include "engine/visual/material_library.h"

namespace sk {

namespace {
std::string_view objectName(const Component& c) {
    return c.hasObject() ? std::string_view(c.object().name()) : std::string_view("?");
}
}  // namespace

MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Component(o),
      shape(o.shape),
      mesh(o.mesh),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows),
      lodRange(o.lodRange),
      slots_(o.slots_),
      // The copy shares what the slots hold now; its own copies come later.
      owned_(o.slots_.size(), false),
      meshData_(o.meshData_),
      meshChecked_(o.meshChecked_),
      meshValid_(o.meshValid_),
      resolved_(o.resolved_),
      modelMesh_(o.modelMesh_),
      modelMaterial_(o.modelMaterial_),
      modelFor_(o.modelFor_),
      modelLooked_(o.modelLooked_) {}

// Sets field even when the check passes; an empty return means no fault. A far end of 0 means no
// limit, so lodRange (20, 0) passes while (20, 20) and (20, 10) fail.
std::string MeshRenderer::checkFields(std::string& field) const {
    field = "lodRange";
    if (!std::isfinite(lodRange.x) || !std::isfinite(lodRange.y) || lodRange.x < 0 || lodRange.y < 0)
        return "the distances must be 0 or more";
    if (lodRange.y > 0 && lodRange.y <= lodRange.x) return "the far end must be beyond the near one (or 0: no limit)";
    return "";
}

void MeshRenderer::onCreate() {
    // Roots of a scene may still be arriving: a name not found yet is looked up
    // again on first use, and only then reported.
    bindSlots(false);
    // Called for its effect: it looks up the model named by mesh, which may fill modelMaterial_
    // for the next line, and it reports a faulty mesh now rather than at first use.
    meshData();
    if (slots_.empty() && modelMaterial_) setSharedMaterial(modelMaterial_);
}

// Caches the lookup under the mesh string, failures included, so a missing model is reported once
// and not at each call; a changed string starts a new lookup. Without an object there is no engine
// to ask, so nothing is cached and a later call tries again.
const MeshData* MeshRenderer::modelMesh() const {
    if (modelLooked_ && modelFor_ == mesh) return modelMesh_.get();
    if (!hasObject()) return nullptr;
    modelLooked_ = true;
    modelFor_ = mesh;
    modelMesh_.reset();
    modelMaterial_.reset();
    ModelMeshRef ref;
    if (!parseModelMeshRef(mesh, ref)) return nullptr;
    std::string error;
    if (!ModelCache::shared().resolve(engine().config().contentDir, ref, modelMesh_, modelMaterial_, error))
        log().printError("'", objectName(*this), "': MeshRenderer: field 'mesh': ", error, "; the mesh is not drawn");
    return modelMesh_.get();
}

// A model named by mesh wins; if it yields nothing, the inline meshData_ is used when valid. The
// inline data is validated once and the verdict kept in meshValid_. Empty data leaves error empty,
// so it gives null without a message.
const MeshData* MeshRenderer::meshData() const {
    if (!mesh.empty())
        if (const MeshData* m = modelMesh()) return m;
    if (!meshChecked_) {
        meshChecked_ = true;
        std::string error;
        meshValid_ = !meshData_.empty() && meshData_.validate(error);
        if (!error.empty())
            log().printError("'", objectName(*this), "': MeshRenderer: field 'meshData': ", error,
                             "; the mesh is not drawn");
    }
    return meshValid_ ? &meshData_ : nullptr;
}

// Bad data clears the inline mesh instead of keeping the former one. Empty data returns true, yet
// meshValid_ stays false. The caller's error string is overwritten either way, with an empty one
// on success.
bool MeshRenderer::setMeshData(MeshData data, std::string* error) {
    std::string why;
    bool ok = data.validate(why);
    meshData_ = ok ? std::move(data) : MeshData{};
    meshChecked_ = true;
    meshValid_ = ok && !meshData_.empty();
    if (error) *error = why;
    return ok;
}

void MeshRenderer::resolveSlots() {
    if (!resolved_) bindSlots(true);
}

// Looks up by name the slots that hold no material yet. With final false, a miss only leaves
// resolved_ false for a later try; with final true, it is reported and a new material of that name
// fills the slot, so resolved_ ends true.
void MeshRenderer::bindSlots(bool final) {
    if (!hasObject()) return;
    bool all = true;
    for (size_t i = 0; i < slots_.size(); ++i) {
        MaterialRef& s = slots_.at(i);
        if (s || s.requestedName().empty() || s.bind(engine())) continue;
        if (!final) {
            all = false;
            continue;
        }
        log().printError("'", objectName(*this), "': MeshRenderer: field 'materials[", i, "]': no material '",
                         s.requestedName(), "' in the scene's material libraries; a plain one stands in");
        s = Material::create(s.requestedName());
    }
    resolved_ = all;
    growOwned();
}

void MeshRenderer::growOwned() {
    if (owned_.size() < slots_.size()) owned_.resize(slots_.size(), false);
}

Material& MeshRenderer::material() {
    if (slots_.empty()) {
        slots_.emplace_back(Material::create());
        growOwned();
        owned_[0] = true;
        return *slots_.at(0).get();
    }
    return material(0);
}

// The first call on a shared slot swaps in a copy and marks it owned; later calls return that same
// copy. Names are resolved first, or a slot still waiting for its named material would be given a
// plain one.
Material& MeshRenderer::material(size_t slot) {
    resolveSlots();
    MaterialRef& s = slots_.at(slot);
    growOwned();
    if (!owned_[slot]) {
        s = s ? s->copy() : Material::create();
        owned_[slot] = true;
    }
    return *s.get();
}

Material* MeshRenderer::sharedMaterial() { return slots_.empty() ? nullptr : sharedMaterial(0); }

Material* MeshRenderer::sharedMaterial(size_t slot) {
    resolveSlots();
    return slots_.at(slot).get();
}

std::span<const MaterialRef> MeshRenderer::materials() {
    for (size_t i = 0; i < slots_.size(); ++i) material(i);
    return {slots_.data(), slots_.size()};
}

std::span<const MaterialRef> MeshRenderer::sharedMaterials() {
    resolveSlots();
    return {slots_.data(), slots_.size()};
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
    if (slots_.empty()) slots_.emplace_back();
    setSharedMaterial(0, std::move(m));
}

void MeshRenderer::setSharedMaterial(size_t slot, std::shared_ptr<Material> m) {
    resolveSlots();
    slots_.at(slot) = std::move(m);
    growOwned();
    // With the mark cleared, a later material() call copies m instead of changing it for its other
    // users.
    owned_[slot] = false;
}

void MeshRenderer::setMaterials(const std::vector<std::shared_ptr<Material>>& ms) {
    resolved_ = true;  // whatever the scene named is replaced
    slots_.resize(ms.size());
    for (size_t i = 0; i < ms.size(); ++i) slots_.at(i) = ms[i];
    owned_.assign(ms.size(), false);
}

}  // namespace sk
