// Loaded model files, shared by everything that draws or collides with them.
// The scene loader thread reads the files a scene names while it reads the
// scene, so building and drawing find them here without touching the disk.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/model_file.h"
#include "engine/visual/material.h"

namespace sk {

struct ModelAsset {
    std::string path;  // relative to the content directory: "models/shelter.glb"
    ModelFile file;
    // One shared material per model material (renderers copy on material()).
    std::vector<std::shared_ptr<Material>> materials;
};

// "models/shelter.glb#Roof" names a model file's mesh; "#Roof[1]" its second
// primitive (part with another material). Anything without ".glb#" is no
// model mesh reference.
struct ModelMeshRef {
    std::string file;
    std::string mesh;
    size_t primitive = 0;
};
bool parseModelMeshRef(std::string_view text, ModelMeshRef& out);
std::string modelMeshRefText(std::string_view file, std::string_view mesh, size_t primitive);

// Thread-safe. Files that fail to load are not kept, so a fixed file loads on
// the next try.
class ModelCache {
public:
    static ModelCache& shared();

    // The model at `contentDir`/`path`; null with `error` naming the file.
    std::shared_ptr<const ModelAsset> get(const std::string& contentDir, const std::string& path, std::string& error);
    // The mesh and material a reference names; false with `error` if the
    // file, the mesh or the primitive is missing.
    bool resolve(const std::string& contentDir, const ModelMeshRef& ref, std::shared_ptr<const MeshData>& mesh,
                 std::shared_ptr<Material>& material, std::string& error);
    void clear();
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const ModelAsset>> models_;
};

}  // namespace sk
