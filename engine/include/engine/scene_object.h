// Scene objects: a name, a tag, a layer, an active flag, a transform, components
// and children. Parents own their children; the engine owns the roots.
//
// Activation takes effect at once: activating an object runs its components'
// creation hooks (the first time) and enable hooks before setActive returns;
// deactivating runs disable hooks. Children by index or name include inactive ones.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assert.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/types.h"

namespace sk {

class Component;
class Engine;
class SceneObject;

enum class Space { Self, World };

// The pose of a scene object: local position, rotation and scale under its parent.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& object() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    // For a rotation already normalised by its maker (stored keys, a normalised
    // blend): stored as it is, skipping the square root of setLocalRotation.
    void setLocalRotationUnit(const Quat& q) {
        localRotation_ = q;
        moved();
    }
    void setLocalScale(const Vec3& s);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    Vec3 transformVector(const Vec3& v) const;

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));

    // Bumped on every write to this transform (not to its parents); the physics
    // layer compares it to find bodies moved by the game.
    uint32_t version() const { return version_; }

    // Marks left by the physics layer on the objects whose moves it must hear
    // of (fixed colliders' objects and their ancestors), so that it need not
    // poll them: a write to a marked transform, or a change of its parent,
    // calls the listener at once. The listener may only take note.
    uint8_t watchMarks() const { return watch_; }
    void setWatchMarks(uint8_t marks) { watch_ = marks; }
    static void setMoveListener(void (*listener)(SceneObject&)) { moveListener_ = listener; }

private:
    friend class SceneObject;
    void moved() {
        ++version_;
        if (watch_ && moveListener_) moveListener_(*owner_);
    }
    SceneObject* owner_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    uint32_t version_ = 0;
    uint8_t watch_ = 0;
    static inline void (*moveListener_)(SceneObject&) = nullptr;
};

class SceneObject : public Tracked {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Engine& engine() const { return *engine_; }
    ObjectRef ref() const { return ObjectRef(this); }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    // Marked for destruction: hooks, events and finds no longer reach it.
    bool isDestroyed() const { return destroyed_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Hierarchy. A null parent makes the object a root of the scene.
    SceneObject* parent() const { return parent_; }
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    void detach() { setParent(nullptr, true); }
    size_t childCount() const { return children_.size(); }
    // Raises MissingReference outside [0, childCount).
    SceneObject& child(size_t index) const {
        if (index >= children_.size()) noChild(static_cast<long long>(index));
        return *children_[index];
    }
    SceneObject& child(int index) const {
        if (index < 0) noChild(index);
        return child(static_cast<size_t>(index));
    }
    // A direct child by name, or a path "a/b/c" through children; nullptr if absent.
    SceneObject* findChild(std::string_view nameOrPath) const;
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    bool isChildOf(const SceneObject& ancestor) const;  // true for itself too

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* get() const;  // first component of type T (or derived), nullptr if absent
    template <class T>
    T& require() const;  // as get, raising MissingReference if absent
    template <class T>
    T* getInChildren(bool includeInactive = false) const;  // itself first, then depth-first
    template <class T>
    T* getInParent() const;
    template <class T>
    std::vector<T*> getAll() const;
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const;
    Component* getByType(const TypeInfo& type) const;

    // Adds a component; if the object is active in the hierarchy its creation and
    // enable hooks run before this returns.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        addComponent(std::move(c));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> c);

    // Calls the operation on every component of this object that declares it,
    // if the object is active in the hierarchy. Returns the number of receivers.
    int sendMessage(std::string_view operation, const OpArg& arg = {});

    // Counts the objects freed so far (every engine). A cache of object
    // pointers taken while it stood still names the same live objects: no
    // freed object's memory can have been reused.
    static uint32_t freedCount() { return freedCount_; }
    // Bumped whenever an object is made, freed, attached, moved to another
    // parent or place among its siblings, or given a component (every
    // engine): a summary of the trees, such as which roots hold UI elements,
    // stands while it does.
    static uint32_t structureCount() { return structureCount_; }

private:
    static void structureChanged() { ++structureCount_; }
    static inline uint32_t structureCount_ = 0;
    [[noreturn]] void noChild(long long index) const;
    static inline uint32_t freedCount_ = 0;
    friend class Engine;
    friend class Component;
    void propagateActive(bool parentActive);
    void markDestroyed();

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool freeing_ = false;    // being freed at the end of the phase
    bool attaching_ = false;  // being moved onto the scene by attachAll
    uint64_t activeSincePhase_ = 0;  // phase in which it last became active in the hierarchy
    uint64_t order_ = 0;     // rises in scene order; 0 while off the scene
    uint32_t nextSlot_ = 0;  // the slot the next component added gets
    Transform transform_{*this};
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace sk

#include "engine/component.h"

namespace sk {

template <class T>
T* SceneObject::get() const {
    const TypeInfo& t = typeOf<T>();
    for (auto& c : components_)
        if (!c->isDestroyed() && c->type().isA(t)) return static_cast<T*>(c.get());
    return nullptr;
}

template <class T>
T& SceneObject::require() const {
    if (T* c = get<T>()) return *c;
    throw MissingReference("'" + name_ + "' has no " + std::string(typeOf<T>().name));
}

template <class T>
T* SceneObject::getInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* c = get<T>()) return c;
    for (auto& ch : children_) {
        if (ch->destroyed_) continue;
        if (T* c = ch->getInChildren<T>(includeInactive)) return c;
    }
    return nullptr;
}

template <class T>
T* SceneObject::getInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* c = o->get<T>()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getAll() const {
    std::vector<T*> out;
    const TypeInfo& t = typeOf<T>();
    for (auto& c : components_)
        if (!c->isDestroyed() && c->type().isA(t)) out.push_back(static_cast<T*>(c.get()));
    return out;
}

template <class T>
std::vector<T*> SceneObject::getAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* c : getAll<T>()) out.push_back(c);
    for (auto& ch : children_) {
        if (ch->destroyed_) continue;
        for (T* c : ch->getAllInChildren<T>(includeInactive)) out.push_back(c);
    }
    return out;
}

inline Engine& Component::engine() const {
    SK_ASSERT(engine_, "a component used before it is on an object: add it with SceneObject::add first");
    return *engine_;
}

}  // namespace sk
