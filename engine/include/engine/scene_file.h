// Scene files: JSON under content/ describing objects, their components with
// fields under the game's own names, children, bindings and prefab instances.
// Loading validates everything first; a broken file is refused whole, with
// errors naming the file, the object path, the component and the field, and
// nothing of it is created.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk {

class Engine;
class SceneObject;

struct SceneError {
    std::string file;       // the scene or prefab file
    std::string objectPath; // "Canvas/Panel/OkButton", empty for file-level errors
    std::string component;  // component type name, if any
    std::string field;      // field name (with array indexes, "wheels[2].radius"), if any
    std::string message;
    // "content/scenes/level1.json: Canvas/Panel: component Image: field 'fillAmount': expected a number"
    std::string text() const;
};

// A scene file read and parsed, with prefabs expanded; nothing built yet.
// Reading touches only the file system (no engine state), so it may run on a
// loader thread.
struct SceneDocument;
struct SceneDocumentDeleter {
    void operator()(SceneDocument*) const;
};
using SceneDocumentPtr = std::unique_ptr<SceneDocument, SceneDocumentDeleter>;

// Reads `path` (prefab paths inside are relative to `contentDir`). Returns null
// and fills `errors` if the file is missing or is not valid JSON of the right shape.
SceneDocumentPtr readSceneDocument(const std::string& path, const std::string& contentDir,
                                   std::vector<SceneError>& errors);
// As readSceneDocument, from text in memory (tests); `name` stands in for the file.
SceneDocumentPtr parseSceneDocument(const std::string& text, const std::string& name,
                                    const std::string& contentDir, std::vector<SceneError>& errors);

// Main thread. Validates the whole document against the registered component
// types (see registry.h); if anything is wrong, returns false with every error
// found and creates nothing. Otherwise builds the objects as new roots of the
// engine's scene (after any existing roots), resolves references, and only then
// activates them, so that creation hooks see the whole scene.
// `beforeCreate`, if given, runs after validation succeeded and before the
// first object is created (the scene manager tears the old scene down there).
bool buildScene(Engine& engine, const SceneDocument& doc, std::vector<SceneError>& errors,
                const std::function<void()>& beforeCreate = {});

// Main thread. Validates only (the first half of buildScene): true if the
// document would build.
bool validateScene(const SceneDocument& doc, std::vector<SceneError>& errors);

// Convenience: read and build; logs every error to the engine log.
bool loadSceneFile(Engine& engine, const std::string& path, const std::string& contentDir);

}  // namespace sk
