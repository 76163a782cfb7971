// Finds by name, tag and type, in scene order.
#include "engine/engine.h"

namespace sk {

// Searches the scene depth first, taking roots in order and each object before its children.
// findRec() stops at the first match and findAllRec() visits everything; both skip a destroyed or
// inactive object together with all that is below it. The finds by name, tag and type supply the
// tests for these two walks, and the require variants throw MissingReference instead of returning
// null. forEachObject() has its own walk, which includes inactive objects.
static SceneObject* findRec(SceneObject& o, const std::function<bool(SceneObject&)>& pred) {
    if (o.isDestroyed() || !o.activeInHierarchy()) return nullptr;
    if (pred(o)) return &o;
    for (size_t i = 0; i < o.childCount(); ++i)
        if (SceneObject* r = findRec(o.child(i), pred)) return r;
    return nullptr;
}

static void findAllRec(SceneObject& o, const std::function<void(SceneObject&)>& visit) {
    if (o.isDestroyed() || !o.activeInHierarchy()) return;
    visit(o);
    for (size_t i = 0; i < o.childCount(); ++i) findAllRec(o.child(i), visit);
}

SceneObject* Engine::find(std::string_view name) const {
    // A slash makes the name a path that starts at a root: "A/B/C" looks for a root "A" and asks
    // it for the child "B/C". A name without a slash matches at any depth.
    if (name.find('/') != std::string_view::npos) {
        std::string_view rootName = name.substr(0, name.find('/'));
        for (auto& r : roots_) {
            if (r->isDestroyed() || !r->activeInHierarchy() || r->name() != rootName) continue;
            SceneObject* o = r->findChild(name.substr(name.find('/') + 1));
            // Roots may share a name, so the search goes on to the next one when this root has no
            // active match.
            if (o && o->activeInHierarchy()) return o;
        }
        return nullptr;
    }
    for (auto& r : roots_)
        if (SceneObject* o = findRec(*r, [&](SceneObject& x) { return x.name() == name; })) return o;
    return nullptr;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    for (auto& r : roots_)
        if (SceneObject* o = findRec(*r, [&](SceneObject& x) { return x.tag() == tag; })) return o;
    return nullptr;
}

SceneObject& Engine::require(std::string_view name) const {
    if (SceneObject* o = find(name)) return *o;
    throw MissingReference("no object named '" + std::string(name) + "' in the scene");
}

SceneObject& Engine::requireWithTag(std::string_view tag) const {
    if (SceneObject* o = findWithTag(tag)) return *o;
    throw MissingReference("no object tagged '" + std::string(tag) + "' in the scene");
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_)
        findAllRec(*r, [&](SceneObject& x) {
            if (x.tag() == tag) out.push_back(&x);
        });
    return out;
}

Component* Engine::findByType(const TypeInfo& type) const {
    Component* found = nullptr;
    for (auto& r : roots_) {
        // findRec() returns the object, so the test itself stores the matching component in found.
        // The component's enabled flag is not checked, so a disabled one can be returned.
        findRec(*r, [&](SceneObject& x) {
            for (auto& c : x.components())
                if (!c->isDestroyed() && c->type().isA(type)) {
                    found = c.get();
                    return true;
                }
            return false;
        });
        if (found) return found;
    }
    return nullptr;
}

// An object with several matching components contributes each of them, in component order.
std::vector<Component*> Engine::findAllByType(const TypeInfo& type) const {
    std::vector<Component*> out;
    for (auto& r : roots_)
        findAllRec(*r, [&](SceneObject& x) {
            for (auto& c : x.components())
                if (!c->isDestroyed() && c->type().isA(type)) out.push_back(c.get());
        });
    return out;
}

void Engine::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    // A std::function, because a lambda cannot name itself and rec has to call itself for the
    // children.
    std::function<void(SceneObject&)> rec = [&](SceneObject& o) {
        if (o.isDestroyed()) return;
        // Runs before the children are counted, so children that fn adds to this object are
        // visited as well.
        fn(o);
        for (size_t i = 0; i < o.childCount(); ++i) rec(o.child(i));
    };
    // fn must not change roots_ itself, since this loop is iterating over it.
    for (auto& r : roots_) rec(*r);
}

}  // namespace sk
