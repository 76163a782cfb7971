// A model file placed in a scene: `{"type": "Model", "fields": {"path":
// "models/shelter.glb"}}`. When a scene file is read, the file's node
// hierarchy becomes children of the object carrying the Model (after the
// object's own children), each with its name and local transform and one
// MeshRenderer per mesh part ("models/shelter.glb#Roof"), so scene references,
// prefab overrides, scripts and the animator reach the parts by path
// ("Bus1/Body/DoorFront"). A missing or broken file refuses the scene.
// Scene files, code and clips name parts by the same paths; a clip's
// node paths are relative to the object carrying the Model.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/model_cache.h"
#include "engine/component.h"

namespace sk {

class Model : public Component {
    SK_TYPE(Model, Component)
public:
    std::string path;  // relative to the content directory
    // Node paths inside the model ("Road/Surface") whose parts also get a
    // MeshCollider of the triangles they draw (static roads and tracks).
    Array<std::string> meshColliders;

    static void describe(TypeBuilder<Model>& t) {
        t.field("path", &Model::path);
        t.field("meshColliders", &Model::meshColliders);
    }

    // The loaded file, null if `path` names none or a broken one (logged once).
    const ModelAsset* asset();
    // A clip by name: node paths in it are relative to this object.
    const ModelClip* clip(std::string_view name);
    // For models added in code: builds the node hierarchy under this object as
    // a scene file would. False (nothing built) if the file does not load.
    bool instantiate(std::string* error = nullptr);

private:
    std::shared_ptr<const ModelAsset> asset_;
    std::string loadedPath_;
    bool reported_ = false;
};

}  // namespace sk
