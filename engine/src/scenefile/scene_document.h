// A scene file as read: a flat list of objects in document order with prefabs
// already expanded. Field values stay JSON until validation, which needs the
// registered component types and so runs on the main thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/scene_file.h"
#include "scenefile/json_tree.h"

namespace sk {

namespace scenefile {

// Where a piece of the document was written: the file (an index into
// SceneDocument::files) and the scope its references are resolved in. Scope 0
// is the scene itself; every prefab instance opens a scope of its own whose
// paths are relative to the instance's root and whose ids are local to it.
struct Origin {
    int file = 0;
    int scope = 0;
};

// Names and values point into the parsed files, which the document keeps.
struct DocField {
    std::string_view name;
    const JValue* value;
    Origin origin;  // an override written in the scene is resolved in the scene
};

struct DocComponent {
    std::string type;
    bool enabled = true;
    Origin origin;
    std::vector<DocField> fields;
};

struct DocObject {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    int parent = -1;  // index of the parent object, -1 for a root
    int end = 0;      // one past the last descendant: the subtree is [index, end)
    Origin origin;
    std::vector<DocComponent> components;
    std::string path;  // "Root/Child/Grandchild", filled once the whole document is read
};

struct IdDecl {
    std::string id;
    int object = 0;
    Origin origin;  // origin.scope is the scope the id is visible in
};

struct ScopeDecl {
    int root = -1;  // the prefab instance's root object; -1 for the scene
};

}  // namespace scenefile

// Also used for a prefab's object tree while the file is read; there scope 0 is
// the prefab itself, rooted at object 0.
struct SceneDocument {
    std::string sceneName;
    // Layer pairs whose colliders neither touch nor report events in this scene.
    std::vector<std::pair<int, int>> ignoredLayerPairs;
    std::vector<std::string> files;  // files[0] is the scene file
    std::vector<scenefile::DocObject> objects;
    std::vector<scenefile::ScopeDecl> scopes;
    std::vector<scenefile::IdDecl> ids;
    std::vector<std::unique_ptr<scenefile::JsonTree>> trees;  // the scene file's and its prefabs'
};

namespace scenefile {

// Errors stop being collected after this many; one more line says so.
inline constexpr size_t kMaxErrors = 50;

// Collects the errors of one read or one validation into the caller's list,
// which may already hold others.
class ErrorSink {
public:
    explicit ErrorSink(std::vector<SceneError>& out) : out_(out) {}
    void add(SceneError e);
    size_t found() const { return found_; }
    bool full() const { return found_ >= kMaxErrors; }

private:
    std::vector<SceneError>& out_;
    size_t found_ = 0;
};

}  // namespace scenefile

}  // namespace sk
