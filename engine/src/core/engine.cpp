// The frame loop, lifecycle plumbing, finds, copies and schedules.
#include "engine/engine.h"

#include <algorithm>
#include <unordered_map>

#include "engine/anim/animator.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "engine/ui/ui_layer.h"

namespace sk {

// Hook lists in scene order, rebuilt only when the tree's structure changes, so
// a steady frame walks them without allocating.
struct Engine::Dispatch {
    std::vector<Behaviour*> everyFrame;
    std::vector<Behaviour*> afterFrame;
    std::vector<Behaviour*> physicsStep;
    std::vector<Behaviour*> startCandidates;
};

struct Engine::DelayedCall {
    Handle<Behaviour> owner;
    const OpInfo* op;
    double due;
    float interval;  // < 0: once
    uint64_t sinceFrame;
    bool cancelled;
};

struct Engine::RunningSequence {
    Handle<Behaviour> owner;
    Sequence::Handle h;
    bool finished;
    int running;  // resume depth: never destroy a frame that is executing
};

struct Engine::QueuedEvent {
    Handle<Component> target;
    UiEvent event;
};

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      input_(std::make_unique<Input>()),
      platform_(std::make_unique<Platform>(config_.recordUrls)),
      random_(std::make_unique<Random>(config_.seed)),
      store_(std::make_unique<SaveStore>(config_.savePath)),
      scenes_(std::make_unique<SceneManager>(*this)),
      ui_(std::make_unique<UiLayer>(*this)),
      dispatch_(std::make_unique<Dispatch>()) {
    if (config_.contentDir.empty()) config_.contentDir = SK_DEFAULT_CONTENT_DIR;
    calls_.reserve(64);
    sequences_.reserve(64);
    uiEvents_.reserve(32);
    uiEventsRunning_.reserve(32);
    handlers_.reserve(16);
    handlersRunning_.reserve(16);
}

Engine::~Engine() {
    for (size_t i = frameListeners_.size(); i-- > 0;)
        if (i < frameListeners_.size()) frameListeners_[i]->engineDestroyed();
    frameListeners_.clear();
    clearScene();
    for (auto& d : detached_) d->markDestroyed();
    compactSchedules();
    for (auto& s : sequences_)
        if (s.h) s.h.destroy();
    sequences_.clear();
    roots_.clear();
    detached_.clear();
    physics_.reset();
    scenes_.reset();
    ui_.reset();
    if (store_) store_->flushAndWait();
}

void Engine::setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }

void Engine::addFrameListener(FrameListener* l) { frameListeners_.push_back(l); }
void Engine::removeFrameListener(FrameListener* l) {
    frameListeners_.erase(std::remove(frameListeners_.begin(), frameListeners_.end(), l), frameListeners_.end());
}

// ---- phases ---------------------------------------------------------------------

void Engine::beginPhase() {
    if (phaseDepth_++ == 0) {
        ++phase_;
        if (structureDirty_) rebuildDispatch();
    }
}

void Engine::endPhase() {
    if (--phaseDepth_ == 0) {
        freeDestroyed();
        if (schedulesDirty_) compactSchedules();
    }
}

void Engine::rebuildDispatch() {
    structureDirty_ = false;
    auto& d = *dispatch_;
    d.everyFrame.clear();
    d.afterFrame.clear();
    d.physicsStep.clear();
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (o.destroyed_) return;
        for (auto& c : o.components_) {
            if (c->destroyed_ || !c->type().isBehaviour) continue;
            auto* b = static_cast<Behaviour*>(c.get());
            uint32_t h = c->type().hooks;
            if (h & kHookEveryFrame) d.everyFrame.push_back(b);
            if (h & kHookAfterFrame) d.afterFrame.push_back(b);
            if (h & kHookPhysicsStep) d.physicsStep.push_back(b);
        }
        for (auto& ch : o.children_) walk(*ch);
    };
    for (auto& r : roots_) walk(*r);
}

void Engine::freeDestroyed() {
    // Freeing may run onDestroy hooks that destroy more; loop until quiet.
    while (!pendingFreeObjects_.empty() || !pendingFreeComponents_.empty()) {
        ++phaseDepth_;
        auto comps = std::move(pendingFreeComponents_);
        pendingFreeComponents_.clear();
        for (Component* c : comps) freeComponent(c);
        auto objs = std::move(pendingFreeObjects_);
        pendingFreeObjects_.clear();
        freeObjects(objs);
        --phaseDepth_;
    }
}

