// Building a validated scene document into the engine's scene.
#include <cstring>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_file.h"
#include "scenefile/scene_validator.h"

namespace sk {

bool validateScene(const SceneDocument& doc, std::vector<SceneError>& errors) {
    scenefile::Prepared unused;
    return scenefile::prepareScene(doc, errors, unused);
}

bool buildScene(Engine& engine, const SceneDocument& doc, std::vector<SceneError>& errors,
                const std::function<void()>& beforeCreate) {
    scenefile::Prepared p;
    if (!scenefile::prepareScene(doc, errors, p)) return false;
    if (beforeCreate) beforeCreate();
    // On top of the matrix as it stands: a scene switch has just reset it.
    if (!doc.ignoredLayerPairs.empty()) {
        PhysicsWorld& world = physicsWorld(engine);
        for (auto [a, b] : doc.ignoredLayerPairs) world.setLayersCollide(a, b, false);
    }

    std::vector<Component*> comps(p.components.size());
    for (size_t i = 0; i < comps.size(); ++i) comps[i] = p.components[i].get();
    std::vector<SceneObject*> made(doc.objects.size());

    // One phase for the whole build: anything a creation hook destroys is freed
    // only at its end.
    PhaseScope phase(engine);
    for (size_t i = 0; i < doc.objects.size(); ++i) {
        const scenefile::DocObject& o = doc.objects[i];
        // Children of a detached root stay inactive in the hierarchy, so no hook
        // runs while the tree is built.
        SceneObject& so = o.parent < 0 ? engine.createDetached(o.name)
                                       : engine.createObject(o.name, made[static_cast<size_t>(o.parent)]);
        made[i] = &so;
        so.setTag(o.tag);
        so.setLayer(o.layer);
        Transform& t = so.transform();
        t.setLocalPosition(o.position);
        t.setLocalRotation(o.rotation);
        t.setLocalScale(o.scale);
        if (!o.active) so.setActive(false);
        for (int k = p.firstComponent[i]; k < p.firstComponent[i + 1]; ++k)
            if (p.components[static_cast<size_t>(k)]) so.addComponent(std::move(p.components[static_cast<size_t>(k)]));
    }
    for (const scenefile::PendingRef& r : p.refs) {
        if (r.component < 0) {
            *static_cast<ObjectRef*>(r.slot) = made[static_cast<size_t>(r.object)]->ref();
        } else {
            // Every component handle has the same layout; only the static type differs.
            Handle<Component> h(comps[static_cast<size_t>(r.component)]);
            std::memcpy(r.slot, &h, sizeof h);
        }
    }
    // All roots go in at once, so that creation hooks in the first tree already
    // find objects of the last.
    std::vector<SceneObject*> roots;
    for (size_t i = 0; i < doc.objects.size(); ++i)
        if (doc.objects[i].parent < 0) roots.push_back(made[i]);
    engine.attachAll(roots);
    return true;
}

bool loadSceneFile(Engine& engine, const std::string& path, const std::string& contentDir) {
    std::vector<SceneError> errors;
    SceneDocumentPtr doc = readSceneDocument(path, contentDir, errors);
    if (doc && buildScene(engine, *doc, errors)) return true;
    for (const SceneError& e : errors) engine.log().error(e.text());
    return false;
}

}  // namespace sk
