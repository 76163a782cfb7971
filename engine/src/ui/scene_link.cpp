/*
 * Loads a scene by name through the engine's scene manager; the stored-name and given-name paths
 * meet in one method, which counts each request before loading.
 */
#include "engine/ui/scene_link.h"

#include "engine/scene_manager.h"

namespace sk {

void SceneLink::checkFields(FieldCheck& check) const {
    if (scene.empty()) check.error("scene", "names no scene: give the name of a scene in the build list");
}

void SceneLink::Open() { OpenNamed(scene); }

void SceneLink::OpenNamed(const std::string& name) {
    ++opens_;
    engine().scenes().load(name);
}

}  // namespace sk