static void callDestroyHooks(Engine& e, SceneObject& o) {
    for (auto& c : o.components()) e.guarded(*c, "onDestroy", [&] { c->onDestroy(); });
    for (size_t i = 0; i < o.childCount(); ++i) callDestroyHooks(e, o.child(i));
}

void Engine::freeObjects(const std::vector<SceneObject*>& objs) {
    for (SceneObject* o : objs) o->freeing_ = true;
    // An object whose ancestor is freed too goes with that ancestor.
    auto goesWithAncestor = [](const SceneObject* o) {
        for (const SceneObject* p = o->parent_; p; p = p->parent_)
            if (p->freeing_) return true;
        return false;
    };
    std::vector<SceneObject*> tops;
    tops.reserve(objs.size());
    for (SceneObject* o : objs)
        if (!goesWithAncestor(o)) tops.push_back(o);
    for (SceneObject* o : tops) callDestroyHooks(*this, *o);
    // One pass over the roots however many of them go: a scene teardown frees
    // thousands of roots at once.
    bool someRoot = false;
    for (SceneObject* o : tops) {
        if (!o->parent_) {
            someRoot = true;
            continue;
        }
        auto& list = o->parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [o](auto& p) { return p.get() == o; });
        if (it != list.end()) list.erase(it);
    }
    if (someRoot) {
        auto gone = [](const std::unique_ptr<SceneObject>& p) { return p->freeing_; };
        std::erase_if(roots_, gone);
        std::erase_if(detached_, gone);
    }
    structureDirty_ = true;
}

void Engine::freeComponent(Component* c) {
    guarded(*c, "onDestroy", [&] { c->onDestroy(); });
    auto& list = c->object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
    structureDirty_ = true;
}

// ---- lifecycle ------------------------------------------------------------------

bool Engine::isRootLive(const SceneObject& root) const {
    for (auto& d : detached_)
        if (d.get() == &root) return false;
    return true;
}

void Engine::activateComponent(Component& c) {
    if (c.destroyed_) return;
    if (!c.created_) {
        c.created_ = true;
        guarded(c, "onCreate", [&] { c.onCreate(); });
    }
    if (c.enabled_ && !c.live_ && !c.destroyed_ && c.object_->activeInHierarchy_) {
        c.live_ = true;
        c.enabledSincePhase_ = phase_;
        if (c.type().isBehaviour && !static_cast<Behaviour&>(c).started_) firstFramePending_ = true;
        guarded(c, "onEnable", [&] { c.onEnable(); });
    }
}

void Engine::deactivateComponent(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    guarded(c, "onDisable", [&] { c.onDisable(); });
    // Schedules stop with the object, not with the flag.
    if (c.type().isBehaviour && (!c.object_->activeInHierarchy_ || c.destroyed_))
        dropOwnedWork(static_cast<Behaviour&>(c));
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    PhaseScope scope(*this);
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *o;
    ref.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(o));
    structureDirty_ = true;
    ref.propagateActive(parent ? parent->activeInHierarchy_ : true);
    return ref;
}

SceneObject& Engine::createDetached(std::string name) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *o;
    detached_.push_back(std::move(o));
    return ref;
}

void Engine::attach(SceneObject& root, SceneObject* parent) {
    auto it = std::find_if(detached_.begin(), detached_.end(), [&](auto& p) { return p.get() == &root; });
    if (it == detached_.end()) return;
    PhaseScope scope(*this);
    std::unique_ptr<SceneObject> o = std::move(*it);
    detached_.erase(it);
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(o));
    structureDirty_ = true;
    markActiveTree(root, parent ? parent->activeInHierarchy_ : true);
    runActivationHooks(root);
}

void Engine::attachAll(const std::vector<SceneObject*>& detachedRoots) {
    PhaseScope scope(*this);
    // Move the trees over in the order they were made, with one pass over the
    // detached list.
    for (SceneObject* root : detachedRoots) root->attaching_ = true;
    std::vector<std::unique_ptr<SceneObject>> moving;
    moving.reserve(detachedRoots.size());
    for (auto& p : detached_)
        if (p->attaching_) moving.push_back(std::move(p));
    std::erase_if(detached_, [](const std::unique_ptr<SceneObject>& p) { return !p; });
    std::vector<SceneObject*> attached;
    attached.reserve(moving.size());
    for (auto& m : moving) {
        m->attaching_ = false;
        m->parent_ = nullptr;
        attached.push_back(m.get());
        roots_.push_back(std::move(m));
    }
    for (SceneObject* root : detachedRoots) root->attaching_ = false;
    structureDirty_ = true;

    // Every tree counts as active before the first hook runs, so that finds in
    // creation hooks see the whole scene.
    for (SceneObject* root : attached) markActiveTree(*root, true);
    for (SceneObject* root : attached) runActivationHooks(*root);
}

