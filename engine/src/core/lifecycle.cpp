// Lifecycle: creating, attaching, activating, deactivating, destroying and freeing.
#include <algorithm>

#include "core/engine_internal.h"
#include "engine/assert.h"

namespace sk {

// ---- freeing --------------------------------------------------------------------

void Engine::freeDestroyed() {
    // Freeing may run onDestroy hooks that destroy more; loop until quiet.
    while (!pendingFreeObjects_.empty() || !pendingFreeComponents_.empty()) {
        // Keeps the depth above zero while hooks run: a destroy inside one opens a scope that goes
        // from 1 to 2 and back to 1, so endPhase does not enter this function again and the new
        // entry waits in the pending lists.
        ++phaseDepth_;
        // Swapped with buffers kept from the last round, so that freeing a few
        // objects a frame does not allocate.
        auto& comps = dispatch_->freeingComponents;
        comps.clear();
        comps.swap(pendingFreeComponents_);
        // Components go first because freeComponent reads the owning object, and because a
        // component erased here gets no second onDestroy when its object is freed below.
        for (Component* c : comps) freeComponent(c);
        auto& objs = dispatch_->freeingObjects;
        objs.clear();
        objs.swap(pendingFreeObjects_);
        freeObjects(objs);
        --phaseDepth_;
    }
}

static void callDestroyHooks(Engine& e, SceneObject& o) {
    for (auto& c : o.components()) e.guarded(*c, "onDestroy", [&] { c->onDestroy(); });
    for (size_t i = 0; i < o.childCount(); ++i) callDestroyHooks(e, o.child(i));
}

void Engine::freeObjects(const std::vector<SceneObject*>& objs) {
    // All are flagged before any ancestor is looked up, so the order in objs does not matter: with
    // a parent and its child both queued, only the parent becomes a top, and the child goes with
    // the parent's children_.
    for (SceneObject* o : objs) o->freeing_ = true;
    // An object whose ancestor is freed too goes with that ancestor.
    auto goesWithAncestor = [](const SceneObject* o) {
        for (const SceneObject* p = o->parent_; p; p = p->parent_)
            if (p->freeing_) return true;
        return false;
    };
    auto& tops = dispatch_->freeingTops;
    tops.clear();
    for (SceneObject* o : objs)
        if (!goesWithAncestor(o)) tops.push_back(o);
    ++teardownDepth_;
    for (SceneObject* o : tops) callDestroyHooks(*this, *o);
    --teardownDepth_;
    // The hooks may have changed the tree; then the freed trees leave the hook
    // lists before their memory goes.
    applyListings();
    // applyListings has just emptied the queue of pending listings, which also holds raw pointers
    // and which dropFromLists does not touch.
    for (SceneObject* o : tops) dropFromLists(*o);
    // One pass over the roots however many of them go: a scene teardown frees
    // thousands of roots at once.
    size_t roots = 0;
    for (SceneObject* o : tops) {
        if (!o->parent_) {
            ++roots;
            continue;
        }
        auto& list = o->parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [o](auto& p) { return p.get() == o; });
        if (it != list.end()) list.erase(it);
    }
    // Five or more roots are removed by testing the flag in one pass; up to four are searched for
    // one by one.
    if (roots > 4) {
        auto gone = [](const std::unique_ptr<SceneObject>& p) { return p->freeing_; };
        std::erase_if(roots_, gone);
        std::erase_if(detached_, gone);
    } else if (roots > 0) {
        for (SceneObject* o : tops) {
            if (o->parent_) continue;
            auto same = [o](const std::unique_ptr<SceneObject>& p) { return p.get() == o; };
            // Searched from the back, where createObject and attach append new roots.
            auto it = std::find_if(roots_.rbegin(), roots_.rend(), same);
            if (it != roots_.rend()) {
                // The base of a reverse iterator is one past the element it names, so it is
                // stepped on first: for a match at index 3, it.base() is index 4 and
                // std::next(it).base() is index 3.
                roots_.erase(std::next(it).base());
                continue;
            }
            auto dt = std::find_if(detached_.begin(), detached_.end(), same);
            if (dt != detached_.end()) detached_.erase(dt);
        }
    }
}

