// Copies of objects with their components and children.
#include <unordered_map>

#include "engine/engine.h"

namespace sk {

namespace {
// Copies an object with its components and children, then redirects the references within the
// copy. cloneTree() works from the top down and records each original with its copy in a CopyMap.
// remapComponent() runs only when the tree is complete, since a reference may point to something
// copied later. A reference to something outside the copied tree finds no entry and keeps its
// target. Both copyObject() overloads end in copyInto(), with or without a world pose.
struct CopyMap {
    std::unordered_map<const Tracked*, Tracked*> map;
};

// p must point to a value of exactly the type vt describes, as the casts are unchecked. Bindings,
// arrays and structs recurse until a reference is reached; kinds not listed are left alone.
void remapValue(void* p, const ValueType& vt, const CopyMap& m) {
    switch (vt.kind) {
        case ValueKind::Object: {
            auto& ref = *static_cast<ObjectRef*>(p);
            if (SceneObject* o = ref.get()) {
                auto it = m.map.find(o);
                if (it != m.map.end()) ref = ObjectRef(static_cast<SceneObject*>(it->second));
            }
            break;
        }
        case ValueKind::Component: {
            auto& ref = *static_cast<Handle<Component>*>(p);
            if (Component* c = ref.get()) {
                auto it = m.map.find(c);
                if (it != m.map.end()) ref = Handle<Component>(static_cast<Component*>(it->second));
            }
            break;
        }
        case ValueKind::Binding:
            remapValue(&static_cast<Binding*>(p)->target, valueTypeOf<ObjectRef>(), m);
            break;
        case ValueKind::Array: {
            size_t n = vt.arraySize(p);
            for (size_t i = 0; i < n; ++i) remapValue(vt.arrayAt(p, i), *vt.element, m);
            break;
        }
        case ValueKind::Struct:
            for (auto& f : vt.structInfo()->fields) remapValue(f.access(p), *f.type, m);
            break;
        default: break;
    }
}

void remapComponent(Component& c, const CopyMap& m) {
    // Walks up the base types so that references in inherited fields are redirected too.
    for (const TypeInfo* t = &c.type(); t; t = t->base) {
        if (t->fields.empty()) continue;
        // The field accessors expect a pointer to the part of the object that belongs to t, which
        // need not have the same address as c.
        void* self = t->cast(&c);
        for (auto& f : t->fields) remapValue(f.access(self), *f.type, m);
    }
}
}  // namespace

static void cloneTree(Engine& e, const SceneObject& src, SceneObject& dst, CopyMap& m,
                      std::vector<Component*>& made) {
    m.map[&src] = &dst;
    dst.setTag(src.tag());
    dst.setLayer(src.layer());
    dst.transform().setLocalPosition(src.transform().localPosition());
    dst.transform().setLocalRotation(src.transform().localRotation());
    dst.transform().setLocalScale(src.transform().localScale());
    for (auto& c : src.components()) {
        // A destroyed component gets no copy and no map entry.
        if (c->isDestroyed()) continue;
        const TypeInfo& t = c->type();
        std::unique_ptr<Component> copy;
        // A true clone is preferred. A type that can only be created gets a fresh component and a
        // log line, so its field values are not carried over; a type with neither is left out.
        if (t.clone) {
            copy = t.clone(*c);
        } else if (t.create) {
            log().printError("copy of '", src.name(), "': ", t.name, " cannot be copied; a fresh one stands in");
            copy = t.create();
        } else {
            continue;
        }
        // The raw pointers are taken before the move. Ownership passes to dst, while the map and
        // made still need the address for remapping.
        m.map[c.get()] = copy.get();
        made.push_back(copy.get());
        dst.addComponent(std::move(copy));
    }
    for (size_t i = 0; i < src.childCount(); ++i) {
        const SceneObject& sc = src.child(i);
        if (sc.isDestroyed()) continue;
        SceneObject& dc = e.createObject(sc.name(), &dst);
        dc.setActive(sc.activeSelf());
        cloneTree(e, sc, dc, m, made);
    }
}

// Builds the copy off-scene, remaps references into it, places it and only then
// attaches it, so its hooks already see the pose it was copied to.
static SceneObject& copyInto(Engine& e, const SceneObject& original, SceneObject* parent, const Vec3* position,
                             const Quat* rotation) {
    SceneObject& root = e.createDetached(original.name());
    root.setActive(original.activeSelf());
    CopyMap m;
    std::vector<Component*> made;
    cloneTree(e, original, root, m, made);
    for (Component* c : made) remapComponent(*c, m);
    // The pose is applied only when both parts are given; otherwise the root keeps the local pose
    // of the original.
    if (position && rotation) {
        // The pose given is a world pose; the copy is not under its parent yet.
        const Transform* pt = parent ? &parent->transform() : nullptr;
        // The world pose is turned into one local to the future parent. With an unrotated,
        // unscaled parent at (10,0,0), position (12,0,0) becomes (2,0,0). The local scale stays as
        // copied, so the parent's scale still acts on the copy.
        root.transform().setLocalPosition(pt ? pt->inverseTransformPoint(*position) : *position);
        root.transform().setLocalRotation(pt ? glm::inverse(pt->rotation()) * *rotation : *rotation);
    }
    e.attach(root, parent);
    return root;
}

// The local pose is kept, so under a different parent the copy can land elsewhere in the world.
SceneObject& Engine::copyObject(const SceneObject& original, SceneObject* parent) {
    PhaseScope scope(*this);
    return copyInto(*this, original, parent, nullptr, nullptr);
}

SceneObject& Engine::copyObject(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
    PhaseScope scope(*this);
    return copyInto(*this, original, parent, &position, &rotation);
}

}  // namespace sk
