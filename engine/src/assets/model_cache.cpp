// The process-wide cache of model files.
#include "engine/assets/model_cache.h"

#include <filesystem>

namespace sk {

// Converts mesh references between text and their parts, and keeps one loaded ModelAsset per full
// path for the whole process. resolve() takes a parsed reference, fetches the asset through get()
// and hands out the mesh and material of one primitive. mutex_ guards models_ but is not held
// while a file is read. clear() drops only the cache's own share, so an asset or mesh still held
// elsewhere lives on.
bool parseModelMeshRef(std::string_view text, ModelMeshRef& out) {
    size_t hash = text.find(".glb#");
    if (hash == std::string_view::npos) return false;
    // The match is five characters long: +4 keeps ".glb" in the file name and +5 skips the '#'.
    // "a.glb#Body[2]" gives the file "a.glb" and leaves "Body[2]".
    out.file = std::string(text.substr(0, hash + 4));
    std::string_view mesh = text.substr(hash + 5);
    out.primitive = 0;
    if (!mesh.empty() && mesh.back() == ']') {
        size_t open = mesh.rfind('[');
        // At least one character must stand between the brackets. "Body[2]" has size 7 and open 4,
        // so 6 < 7 passes and the loop reads "2"; "Body[]" has size 6, fails, and stays a plain
        // name.
        if (open != std::string_view::npos && open + 2 < mesh.size()) {
            size_t n = 0;
            bool digits = true;
            for (char c : mesh.substr(open + 1, mesh.size() - open - 2)) {
                // A non-digit, or a further digit once n is above 100000, makes the brackets part
                // of the mesh name, and n is dropped.
                if (c < '0' || c > '9' || n > 100000) digits = false;
                n = n * 10 + static_cast<size_t>(c - '0');
            }
            if (digits) {
                out.primitive = n;
                mesh = mesh.substr(0, open);
            }
        }
    }
    out.mesh = std::string(mesh);
    return true;
}

// Writes the form parseModelMeshRef() reads. Part 0 gets no suffix: "a.glb", "Body" and 0 give
// "a.glb#Body", while 1 gives "a.glb#Body[1]".
std::string modelMeshRefText(std::string_view file, std::string_view mesh, size_t primitive) {
    std::string s(file);
    s += '#';
    s += mesh;
    if (primitive > 0) {
        s += '[';
        s += std::to_string(primitive);
        s += ']';
    }
    return s;
}

ModelCache& ModelCache::shared() {
    static ModelCache cache;
    return cache;
}

std::shared_ptr<const ModelAsset> ModelCache::get(const std::string& contentDir, const std::string& path,
                                                  std::string& error) {
    // Normalizing lets different spellings share one entry: "m/./a.glb" and "m/x/../a.glb" both
    // become "m/a.glb".
    std::string key = std::filesystem::path(path).lexically_normal().generic_string();
    std::string full = contentDir.empty() ? key : contentDir + "/" + key;
    {
        std::lock_guard lock(mutex_);
        auto it = models_.find(full);
        if (it != models_.end()) return it->second;
    }
    // Read outside the lock: two threads asking at once both read, one is kept.
    auto asset = std::make_shared<ModelAsset>();
    asset->path = key;
    // A failure is not stored, so the next request reads the file again.
    if (!loadModelFile(full, asset->file, error)) return nullptr;
    // One material is made per file material, in the same order, because resolve() uses a
    // primitive's material index directly on this list.
    for (const ModelMaterial& m : asset->file.materials) {
        auto mat = Material::create(m.name);
        mat->setColor(m.baseColor);
        mat->setEmissionColor(m.emission);
        if (!m.texture.empty()) mat->setTexture(m.texture);
        asset->materials.push_back(std::move(mat));
    }
    std::lock_guard lock(mutex_);
    // If another thread stored the same file first, emplace leaves that entry alone and it points
    // there, so both callers end up sharing one asset.
    auto [it, fresh] = models_.emplace(full, std::move(asset));
    (void)fresh;
    return it->second;
}

// mesh and material are written only on success; on failure they keep their old values and error
// says why.
bool ModelCache::resolve(const std::string& contentDir, const ModelMeshRef& ref, std::shared_ptr<const MeshData>& mesh,
                         std::shared_ptr<Material>& material, std::string& error) {
    auto asset = get(contentDir, ref.file, error);
    if (!asset) return false;
    int m = asset->file.findMesh(ref.mesh);
    if (m < 0) {
        error = asset->path + ": no mesh named '" + ref.mesh + "'";
        return false;
    }
    const ModelMesh& mm = asset->file.meshes[static_cast<size_t>(m)];
    if (ref.primitive >= mm.primitives.size()) {
        // The message counts parts from 1: index 2 on a mesh with two parts reads "has 2 part(s),
        // not 3".
        error = asset->path + ": mesh '" + ref.mesh + "' has " + std::to_string(mm.primitives.size()) +
                " part(s), not " + std::to_string(ref.primitive + 1);
        return false;
    }
    const ModelPrimitive& p = mm.primitives[ref.primitive];
    // The asset outlives the alias: the mesh shares the asset's ownership.
    mesh = std::shared_ptr<const MeshData>(asset, p.mesh.get());
    // A primitive without a material yields null here, and the call still succeeds.
    material = p.material >= 0 ? asset->materials[static_cast<size_t>(p.material)] : nullptr;
    return true;
}

void ModelCache::clear() {
    std::lock_guard lock(mutex_);
    models_.clear();
}

size_t ModelCache::size() const {
    std::lock_guard lock(mutex_);
    return models_.size();
}

}  // namespace sk