void Engine::markActiveTree(SceneObject& o, bool parentActive) {
    bool now = o.activeSelf_ && parentActive && !o.destroyed_;
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    if (now) o.activeSincePhase_ = phase_;
    for (auto& c : o.children_) markActiveTree(*c, now);
}

void Engine::runActivationHooks(SceneObject& o) {
    if (o.destroyed_ || !o.activeInHierarchy_) return;
    for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) activateComponent(*o.components_[i]);
    for (size_t i = 0; i < o.children_.size() && o.activeInHierarchy_; ++i) runActivationHooks(*o.children_[i]);
}

void SceneObject::markDestroyed() {
    if (destroyed_) return;
    // Mark the whole subtree first so that disable hooks already see it as gone
    // to finds, then run the disable hooks, then empty every handle.
    std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
        o.destroyed_ = true;
        for (auto& c : o.components_) c->destroyed_ = true;
        for (auto& ch : o.children_) mark(*ch);
    };
    mark(*this);
    std::function<void(SceneObject&)> disable = [&](SceneObject& o) {
        o.activeInHierarchy_ = false;
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.live_) {
                c.live_ = false;
                engine_->guarded(c, "onDisable", [&] { c.onDisable(); });
            }
            if (c.type().isBehaviour) engine_->dropOwnedWork(static_cast<Behaviour&>(c));
        }
        for (size_t i = 0; i < o.children_.size(); ++i) disable(*o.children_[i]);
    };
    disable(*this);
    std::function<void(SceneObject&)> invalidate = [&](SceneObject& o) {
        o.invalidateHandles();
        for (auto& c : o.components_) c->invalidateHandles();
        for (auto& ch : o.children_) invalidate(*ch);
    };
    invalidate(*this);
    engine_->structureDirty_ = true;
}

void Engine::destroy(SceneObject& object) {
    if (object.destroyed_) return;
    PhaseScope scope(*this);
    object.markDestroyed();
    pendingFreeObjects_.push_back(&object);
}

void Engine::destroy(Component& c) {
    if (c.destroyed_) return;
    PhaseScope scope(*this);
    bool wasLive = c.live_;
    c.destroyed_ = true;
    if (wasLive) {
        c.live_ = false;
        guarded(c, "onDisable", [&] { c.onDisable(); });
    }
    if (c.type().isBehaviour) dropOwnedWork(static_cast<Behaviour&>(c));
    c.invalidateHandles();
    structureDirty_ = true;
    pendingFreeComponents_.push_back(&c);
}

namespace {
// Destroys its object when called; used by destroyAfter.
class DestroyTimer final : public Behaviour {
    SK_TYPE(DestroyTimer, Behaviour)
public:
    static void describe(TypeBuilder<DestroyTimer>& t) { t.op("Fire", &DestroyTimer::Fire); }
    void Fire() { engine().destroy(object()); }
};
}  // namespace

void Engine::destroyAfter(SceneObject& object, float seconds) {
    if (object.destroyed_) return;
    auto& timer = object.add<DestroyTimer>();
    if (object.activeInHierarchy()) timer.callLater("Fire", seconds);
}

void Engine::clearScene() {
    PhaseScope scope(*this);
    for (size_t i = 0; i < roots_.size(); ++i) {
        SceneObject* r = roots_[i].get();
        if (!r->destroyed_) {
            r->markDestroyed();
            pendingFreeObjects_.push_back(r);
        }
    }
}

