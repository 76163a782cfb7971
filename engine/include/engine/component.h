// Components: the parts of a scene object. Every component has an enabled flag;
// switching it runs the enable or disable hook at once. Non-behaviour components
// (colliders, images, audio sources, cameras...) use the same flag to switch what
// they do, through the same onEnable / onDisable hooks.
#pragma once

#include <memory>
#include <string>

#include "engine/handle.h"
#include "engine/types.h"

namespace sk {

class Engine;
class SceneObject;
class Transform;
struct UiEvent;

class Component : public Tracked {
public:
    using Base = void;
    static constexpr const char* kTypeName = "Component";

    Component() = default;
    // A copy (of an object) starts with the original's flag and no owner.
    Component(const Component& o) : Tracked(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual const TypeInfo& type() const = 0;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    inline Engine& engine() const;  // defined with SceneObject
    bool hasObject() const { return object_ != nullptr; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, and its object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }

    template <class T>
    T* get() const;  // a sibling component (or this one) of type T
    template <class T>
    T& require() const;

    // Lifecycle hooks, shared by behaviours and other components.
    // onCreate runs once, when the object is first active in the hierarchy, even
    // if the component is disabled. onEnable / onDisable run whenever the pair
    // (enabled, object active in hierarchy) switches on or off.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Runs once just before the component is freed (after onDisable).
    virtual void onDestroy() {}
    // Pointer, key and button events routed to this component (UI elements).
    virtual void onUiEvent(const UiEvent&) {}

    // Calls an operation of this component's type by name, reaching it even when
    // the object is inactive. Returns false (and logs) if the type has no such
    // operation or the argument does not fit.
    bool call(std::string_view operation, const OpArg& arg = {});

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    Engine* engine_ = nullptr;  // its object's, kept here so hooks reach the clock without the object
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;  // onEnable ran and onDisable has not yet
    bool destroyed_ = false;
    // Hook walks reach a behaviour only in phases after this one: the phase in
    // which it went live or had its first frame, whichever came later; kNoHooks
    // while it is not live, destroyed or waiting for its first frame. So a walk
    // tests one number.
    static constexpr uint64_t kNoHooks = ~uint64_t(0);
    uint64_t hooksAfterPhase_ = kNoHooks;
    uint32_t slot_ = 0;  // rises in the order components were added to the object
};

}  // namespace sk

#include "engine/behaviour.h"
#include "engine/scene_object.h"
