// Scene objects: hierarchy, activation and components.
#include "engine/scene_object.h"

#include <algorithm>

#include "core/engine_internal.h"
#include "engine/assert.h"
#include "engine/engine.h"

namespace sk {

// Implements the tree of scene objects, in which each parent owns its children and the engine owns
// the roots. An object is active in the hierarchy only if it and its ancestors are switched on,
// and propagateActive carries changes down the tree. Moves between parents or siblings transfer
// ownership from list to list and then renew the object's place in the engine's order. Components
// are owned here too and get their back pointers in addComponent. Hooks and operations may change
// the lists during a walk, so those loops go by index.
SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children first, then components, while the parent pointer is still valid.
    children_.clear();
    components_.clear();
    ++freedCount_;
    structureChanged();
}

void SceneObject::setActive(bool active) {
    if (destroyed_ || active == activeSelf_) return;
    PhaseScope scope(*engine_);
    activeSelf_ = active;
    // Under an inactive parent only activeSelf_ changes and no hook runs; the object comes alive
    // later, when the parent does.
    propagateActive(parent_ ? parent_->activeInHierarchy_ : engine_->isRootLive(*this));
}

void SceneObject::propagateActive(bool parentActive) {
    bool now = activeSelf_ && parentActive && !destroyed_;
    // An unchanged state ends the walk, so the subtree below is not visited.
    if (now == activeInHierarchy_) return;
    if (now) {
        // The whole subtree counts as active before the first hook runs, so a
        // creation hook finds its object's children by name.
        engine_->markActiveTree(*this, parentActive);
        engine_->runActivationHooks(*this);
        return;
    }
    // Cleared before the loops, which stop if a call makes the object active again; going on would
    // switch off parts of an active object.
    activeInHierarchy_ = false;
    for (size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i)
        engine_->deactivateComponent(*components_[i]);
    for (size_t i = 0; i < children_.size() && !activeInHierarchy_; ++i) children_[i]->propagateActive(false);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    if (destroyed_ || parent == parent_) return;
    if (parent && parent->isChildOf(*this)) return;  // would make a cycle
    PhaseScope scope(*engine_);
    // The world pose must be read before the move, since afterwards it would be worked out from
    // the new parent.
    Vec3 wp = transform_.position();
    Quat wr = transform_.rotation();
    Vec3 ws = transform_.lossyScale();
    auto& from = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    if (it == from.end()) return;  // under construction elsewhere
    // self owns the object between the two lists; erasing the entry without moving it out first
    // would delete this object.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    parent_ = parent;
    auto& to = parent ? parent->children_ : engine_->roots_;
    to.push_back(std::move(self));
    structureChanged();
    if (order_ != 0) engine_->unplaceTree(*this);
    // A root is placed in any case, a child only under a parent that is itself placed, which a
    // nonzero order_ shows.
    if (!parent || parent->order_ != 0) engine_->placeTree(*this);
    if (keepWorldPose) {
        transform_.setPosition(wp);
        transform_.setRotation(wr);
        // Dividing by the parent's scale keeps the world size: 6 under a parent of 2 gives a local
        // 3. A zero parent axis takes the world value, which avoids dividing by zero.
        Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3(1);
        transform_.setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                      ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    if (transform_.watch_ && Transform::moveListener_) Transform::moveListener_(*this);
    // Comes last, so activation hooks see the new parent and the final pose.
    propagateActive(parent ? parent->activeInHierarchy_ : engine_->isRootLive(*this));
}

void SceneObject::noChild(long long index) const {
    if (index < 0) throw MissingReference("'" + name_ + "' has no child " + std::to_string(index));
    throw MissingReference("'" + name_ + "' has no child " + std::to_string(index) + " (it has " +
                           std::to_string(children_.size()) + ")");
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* cur = this;
    // Takes one name per round, so "a/b" finds child a and then its child b. An empty path gives
    // this object. Only the first live child of a name is followed, and inactive children are
    // found too.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

size_t SceneObject::siblingIndex() const {
    auto& list = parent_ ? parent_->children_ : engine_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

void SceneObject::setSiblingIndex(size_t index) {
    auto& list = parent_ ? parent_->children_ : engine_->roots_;
    size_t cur = siblingIndex();
    if (cur >= list.size()) return;
    // The index counts places after removal and is capped at the last one: moving A to 1 in A, B,
    // C gives B, A, C.
    index = std::min(index, list.size() - 1);
    std::unique_ptr<SceneObject> self = std::move(list[cur]);
    list.erase(list.begin() + static_cast<long>(cur));
    list.insert(list.begin() + static_cast<long>(index), std::move(self));
    structureChanged();
    if (order_ != 0) {
        engine_->unplaceTree(*this);
        engine_->placeTree(*this);
    }
}

bool SceneObject::isChildOf(const SceneObject& ancestor) const {
    // The walk starts at the object itself, so it counts as its own child; setParent relies on
    // this to refuse an object as its own parent.
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

Component* SceneObject::getByType(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->type().isA(type)) return c.get();
    return nullptr;
}

Component& SceneObject::addComponent(std::unique_ptr<Component> c) {
    SK_ASSERT(!destroyed_,
              "addComponent on a destroyed object: it is freed at the end of the phase with everything on it; "
              "test its ObjectRef first");
    SK_ASSERT(c && !c->object_, "addComponent takes a new component that is on no object yet");
    PhaseScope scope(*engine_);
    // Taken before the move into components_, which leaves c empty.
    Component& ref = *c;
    c->object_ = this;
    c->engine_ = engine_;
    c->slot_ = nextSlot_++;
    components_.push_back(std::move(c));
    structureChanged();
    if (order_ != 0 && ref.type().isBehaviour && (ref.type().hooks & kListedHooks))
        engine_->queueListing(static_cast<Behaviour&>(ref));
    // Activation waits until the component is in the list with its back pointers set, since its
    // hooks may use both.
    if (activeInHierarchy_) engine_->activateComponent(ref);
    return ref;
}

int SceneObject::sendMessage(std::string_view operation, const OpArg& arg) {
    if (destroyed_ || !activeInHierarchy_) return 0;
    PhaseScope scope(*engine_);
    int receivers = 0;
    // The size is read anew each round, so a component added by a receiver gets the message as
    // well.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.destroyed_) continue;
        const OpInfo* op = c.type().findOp(operation);
        if (!op) continue;
        ++receivers;
        c.call(operation, arg);
        // A receiver may destroy or deactivate this object; the rest are then skipped and the
        // count covers those reached.
        if (destroyed_ || !activeInHierarchy_) break;
    }
    return receivers;
}

}  // namespace sk