// ---- finds ------------------------------------------------------------------------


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
    if (name.find('/') != std::string_view::npos) {
        std::string_view rootName = name.substr(0, name.find('/'));
        for (auto& r : roots_) {
            if (r->isDestroyed() || !r->activeInHierarchy() || r->name() != rootName) continue;
            SceneObject* o = r->findChild(name.substr(name.find('/') + 1));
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
    std::function<void(SceneObject&)> rec = [&](SceneObject& o) {
        if (o.isDestroyed()) return;
        fn(o);
        for (size_t i = 0; i < o.childCount(); ++i) rec(o.child(i));
    };
    for (auto& r : roots_) rec(*r);
}

// ---- copies -------------------------------------------------------------------------

namespace {
struct CopyMap {
    std::unordered_map<const Tracked*, Tracked*> map;
};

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
    for (const TypeInfo* t = &c.type(); t; t = t->base) {
        if (t->fields.empty()) continue;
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
        if (c->isDestroyed()) continue;
        const TypeInfo& t = c->type();
        std::unique_ptr<Component> copy;
        if (t.clone) {
            copy = t.clone(*c);
        } else if (t.create) {
            log().printError("copy of '", src.name(), "': ", t.name, " cannot be copied; a fresh one stands in");
            copy = t.create();
        } else {
            continue;
        }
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
    if (position && rotation) {
        // The pose given is a world pose; the copy is not under its parent yet.
        const Transform* pt = parent ? &parent->transform() : nullptr;
        root.transform().setLocalPosition(pt ? pt->inverseTransformPoint(*position) : *position);
        root.transform().setLocalRotation(pt ? glm::inverse(pt->rotation()) * *rotation : *rotation);
    }
    e.attach(root, parent);
    return root;
}

SceneObject& Engine::copyObject(const SceneObject& original, SceneObject* parent) {
    PhaseScope scope(*this);
    return copyInto(*this, original, parent, nullptr, nullptr);
}

SceneObject& Engine::copyObject(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
    PhaseScope scope(*this);
    return copyInto(*this, original, parent, &position, &rotation);
}

// ---- errors -----------------------------------------------------------------------

void Engine::reportError(const Component& c, const char* what, const std::exception& e) {
    const char* kind = dynamic_cast<const MissingReference*>(&e) ? "MissingReference" : "error";
    log().printError(kind, " in ", c.type().name, ".", what, " on '",
                     c.hasObject() ? std::string_view(c.object().name()) : std::string_view("?"), "': ", e.what());
}

bool Engine::receivesEvents(const Behaviour& b) const {
    return b.live_ && b.started_ && !b.destroyed_ && b.object_->activeInHierarchy_;
}

// ---- frame loop ---------------------------------------------------------------------

void Engine::firstFrameStartPoint() {
    if (!firstFramePending_) return;
    firstFramePending_ = false;
    PhaseScope scope(*this);
    auto& cand = dispatch_->startCandidates;
    cand.clear();
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (o.destroyed_ || !o.activeInHierarchy_) return;
        for (auto& c : o.components_)
            if (c->live_ && c->type().isBehaviour && !static_cast<Behaviour*>(c.get())->started_)
                cand.push_back(static_cast<Behaviour*>(c.get()));
        for (auto& ch : o.children_) walk(*ch);
    };
    for (auto& r : roots_) walk(*r);
    for (size_t i = 0; i < cand.size(); ++i) {
        Behaviour* b = cand[i];
        if (b->destroyed_ || !b->live_ || b->started_ || !b->object_->activeInHierarchy_) continue;
        b->started_ = true;
        guarded(*b, "onFirstFrame", [&] { b->onFirstFrame(); });
    }
}

void Engine::runHookList(uint32_t hookBit, void (Behaviour::*hook)(), const char* what) {
    PhaseScope scope(*this);
    auto& d = *dispatch_;
    std::vector<Behaviour*>& list =
        hookBit == kHookEveryFrame ? d.everyFrame : hookBit == kHookAfterFrame ? d.afterFrame : d.physicsStep;
    const uint64_t phase = phase_;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (!b->live_ || !b->started_ || b->destroyed_) continue;
        SceneObject* o = b->object_;
        if (!o->activeInHierarchy_ || o->activeSincePhase_ >= phase || b->enabledSincePhase_ >= phase) continue;
        try {
            (b->*hook)();
        } catch (const std::exception& e) {
            reportError(*b, what, e);
        }
    }
}

void Engine::runPhysicsSteps(float scaledDt) {
    if (time_.timeScale <= 0) return;
    physicsAccumulator_ += scaledDt;
    // Catch-up cap: a long frame never runs more than this much simulated time.
    if (physicsAccumulator_ > Time::kMaxCatchUp) physicsAccumulator_ = Time::kMaxCatchUp;
    const float frameDelta = time_.deltaTime;
    while (physicsAccumulator_ >= Time::kFixedStep - 1e-7) {
        physicsAccumulator_ -= Time::kFixedStep;
        time_.fixedTime += Time::kFixedStep;
        time_.inPhysics = true;
        time_.deltaTime = Time::kFixedStep;
        runHookList(kHookPhysicsStep, &Behaviour::physicsStep, "physicsStep");
        if (physics_) {
            PhaseScope scope(*this);
            physics_->step(Time::kFixedStep);
        }
        firstFrameStartPoint();
        if (physics_) {
            PhaseScope scope(*this);
            physics_->deliverEvents();
        }
        time_.inPhysics = false;
        time_.deltaTime = frameDelta;
    }
    if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
}

