// Model files inside scene documents: a Model's node hierarchy appended as
// objects, and the checks of model meshes named by renderers. Loader thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/model_cache.h"
#include "scenefile/scene_document.h"

namespace sk::scenefile {

// False with `error` set if `mesh` names a model file's mesh that cannot be
// had; true for it and for any name that is no model mesh reference.
bool checkModelMesh(const std::string& contentDir, std::string_view mesh, std::string& error);

// Which nodes a Model's "meshColliders" list names (one flag per node);
// names that are no node, or a node without a mesh, go to `error` with
// their field ("meshColliders[1]"). Values of the wrong kind are left to
// the validator.
std::vector<bool> modelColliders(const ModelAsset& model, const JValue* list,
                                 const std::function<void(std::string field, std::string message)>& error);

// Appends the model's nodes under object `parent` (parents first, each
// subtree in one run), with a MeshRenderer per mesh part and a MeshCollider
// where `collide` says. Returns the JSON tree holding the renderers' mesh
// names, which the document must keep.
std::unique_ptr<JsonTree> appendModelNodes(SceneDocument& t, int parent, Origin origin, const ModelAsset& model,
                                           const std::vector<bool>& collide);

}  // namespace sk::scenefile
