// Behaviours: components with hooks. This header is the lifecycle contract.
//
// Order within one frame (Engine::frame):
//   1. a pending scene switch; first-frame start point;
//   2. physics steps (fixed 0.02 s of scaled time, at most 0.333 s per frame,
//      none while the time scale is 0), each: physicsStep hooks, the world step,
//      a first-frame start point, trigger and collision hooks;
//   3. first-frame start point; everyFrame hooks; animators advance (animator.h);
//   4. pointer, key-bound and button handlers;
//   5. due delayed calls and timed sequences;
//   6. first-frame start point; afterFrame hooks; rendering.
// At a first-frame start point every enabled behaviour, active in the hierarchy,
// that has not yet had onFirstFrame gets it, in scene order. No physicsStep,
// trigger, collision, everyFrame or afterFrame hook reaches a behaviour before
// its onFirstFrame; direct calls (bindings, calls by name, calls from other
// scripts) do not wait for it.
//
// A phase walks a snapshot: objects that become inactive during the phase are
// skipped, objects (and behaviours) activated or enabled during it are not
// visited until the next phase. Destroyed objects get no further hooks and are
// freed at the end of the phase.
//
// A hook may activate, deactivate, create, copy and destroy objects, load a
// scene (it switches between frames) and call other behaviours. A
// MissingReference raised inside a hook ends that hook only; its earlier effects
// stay. Hooks must not block or allocate per frame once the scene runs.
#pragma once

#include <string_view>

#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "engine/types.h"

namespace sk {

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    using Base = Component;
    static constexpr const char* kTypeName = "Behaviour";

    Behaviour() = default;
    // A copy (of an object) is a new behaviour: it has its own first frame and
    // none of the original's places in the engine.
    Behaviour(const Behaviour& o) : Component(o) {}
    Behaviour& operator=(const Behaviour&) = delete;

    // Frame hooks; see the order above.
    virtual void onFirstFrame() {}
    virtual void everyFrame() {}
    virtual void afterFrame() {}
    virtual void physicsStep() {}
    // Physics events, delivered after the world step. `other` is the collider of
    // the other side; its object is the one whose tag scripts test.
    virtual void triggerEnter(Collider& other) { (void)other; }
    virtual void triggerStay(Collider& other) { (void)other; }
    virtual void triggerLeave(Collider& other) { (void)other; }
    virtual void collisionBegin(const Collision& c) { (void)c; }
    virtual void collisionStay(const Collision& c) { (void)c; }

    bool hadFirstFrame() const { return started_; }

    // ---- time -----------------------------------------------------------------
    // The frame time, or the fixed step inside physics, trigger and collision hooks.
    inline float deltaTime() const;  // defined with Engine
    inline const Time& time() const;

    // ---- delayed calls by name --------------------------------------------------
    // Calls one of this behaviour's operations (no argument) after `delay` scaled
    // seconds; 0 runs it in the next frame. They stop with the behaviour's object.
    void callLater(std::string_view operation, float delay);
    void callRepeating(std::string_view operation, float delay, float interval);
    void cancelCall(std::string_view operation);  // every pending call of it
    void cancelAllCalls();
    bool isCallPending(std::string_view operation) const;

    // ---- timed sequences --------------------------------------------------------
    void startSequence(Sequence seq);
    void stopAllSequences();

private:
    friend class Engine;
    bool started_ = false;
    // Where the engine's hook lists hold it (the scene order it had when listed).
    bool listed_ = false;
    bool listQueued_ = false;
    bool startQueued_ = false;
    bool dropping_ = false;
    uint32_t listedSlot_ = 0;
    uint64_t listedOrder_ = 0;
};

}  // namespace sk

// ---- templates needing the complete classes -----------------------------------

namespace sk {

namespace detail {
template <class T>
TypeInfo buildTypeInfo() {
    TypeInfo info;
    info.name = T::kTypeName;
    if constexpr (std::is_same_v<T, Component>) {
        info.base = nullptr;
    } else if constexpr (std::is_same_v<T, Behaviour>) {
        info.base = &typeOf<Component>();
        info.isBehaviour = true;
    } else {
        static_assert(std::is_base_of_v<typename T::Base, T>, "SK_TYPE names a base class the type does not have");
        info.base = &typeOf<typename T::Base>();
        info.isBehaviour = std::is_base_of_v<Behaviour, T>;
        info.hooks = hookMaskOf<T>() | kHookFirstFrame;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>)
            info.clone = [](const Component& c) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        if constexpr (requires(const T& c, FieldCheck& f) { c.checkFields(f); })
            info.checkFields = [](const Component& c, FieldCheck& f) { static_cast<const T&>(c).checkFields(f); };
        if constexpr (requires(TypeBuilder<T>& b) { T::describe(b); }) {
            TypeBuilder<T> b(info);
            T::describe(b);
        }
    }
    info.cast = [](Component* c) -> void* { return static_cast<T*>(c); };
    return info;
}
}  // namespace detail

}  // namespace sk

#include "engine/scene_object.h"

namespace sk {

template <class T>
T* Component::get() const {
    return object_ ? object_->get<T>() : nullptr;
}
template <class T>
T& Component::require() const {
    if (!object_) throw MissingReference("component has no object");
    return object_->require<T>();
}

}  // namespace sk

#include "engine/engine.h"