void Engine::runHandlers() {
    PhaseScope scope(*this);
    uiEventsRunning_.swap(uiEvents_);
    for (auto& q : uiEventsRunning_) {
        Component* c = q.target.get();
        if (!c) continue;
        guarded(*c, "handler", [&] { c->onUiEvent(q.event); });
    }
    uiEventsRunning_.clear();
    handlersRunning_.swap(handlers_);
    for (auto& h : handlersRunning_) {
        try {
            h();
        } catch (const std::exception& e) {
            log().printError("error in a key handler: ", e.what());
        }
    }
    handlersRunning_.clear();
}

void Engine::queueUiEvent(Component& target, const UiEvent& event) {
    uiEvents_.push_back(QueuedEvent{Handle<Component>(&target), event});
}

void Engine::queueHandler(std::function<void()> fn) { handlers_.push_back(std::move(fn)); }

void Engine::frame(float dt) {
    if (dt < 0) dt = 0;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    float capped = std::min(dt, Time::kMaxCatchUp);
    time_.deltaTime = capped * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    input_->beginFrame();

    // 1. scene switch, advert callbacks, start point
    scenes_->processPending();
    for (size_t i = 0; i < frameListeners_.size(); ++i) frameListeners_[i]->beginFrame();
    firstFrameStartPoint();

    // 2. physics
    runPhysicsSteps(time_.deltaTime);
    if (physics_) physics_->beginInterpolation(static_cast<float>(physicsAccumulator_ / Time::kFixedStep));

    // 3. every frame
    firstFrameStartPoint();
    runHookList(kHookEveryFrame, &Behaviour::everyFrame, "everyFrame");
    // Animators after the scripts, so a bool set this frame shows this frame.
    Animator::updateAll(*this, time_.deltaTime);

    // 4. handlers
    runHandlers();

    // 5. delayed calls and sequences
    runDelayedCalls();
    runSequences();

    // 6. after frame, draw
    firstFrameStartPoint();
    runHookList(kHookAfterFrame, &Behaviour::afterFrame, "afterFrame");
    if (physics_) physics_->endInterpolation();
    for (size_t i = 0; i < frameListeners_.size(); ++i) frameListeners_[i]->endFrame();

    store_->tick(time_.unscaledTime);
    if (platform_->quitRequested()) quitRequested_ = true;
}

void Engine::runFrames(int count, float dt) {
    for (int i = 0; i < count && !quitRequested_; ++i) frame(dt);
}

void Engine::runSeconds(float seconds, float dt) {
    int n = static_cast<int>(seconds / dt + 0.5f);
    runFrames(n, dt);
}

// ---- delayed calls ----------------------------------------------------------------

void Engine::scheduleCall(Behaviour& owner, std::string_view operation, float delay, float interval) {
    const OpInfo* op = owner.type().findOp(operation);
    if (!op) {
        log().printError("no operation '", operation, "' on ", owner.type().name, " of '",
                         owner.hasObject() ? std::string_view(owner.object().name()) : std::string_view("?"),
                         "' to call later");
        return;
    }
    if (!owner.hasObject() || !owner.object().activeInHierarchy() || owner.destroyed_) return;
    calls_.push_back(DelayedCall{Handle<Behaviour>(&owner), op, time_.time + std::max(0.0f, delay), interval,
                                 time_.frameCount, false});
}

void Engine::cancelCalls(const Behaviour& owner, std::string_view operation) {
    for (auto& c : calls_) {
        if (c.cancelled || c.owner.get() != &owner) continue;
        if (operation.empty() || c.op->name == operation) {
            c.cancelled = true;
            schedulesDirty_ = true;
        }
    }
    if (phaseDepth_ == 0 && schedulesDirty_) compactSchedules();
}

bool Engine::isCallPending(const Behaviour& owner, std::string_view operation) const {
    for (auto& c : calls_)
        if (!c.cancelled && c.owner.get() == &owner && (operation.empty() || c.op->name == operation)) return true;
    return false;
}

