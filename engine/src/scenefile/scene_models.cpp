// Model files inside scene documents.
#include "scenefile/scene_models.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace sk::scenefile {

// Links model files to scene documents: it checks mesh references, picks the nodes that get
// colliders and appends a model's nodes as document objects. A mesh text that does not parse as a
// model reference passes the check; one that does must resolve through the shared cache.
// modelColliders yields one flag per node, and appendModelNodes reads those flags by the same
// index, so both need the same model. The appended fields point into the JSON tree it returns,
// which must therefore live as long as they do.
bool checkModelMesh(const std::string& contentDir, std::string_view mesh, std::string& error) {
    ModelMeshRef ref;
    if (!parseModelMeshRef(mesh, ref)) return true;
    std::shared_ptr<const MeshData> data;
    std::shared_ptr<Material> material;
    return ModelCache::shared().resolve(contentDir, ref, data, material, error);
}

// A bad name is reported and skipped, so the remaining entries still count. Entries that are not
// strings are passed over without a report, and a missing list or one that is not an array gives
// all false.
std::vector<bool> modelColliders(const ModelAsset& model, const JValue* list,
                                 const std::function<void(std::string field, std::string message)>& error) {
    const ModelFile& f = model.file;
    std::vector<bool> collide(f.nodes.size(), false);
    if (!list || !list->isArray()) return collide;
    for (size_t i = 0; i < list->size(); ++i) {
        const JValue& c = (*list)[i];
        if (!c.isString()) continue;
        int n = f.findNode(c.str());
        std::string field = "meshColliders[" + std::to_string(i) + "]";
        if (n < 0)
            error(field, "'" + model.path + "' has no node '" + std::string(c.str()) + "'");
        else if (f.nodes[static_cast<size_t>(n)].mesh < 0)
            error(field, "node '" + std::string(c.str()) + "' of '" + model.path + "' has no mesh");
        else
            collide[static_cast<size_t>(n)] = true;
    }
    return collide;
}

std::unique_ptr<JsonTree> appendModelNodes(SceneDocument& t, int parent, Origin origin, const ModelAsset& model,
                                           const std::vector<bool>& collide) {
    const ModelFile& f = model.file;
    // The renderers' mesh names live in a small JSON tree of their own, kept with the document.
    std::string refs = "[";
    for (size_t i = 0; i < f.meshes.size(); ++i)
        for (size_t p = 0; p < f.meshes[i].primitives.size(); ++p) {
            if (refs.size() > 1) refs += ',';
            // dump() adds the quotes and escapes, so odd characters in a path or mesh name cannot
            // break the array.
            refs += nlohmann::json(modelMeshRefText(model.path, f.meshes[i].name, p)).dump();
        }
    // Then the distance ranges of the nodes that have far versions (or are one).
    size_t refCount = 0;
    for (const ModelMesh& m : f.meshes) refCount += m.primitives.size();
    // Index 0 can mean "no range": a renderer exists only where there is a primitive, and
    // primitives fill the array from 0.
    std::vector<size_t> rangeAt(f.nodes.size(), 0);
    for (size_t i = 0; i < f.nodes.size(); ++i) {
        const Vec2 r = f.nodes[i].lodRange;
        if (f.nodes[i].mesh < 0 || (r.x == 0 && r.y == 0)) continue;
        rangeAt[i] = refCount++;
        if (refs.size() > 1) refs += ',';
        refs += nlohmann::json::array({r.x, r.y}).dump();
    }
    refs += "]";
    auto tree = std::make_unique<JsonTree>();
    std::string err;
    (void)parseJson(refs, *tree, err);  // cannot fail: the text was just written
    // Maps a mesh to its first entry in the array, in the order written above. Meshes with 2 and 1
    // primitives give 0, 2, 3, and the first range sits at index 3.
    std::vector<size_t> firstRef(f.meshes.size() + 1, 0);
    for (size_t i = 0; i < f.meshes.size(); ++i) firstRef[i + 1] = firstRef[i] + f.meshes[i].primitives.size();

    const int base = static_cast<int>(t.objects.size());
    // Nodes come parents first, each subtree in one run: a node's run ends where
    // the next node that is not its descendant starts.
    std::vector<int> end(f.nodes.size());
    // Runs backwards so that the children's ends are known before their parent's. If node 0 has
    // children 1 and 3, and 1 has child 2, the ends are 4, 3, 3, 4.
    for (size_t i = f.nodes.size(); i-- > 0;) {
        end[i] = static_cast<int>(i) + 1;
        for (int c : f.nodes[i].children) end[i] = std::max(end[i], end[static_cast<size_t>(c)]);
    }
    for (size_t i = 0; i < f.nodes.size(); ++i) {
        const ModelNode& n = f.nodes[i];
        DocObject o;
        o.name = n.name;
        o.position = n.position;
        o.rotation = n.rotation;
        o.scale = n.scale;
        // Node indices are local to the model, so base shifts them to document indices. Only the
        // new objects get an end here; that of `parent` is left as it was.
        o.parent = n.parent < 0 ? parent : base + n.parent;
        o.end = base + end[i];
        o.origin = origin;
        if (n.mesh >= 0) {
            const auto m = static_cast<size_t>(n.mesh);
            // One renderer per primitive, all with the node's own range.
            for (size_t r = firstRef[m]; r < firstRef[m + 1]; ++r) {
                DocComponent dc;
                dc.type = "MeshRenderer";
                dc.origin = origin;
                dc.fields.push_back(DocField{"mesh", &tree->root[r], dc.origin});
                if (rangeAt[i] > 0) dc.fields.push_back(DocField{"lodRange", &tree->root[rangeAt[i]], dc.origin});
                o.components.push_back(std::move(dc));
            }
            // A list shorter than the nodes, even an empty one, means no collider for the rest.
            if (i < collide.size() && collide[i]) {
                DocComponent mc;
                mc.type = "MeshCollider";
                mc.origin = origin;
                o.components.push_back(std::move(mc));
            }
        }
        t.objects.push_back(std::move(o));
    }
    return tree;
}


}  // namespace sk::scenefile