void Engine::freeComponent(Component* c) {
    ++teardownDepth_;
    guarded(*c, "onDestroy", [&] { c->onDestroy(); });
    --teardownDepth_;
    if (c->type().isBehaviour) {
        auto& b = static_cast<Behaviour&>(*c);
        // The listing queue may hold this behaviour. Applying it takes the pointer out, and since
        // destroyed_ is set the behaviour is not listed again; unlistBehaviour then covers one
        // that was listed but not queued.
        applyListings();
        unlistBehaviour(b);
        // The start queue holds raw pointers as well, so the entry must go before the erase below
        // frees the behaviour.
        if (b.startQueued_) {
            b.startQueued_ = false;
            auto& q = dispatch_->startQueue;
            auto it = std::find(q.begin(), q.end(), &b);
            SK_ASSERT(it != q.end(), "first-frame queue out of step: a behaviour marked queued is not in it");
            if (it != q.end()) q.erase(it);
        }
    }
    auto& list = c->object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

// ---- lifecycle ------------------------------------------------------------------

bool Engine::isRootLive(const SceneObject& root) const {
    // Decides by absence from detached_, so a child inside a detached tree would count as live
    // too; pass the topmost object.
    for (auto& d : detached_)
        if (d.get() == &root) return false;
    return true;
}

void Engine::activateComponent(Component& c) {
    if (c.destroyed_) return;
    if (!c.created_) {
        // Set before the hook, so that an activation reached from inside onCreate does not run it
        // a second time.
        c.created_ = true;
        guarded(c, "onCreate", [&] { c.onCreate(); });
    }
    // Tested only now because onCreate may have disabled or destroyed the component or deactivated
    // its object.
    if (c.enabled_ && !c.live_ && !c.destroyed_ && c.object_->activeInHierarchy_) {
        c.live_ = true;
        const bool started = c.type().isBehaviour && static_cast<Behaviour&>(c).started_;
        // A hook walk skips a behaviour while this number is at or above its phase. One that has
        // started and is enabled again in phase 7 gets 7 and is first visited in phase 8; one not
        // yet started stays out until firstFrameStartPoint gives it a number.
        c.hooksAfterPhase_ = started ? phase_ : Component::kNoHooks;
        if (c.type().isBehaviour && !started) queueStart(static_cast<Behaviour&>(c));
        guarded(c, "onEnable", [&] { c.onEnable(); });
    }
}

// A component that is only disabled, under an object still active, keeps its owned work; that is
// dropped when the object is inactive or the component destroyed.
void Engine::deactivateComponent(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    c.hooksAfterPhase_ = Component::kNoHooks;
    guarded(c, "onDisable", [&] { c.onDisable(); });
    // Schedules stop with the object, not with the flag.
    if (c.type().isBehaviour && (!c.object_->activeInHierarchy_ || c.destroyed_))
        dropOwnedWork(static_cast<Behaviour&>(c));
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    SK_ASSERT(!parent || !parent->destroyed_,
              "createObject under a destroyed parent: it would be freed with the parent at the end of the phase; "
              "test the parent's ObjectRef first, or create the object elsewhere");
    PhaseScope scope(*this);
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *o;
    ref.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(o));
    SceneObject::structureChanged();
    // A parent with key 0 is not on the scene, so the new object gets no key yet; attach later
    // places the whole tree.
    if (!parent || parent->order_ != 0) placeTree(ref);
    ref.propagateActive(parent ? parent->activeInHierarchy_ : true);
    return ref;
}

// The tree is owned by detached_ and gets no order key and no activation here; both come with
// attach or attachAll.
SceneObject& Engine::createDetached(std::string name) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *o;
    detached_.push_back(std::move(o));
    return ref;
}

void Engine::attach(SceneObject& root, SceneObject* parent) {
    auto it = std::find_if(detached_.begin(), detached_.end(), [&](auto& p) { return p.get() == &root; });
    SK_ASSERT(it != detached_.end(),
              "attach takes a tree made with createDetached and not attached yet; to move an object that is "
              "already on the scene use setParent, to place a second one copy it with copyObject");
    if (it == detached_.end()) return;
    SK_ASSERT(!parent || !parent->destroyed_,
              "attach under a destroyed parent: the tree would be freed with it; test the parent's ObjectRef first");
    PhaseScope scope(*this);
    std::unique_ptr<SceneObject> o = std::move(*it);
    detached_.erase(it);
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(o));
    SceneObject::structureChanged();
    if (!parent || parent->order_ != 0) placeTree(root);
    // The whole tree is marked before any hook runs, so a hook on the first object already finds
    // its descendants' active state settled.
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
    // The scan follows detached_, so the roots keep the order of their creation, whatever the
    // order of the argument. A root passed twice is moved once, which the count check below
    // reports.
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
        SceneObject::structureChanged();
    }
    // Also clears the flag on roots that were not in detached_ and so were not moved.
    for (SceneObject* root : detachedRoots) root->attaching_ = false;
    SK_ASSERT(attached.size() == detachedRoots.size(),
              "attachAll takes distinct trees made with createDetached and not attached yet; to move an object "
              "that is already on the scene use setParent");
    // Roots further on still have key 0, which placeTree takes as no upper neighbour. On an empty
    // scene, three single objects get the keys 1, 2 and 3 times kKeyStep.
    for (SceneObject* root : attached) placeTree(*root);

    // Every tree counts as active before the first hook runs, so that finds in
    // creation hooks see the whole scene.
    for (SceneObject* root : attached) markActiveTree(*root, true);
    for (SceneObject* root : attached) runActivationHooks(*root);
}