void Engine::runDelayedCalls() {
    PhaseScope scope(*this);
    const size_t n = calls_.size();
    for (size_t i = 0; i < n; ++i) {
        if (calls_[i].cancelled) continue;
        if (calls_[i].due > time_.time || calls_[i].sinceFrame >= time_.frameCount) continue;
        Behaviour* b = calls_[i].owner.get();
        if (!b) {
            calls_[i].cancelled = true;
            schedulesDirty_ = true;
            continue;
        }
        const OpInfo* op = calls_[i].op;
        if (calls_[i].interval < 0) {
            calls_[i].cancelled = true;
            schedulesDirty_ = true;
        } else {
            calls_[i].due += std::max(calls_[i].interval, 0.0f);
            calls_[i].sinceFrame = time_.frameCount;
        }
        // The call may schedule more (calls_ may grow): no references across it.
        static const OpArg none;
        guarded(*b, op->name.c_str(), [&] { op->invoke(*b, none); });
    }
}

// ---- sequences ----------------------------------------------------------------------

void Engine::startSequence(Behaviour& owner, Sequence seq) {
    if (!seq) return;
    Sequence::Handle h = seq.release();
    if (!owner.hasObject() || owner.destroyed_ || !owner.object().activeInHierarchy()) {
        h.destroy();
        return;
    }
    PhaseScope scope(*this);
    sequences_.push_back(RunningSequence{Handle<Behaviour>(&owner), h, false, 0});
    resumeSequence(sequences_.back());
}

void Engine::resumeSequence(RunningSequence& sIn) {
    // Find it again by handle after the resume: the vector may grow meanwhile.
    Sequence::Handle h = sIn.h;
    Behaviour* owner = sIn.owner.get();
    auto locate = [&]() -> RunningSequence* {
        for (auto& s : sequences_)
            if (s.h == h) return &s;
        return nullptr;
    };
    sIn.running++;
    auto& p = h.promise();
    p.wait = WaitKind::None;
    p.until = nullptr;
    h.resume();
    RunningSequence* s = locate();
    if (!s) return;
    s->running--;
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            if (owner) reportError(*owner, "sequence", e);
        } catch (...) {
        }
        p.error = nullptr;
        s->finished = true;
    } else if (h.done()) {
        s->finished = true;
    } else {
        p.sinceFrame = time_.frameCount;
        if (p.wait == WaitKind::Seconds) p.resumeAt = time_.time + std::max(0.0f, p.seconds);
    }
    if (s->finished) schedulesDirty_ = true;
}

void Engine::runSequences() {
    PhaseScope scope(*this);
    const size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        RunningSequence& s = sequences_[i];
        if (s.finished || s.running) continue;
        Behaviour* owner = s.owner.get();
        if (!owner) {
            s.finished = true;
            schedulesDirty_ = true;
            continue;
        }
        auto& p = s.h.promise();
        bool ready = false;
        switch (p.wait) {
            case WaitKind::None:
            case WaitKind::Frame: ready = time_.frameCount > p.sinceFrame; break;
            case WaitKind::Seconds: ready = time_.frameCount > p.sinceFrame && time_.time >= p.resumeAt; break;
            case WaitKind::Until: {
                bool ok = guarded(*owner, "sequence condition", [&] { ready = p.until && p.until(); });
                if (!ok) {
                    sequences_[i].finished = true;
                    schedulesDirty_ = true;
                    continue;
                }
                break;
            }
        }
        if (ready) resumeSequence(sequences_[i]);
    }
}

void Engine::stopSequences(const Behaviour& owner) {
    for (auto& s : sequences_)
        if (!s.finished && s.owner.get() == &owner) {
            s.finished = true;
            schedulesDirty_ = true;
        }
    if (phaseDepth_ == 0 && schedulesDirty_) compactSchedules();
}

size_t Engine::pendingSequenceCount() const {
    size_t n = 0;
    for (auto& s : sequences_)
        if (!s.finished) ++n;
    return n;
}

void Engine::dropOwnedWork(const Behaviour& b) {
    for (auto& c : calls_)
        if (!c.cancelled && c.owner.get() == &b) {
            c.cancelled = true;
            schedulesDirty_ = true;
        }
    for (auto& s : sequences_)
        if (!s.finished && s.owner.get() == &b) {
            s.finished = true;
            schedulesDirty_ = true;
        }
}

void Engine::compactSchedules() {
    schedulesDirty_ = false;
    std::erase_if(calls_, [](const DelayedCall& c) { return c.cancelled; });
    for (auto& s : sequences_)
        if (s.finished && !s.running && s.h) {
            s.h.destroy();
            s.h = {};
        }
    std::erase_if(sequences_, [](const RunningSequence& s) { return !s.h; });
}

}  // namespace sk
