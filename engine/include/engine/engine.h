// The engine: one scene of objects, the frame loop, and the services the game
// reaches through it (time, input, platform, random source, save store, scenes,
// physics). The frame order is stated in behaviour.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/time.h"

namespace sk {

class Input;
class Platform;
class Random;
class SaveStore;
class SceneManager;
class UiLayer;

// The physical world, provided by the physics layer. The frame loop calls it.
class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    // One world step of `dt` seconds: move kinematic followers, step, write poses
    // back, cast wheel rays, and collect events.
    virtual void step(float dt) = 0;
    // Delivers the events collected by the last step (after the start point).
    virtual void deliverEvents() = 0;
    // Before every-frame hooks: show interpolated poses (alpha in [0, 1] between
    // the last two steps); after the frame's hooks the simulated poses come back.
    virtual void beginInterpolation(float alpha) { (void)alpha; }
    virtual void endInterpolation() {}
    // The scene is about to be torn down.
    virtual void clear() {}
};

// Something drawn or updated at the end of the frame (the renderer, the advert layer).
class FrameListener {
public:
    virtual ~FrameListener() = default;
    // The engine is being destroyed; it must not be touched after this returns.
    virtual void engineDestroyed() {}
    virtual void beginFrame() {}   // before the physics steps (advert callbacks run here)
    virtual void endFrame() {}     // after the after-frame hooks (draw)
};

// An event for a UI element, queued and handled in the handler phase.
struct UiEvent {
    enum Kind : uint8_t { Click, PointerDown, PointerDrag, PointerUp, Custom };
    Kind kind = Click;
    Vec2 position{0};  // reference pixels (1280x720 canvas)
    int pointerId = 0;
    int code = 0;
};

struct EngineConfig {
    std::string savePath;   // empty: an in-memory store that never touches the disk
    uint32_t seed = 1;
    std::string contentDir; // where scene files, the build list and assets live
    bool recordUrls = true; // headless: record opened URLs instead of launching an opener
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- services ---------------------------------------------------------------
    const Time& time() const { return time_; }
    void setTimeScale(float s);
    float timeScale() const { return time_.timeScale; }
    Input& input() { return *input_; }
    Platform& platform() { return *platform_; }
    Random& random() { return *random_; }
    SaveStore& store() { return *store_; }
    SceneManager& scenes() { return *scenes_; }
    // The UI layer: canvas size, pointer routing, the audio backend. It outlives the scene.
    UiLayer& ui() { return *ui_; }
    Log& log() { return Log::get(); }
    const EngineConfig& config() const { return config_; }

    // The engine owns the physical world; the scene is torn down before it.
    void setPhysics(std::unique_ptr<PhysicsBackend> physics) { physics_ = std::move(physics); }
    PhysicsBackend* physics() const { return physics_.get(); }
    void addFrameListener(FrameListener* l);
    void removeFrameListener(FrameListener* l);

    // ---- the scene --------------------------------------------------------------
    // A new object, active, at the origin, as the last child of `parent` (or root).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Builders (scene files, copies) make whole trees off-scene and then attach
    // them, so that no hook runs before the tree is complete.
    SceneObject& createDetached(std::string name);
    void attach(SceneObject& detachedRoot, SceneObject* parent = nullptr);
    // Attaches several trees as roots, in order, and only then activates them,
    // so that creation hooks in the first tree already find the last one.
    void attachAll(const std::vector<SceneObject*>& detachedRoots);
    // Copies an object with its components and children. References that point
    // into the copied tree are remapped to the copy. The copy is created inactive
    // in its parent, takes the original's active flag, and then activates.
    SceneObject& copyObject(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& copyObject(const SceneObject& original, const Vec3& position, const Quat& rotation,
                            SceneObject* parent = nullptr);
    void destroy(SceneObject& object);
    void destroy(Component& component);
    void destroyAfter(SceneObject& object, float seconds);  // scaled game time
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    // Marks the whole scene for teardown (the scene manager uses it).
    void clearScene();

    // Finds among objects active in the hierarchy, in scene order.
    SceneObject* find(std::string_view name) const;  // also "a/b/c" paths from a root
    SceneObject* findWithTag(std::string_view tag) const;
    // As find / findWithTag, raising MissingReference when nothing matches, for
    // scripts whose step ends at a missing named object.
    SceneObject& require(std::string_view name) const;
    SceneObject& requireWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findOfType() const {
        return static_cast<T*>(findByType(typeOf<T>()));
    }
    template <class T>
    T& requireOfType() const {
        if (T* t = findOfType<T>()) return *t;
        throw MissingReference(std::string("no ") + T::kTypeName + " in the scene");
    }
    template <class T>
    std::vector<T*> findAllOfType() const {
        std::vector<T*> out;
        for (Component* c : findAllByType(typeOf<T>())) out.push_back(static_cast<T*>(c));
        return out;
    }
    Component* findByType(const TypeInfo& type) const;
    std::vector<Component*> findAllByType(const TypeInfo& type) const;
    // Walks every object (active or not, not destroyed) in scene order.
    void forEachObject(const std::function<void(SceneObject&)>& fn) const;

    // ---- frame loop -------------------------------------------------------------
    // Runs one frame of `dt` real seconds (scaled by the time scale).
    void frame(float dt);
    void runFrames(int count, float dt = 1.0f / 60.0f);
    void runSeconds(float seconds, float dt = 1.0f / 60.0f);  // real (unscaled) seconds
    // Set by Platform::quit and by the window; the runners stop on it.
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }

    // Queues a UI event for the handler phase of the coming frame.
    void queueUiEvent(Component& target, const UiEvent& event);
    // Runs a call in the handler phase of the coming frame (key-bound handlers).
    void queueHandler(std::function<void()> fn);

    // ---- calls --------------------------------------------------------------------
    // Runs fn and catches a MissingReference (or other error) raised in it, logging
    // it with the component's object and type and the hook's name. Returns false
    // if it failed.
    template <class Fn>
    bool guarded(const Component& c, const char* what, Fn&& fn) {
        try {
            fn();
            return true;
        } catch (const std::exception& e) {
            reportError(c, what, e);
            return false;
        }
    }
    void reportError(const Component& c, const char* what, const std::exception& e);
    // For the physics layer: may an event hook run on this behaviour now?
    bool receivesEvents(const Behaviour& b) const;
    // Delivers a physics event hook through the missing-reference guard.
    template <class Fn>
    void deliverEvent(Behaviour& b, const char* what, Fn&& fn) {
        if (!receivesEvents(b)) return;
        bool saved = time_.inPhysics;
        time_.inPhysics = true;
        time_.deltaTime = Time::kFixedStep;
        guarded(b, what, fn);
        time_.inPhysics = saved;
    }

    // Delayed calls and sequences (Behaviour's methods forward here).
    void scheduleCall(Behaviour& owner, std::string_view operation, float delay, float interval);
    void cancelCalls(const Behaviour& owner, std::string_view operation);  // empty: all
    bool isCallPending(const Behaviour& owner, std::string_view operation) const;
    void startSequence(Behaviour& owner, Sequence seq);
    void stopSequences(const Behaviour& owner);
    size_t pendingSequenceCount() const;

private:
    friend class SceneObject;
    friend class Component;
    friend class SceneManager;
    friend class PhaseScope;
    struct Dispatch;
    struct DelayedCall;
    struct RunningSequence;
    struct SceneOrder;
    struct ListAccess;

    // hooks into phases
    void beginPhase();
    void endPhase();
    void firstFrameStartPoint();
    void runHookList(uint32_t hookBit, void (Behaviour::*hook)(), const char* what);
    void runPhysicsSteps(float scaledDt);
    void runHandlers();
    void runDelayedCalls();
    void runSequences();
    void resumeSequence(RunningSequence& s);
    void freeDestroyed();

    // hook lists and scene order (hook_lists.cpp)
    void placeTree(SceneObject& o);    // o has just taken its place on the scene
    void unplaceTree(SceneObject& o);  // o has just left its place
    void renumberScene();
    void queueListing(Behaviour& b);
    void queueStart(Behaviour& b);
    void applyListings();
    void listBehaviour(Behaviour& b);
    void unlistBehaviour(Behaviour& b);
    void dropFromLists(SceneObject& tree);
    void rebuildDispatch();

    // lifecycle plumbing used by SceneObject / Component
    bool isRootLive(const SceneObject& root) const;
    void markActiveTree(SceneObject& o, bool parentActive);
    void runActivationHooks(SceneObject& o);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void freeObjects(const std::vector<SceneObject*>& objs);
    void freeComponent(Component* c);
    void dropOwnedWork(const Behaviour& b);
    void compactSchedules();

    EngineConfig config_;
    Time time_;
    float physicsDelta_ = Time::kFixedStep;
    double physicsAccumulator_ = 0;
    uint64_t phase_ = 1;
    int phaseDepth_ = 0;
    int walking_ = 0;  // hook-list walks in progress: the lists must not change
    int teardownDepth_ = 0;  // disable and destroy hooks of destroyed components running
    bool quitRequested_ = false;
    bool rebuildLists_ = false;  // scene order was renumbered: list keys are stale
    bool schedulesDirty_ = false;
    double lastStoreTick_ = 0;

    std::unique_ptr<Input> input_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<SaveStore> store_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<UiLayer> ui_;
    std::unique_ptr<PhysicsBackend> physics_;
    std::vector<FrameListener*> frameListeners_;

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<std::unique_ptr<SceneObject>> detached_;  // trees being built
    std::unique_ptr<Dispatch> dispatch_;
    std::vector<SceneObject*> pendingFreeObjects_;
    std::vector<Component*> pendingFreeComponents_;
    std::vector<DelayedCall> calls_;
    std::vector<RunningSequence> sequences_;
    struct QueuedEvent;
    std::vector<QueuedEvent> uiEvents_;
    std::vector<QueuedEvent> uiEventsRunning_;
    std::vector<std::function<void()>> handlers_;
    std::vector<std::function<void()>> handlersRunning_;
};

// Brackets work that may run hooks: objects destroyed inside are freed when the
// outermost scope ends, so no hook ever runs on freed memory.
class PhaseScope {
public:
    explicit PhaseScope(Engine& e) : e_(e) { e_.beginPhase(); }
    ~PhaseScope() { e_.endPhase(); }
    PhaseScope(const PhaseScope&) = delete;
    PhaseScope& operator=(const PhaseScope&) = delete;

private:
    Engine& e_;
};

// The engine of the calling component's object; shorthand for scripts.
inline Engine& engineOf(const Component& c) { return c.engine(); }

inline const Time& Behaviour::time() const { return engine().time(); }
inline float Behaviour::deltaTime() const { return engine().time().deltaTime; }

}  // namespace sk