void Engine::markActiveTree(SceneObject& o, bool parentActive) {
    bool now = o.activeSelf_ && parentActive && !o.destroyed_;
    // A child's state depends on its parent's, so an unchanged object ends the descent: below a
    // child that is switched off itself, nothing is visited.
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    if (now) o.activeSincePhase_ = phase_;
    for (auto& c : o.children_) markActiveTree(*c, now);
}

void Engine::runActivationHooks(SceneObject& o) {
    if (o.destroyed_ || !o.activeInHierarchy_) return;
    // Size and active state are read again on each turn, since a hook may add components or
    // deactivate the object. Components that are already live are passed over by
    // activateComponent.
    for (size_t i = 0; i < o.components_.size() && o.activeInHierarchy_; ++i) activateComponent(*o.components_[i]);
    for (size_t i = 0; i < o.children_.size() && o.activeInHierarchy_; ++i) runActivationHooks(*o.children_[i]);
}

void SceneObject::markDestroyed() {
    if (destroyed_) return;
    // Mark the whole subtree first so that disable hooks already see it as gone
    // to finds, then run the disable hooks, then empty every handle.
    std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
        o.destroyed_ = true;
        for (auto& c : o.components_) {
            c->destroyed_ = true;
            c->hooksAfterPhase_ = Component::kNoHooks;
        }
        for (auto& ch : o.children_) mark(*ch);
    };
    mark(*this);
    std::function<void(SceneObject&)> disable = [&](SceneObject& o) {
        o.activeInHierarchy_ = false;
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            // A child destroyed earlier in the same phase is walked again with its parent; its
            // live_ is already false, so onDisable does not run twice.
            if (c.live_) {
                c.live_ = false;
                ++engine_->teardownDepth_;
                engine_->guarded(c, "onDisable", [&] { c.onDisable(); });
                --engine_->teardownDepth_;
            }
            // Done for behaviours that were not live too, because one disabled under an active
            // object has kept its work.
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
}

// The memory lasts until the outermost phase ends. With no phase open, the scope here is the
// outermost, so the object is already freed when this returns and the reference must not be used
// again.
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
    // Set before onDisable, so that a destroy of the same component from inside the hook returns
    // at once and it is queued for freeing only once.
    c.destroyed_ = true;
    c.hooksAfterPhase_ = Component::kNoHooks;
    if (wasLive) {
        c.live_ = false;
        ++teardownDepth_;
        guarded(c, "onDisable", [&] { c.onDisable(); });
        --teardownDepth_;
    }
    if (c.type().isBehaviour) dropOwnedWork(static_cast<Behaviour&>(c));
    c.invalidateHandles();
    pendingFreeComponents_.push_back(&c);
}

namespace {
// Destroys its object when called; used by destroyAfter.
class DestroyTimer final : public Behaviour {
    SK_TYPE(DestroyTimer, Behaviour)
public:
    // destroyAfter schedules this op by its name, so the two strings must stay the same.
    static void describe(TypeBuilder<DestroyTimer>& t) { t.op("Fire", &DestroyTimer::Fire); }
    void Fire() { engine().destroy(object()); }
};
}  // namespace

void Engine::destroyAfter(SceneObject& object, float seconds) {
    if (object.destroyed_) return;
    // The timer is a component of the object it destroys, so it is freed along with it, also when
    // something else destroys the object first.
    auto& timer = object.add<DestroyTimer>();
    if (object.activeInHierarchy()) timer.callLater("Fire", seconds);
}

void Engine::clearScene() {
    PhaseScope scope(*this);
    // The size is read on each turn, so a root created by a disable hook is destroyed as well.
    // Nothing leaves roots_ meanwhile, as freeing waits for the end of the phase; detached trees
    // are not touched.
    for (size_t i = 0; i < roots_.size(); ++i) {
        SceneObject* r = roots_[i].get();
        // A root destroyed earlier in the phase is already queued, and a second entry would free
        // it twice.
        if (!r->destroyed_) {
            r->markDestroyed();
            pendingFreeObjects_.push_back(r);
        }
    }
}

}  // namespace sk
