// The Model component: a model file's node hierarchy under a scene object.
#include "engine/assets/model.h"

#include <vector>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/visual/mesh_renderer.h"

namespace sk {

// Loads the model file named by path and builds its nodes as scene objects. The file comes from
// the shared ModelCache; asset_ and loadedPath_ remember the last result, so a changed path is
// noticed on the next call to asset(). A failed load leaves asset_ null and is tried again on each
// call, but reported_ keeps repeats out of the log. clip() builds on asset(), while instantiate()
// asks the cache itself and hands the reason for a failure to its caller.
const ModelAsset* Model::asset() {
    if (asset_ && loadedPath_ == path) return asset_.get();
    asset_.reset();
    if (path.empty() || !hasObject()) return nullptr;
    std::string error;
    asset_ = ModelCache::shared().get(engine().config().contentDir, path, error);
    loadedPath_ = path;
    if (!asset_ && !reported_) {
        reported_ = true;
        log().printError("'", object().name(), "': Model: field 'path': ", error);
    }
    return asset_.get();
}

const ModelClip* Model::clip(std::string_view name) {
    const ModelAsset* a = asset();
    return a ? a->file.findClip(name) : nullptr;
}

// Nothing is created until the file has loaded, so a false return leaves the scene as it was.
bool Model::instantiate(std::string* error) {
    std::string why;
    std::shared_ptr<const ModelAsset> a =
        hasObject() ? ModelCache::shared().get(engine().config().contentDir, path, why) : nullptr;
    if (!a) {
        if (error) *error = hasObject() ? why : "the Model is on no object";
        return false;
    }
    asset_ = a;
    loadedPath_ = path;
    const ModelFile& f = a->file;
    std::vector<SceneObject*> made(f.nodes.size(), nullptr);
    for (size_t i = 0; i < f.nodes.size(); ++i) {
        const ModelNode& n = f.nodes[i];
        // made[i] is the object of node i, so a parent must come before its children in nodes. A
        // negative parent puts the node directly under this object.
        SceneObject* parent = n.parent < 0 ? &object() : made[static_cast<size_t>(n.parent)];
        SceneObject& o = engine().createObject(n.name, parent);
        o.transform().setLocalPosition(n.position);
        o.transform().setLocalRotation(n.rotation);
        o.transform().setLocalScale(n.scale);
        made[i] = &o;
        // A node without a mesh ends here, so meshColliders has no effect on it even if its path
        // is listed.
        if (n.mesh < 0) continue;
        const ModelMesh& m = f.meshes[static_cast<size_t>(n.mesh)];
        for (size_t p = 0; p < m.primitives.size(); ++p) {
            // The mesh is named before the renderer joins, so its creation finds the model's material.
            auto r = std::make_unique<MeshRenderer>();
            r->mesh = modelMeshRefText(a->path, m.name, p);
            r->lodRange = n.lodRange;
            o.addComponent(std::move(r));
        }
        for (const std::string& c : meshColliders)
            if (c == n.path) o.add<MeshCollider>();
    }
    return true;
}

}  // namespace sk
