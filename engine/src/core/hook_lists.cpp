// Hook lists and scene order.
//
// Every object on the scene carries an order key that rises in scene order
// (depth-first, parents before children); a component's slot orders it within
// its object. The every-frame, after-frame and physics-step lists are sorted by
// (key, slot), so a change to the tree touches only what changed: a new object
// takes a key between its neighbours in scene order (at the end of the scene, the
// usual spawn, a key past the last), its behaviours are queued and merged into
// the lists at the next phase start, and freed behaviours leave the lists before
// their memory goes. Only when no key fits between two neighbours is the whole
// scene renumbered and the lists rebuilt; keys leave room for that to be rare.
//
// The lists never change while a phase walks them: queued changes wait for the
// next outermost phase start, which is how "activated during a phase is not
// visited in it" holds without a copy of the list.
#include <algorithm>
#include <limits>

#include "core/engine_internal.h"
#include "engine/assert.h"

namespace sk {

namespace {

constexpr uint64_t kKeyEnd = std::numeric_limits<uint64_t>::max();
// Keys of a renumbered scene, and of objects added at its end, are this far apart.
constexpr uint64_t kKeyStep = uint64_t(1) << 32;
// An object placed between two neighbours takes this fraction of the gap, so
// that objects added after it at the same place still find room.
constexpr uint64_t kGapShare = 64;

size_t indexIn(const std::vector<std::unique_ptr<SceneObject>>& list, const SceneObject& o) {
    // The object has usually just been appended.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].get() == &o) return i;
    return list.size();
}

}  // namespace

// ---- scene order ------------------------------------------------------------------

struct Engine::SceneOrder {
    static size_t treeSize(const SceneObject& o) {
        size_t n = 1;
        for (auto& c : o.children_) n += treeSize(*c);
        return n;
    }
    static uint64_t lastKeyIn(const SceneObject& o) {
        const SceneObject* cur = &o;
        while (!cur->children_.empty()) cur = cur->children_.back().get();
        return cur->order_;
    }
    static void assign(SceneObject& o, uint64_t& key, uint64_t step) {
        key += step;
        o.order_ = key;
        for (auto& c : o.children_) assign(*c, key, step);
    }
    static void clear(SceneObject& o) {
        o.order_ = 0;
        for (auto& c : o.children_) clear(*c);
    }
    // Behaviours that belong in a hook list (all behaviours with `all`).
    template <class Fn>
    static void forEachBehaviour(SceneObject& o, Fn&& fn, bool all = false) {
        for (auto& c : o.components_)
            if (c->type().isBehaviour && (all || (c->type().hooks & kListedHooks))) fn(static_cast<Behaviour&>(*c));
        for (auto& ch : o.children_) forEachBehaviour(*ch, fn, all);
    }
    static std::vector<std::unique_ptr<SceneObject>>& listOf(SceneObject& o,
                                                             std::vector<std::unique_ptr<SceneObject>>& roots) {
        return o.parent_ ? o.parent_->children_ : roots;
    }
};

void Engine::placeTree(SceneObject& o) {
    auto& list = SceneOrder::listOf(o, roots_);
    const size_t i = indexIn(list, o);
    SK_ASSERT(i < list.size(), "placeTree on an object that is not in its parent's children: place it after moving it");
    // Its neighbours in scene order: the last object before it and the first
    // after it that has a key (the rest of a batch of roots attached together
    // follows it and is placed after it).
    uint64_t lo = i > 0 ? SceneOrder::lastKeyIn(*list[i - 1]) : (o.parent_ ? o.parent_->order_ : 0);
    uint64_t hi = kKeyEnd;
    if (i + 1 < list.size() && list[i + 1]->order_ != 0) {
        hi = list[i + 1]->order_;
    } else if (i + 1 == list.size()) {
        for (SceneObject* a = o.parent_; a; a = a->parent_) {
            auto& up = SceneOrder::listOf(*a, roots_);
            size_t j = indexIn(up, *a);
            if (j + 1 < up.size()) {
                hi = up[j + 1]->order_;
                break;
            }
        }
    }
    const uint64_t count = SceneOrder::treeSize(o);
    const uint64_t gap = hi > lo ? hi - lo : 0;
    uint64_t step = hi == kKeyEnd ? std::min(kKeyStep, gap / (count + 1)) : gap / (count + 1) / kGapShare;
    if (step == 0) step = gap / (count + 1);
    if (step == 0) {
        renumberScene();
    } else {
        uint64_t key = lo;
        SceneOrder::assign(o, key, step);
    }
    SceneOrder::forEachBehaviour(o, [&](Behaviour& b) { queueListing(b); });
}

void Engine::unplaceTree(SceneObject& o) {
    SceneOrder::clear(o);
    SceneOrder::forEachBehaviour(o, [&](Behaviour& b) { queueListing(b); });
}

void Engine::renumberScene() {
    uint64_t key = 0;
    for (auto& r : roots_) SceneOrder::assign(*r, key, kKeyStep);
    rebuildLists_ = true;
}

// ---- the lists ----------------------------------------------------------------------

namespace {

struct ListKey {
    uint64_t order;
    uint32_t slot;
};

inline bool before(const ListKey& a, const ListKey& b) {
    return a.order < b.order || (a.order == b.order && a.slot < b.slot);
}

}  // namespace

struct Engine::ListAccess {
    static ListKey listed(const Behaviour* b) { return {b->listedOrder_, b->listedSlot_}; }
    static bool listedBefore(const Behaviour* a, const Behaviour* b) { return before(listed(a), listed(b)); }
    static bool entryBefore(const Behaviour* e, const ListKey& k) { return before(listed(e), k); }
    static void setListed(Behaviour& b) {
        b.listed_ = true;
        b.listedOrder_ = b.object_->order_;
        b.listedSlot_ = b.slot_;
    }
    template <class Fn>
    static void forEachListOf(Dispatch& d, uint32_t hooks, Fn&& fn) {
        if (hooks & kHookEveryFrame) fn(d.everyFrame);
        if (hooks & kHookAfterFrame) fn(d.afterFrame);
        if (hooks & kHookPhysicsStep) fn(d.physicsStep);
    }
};

void Engine::queueListing(Behaviour& b) {
    if (b.listQueued_) return;
    b.listQueued_ = true;
    dispatch_->pending.push_back(&b);
}

void Engine::queueStart(Behaviour& b) {
    if (b.startQueued_) return;
    b.startQueued_ = true;
    dispatch_->startQueue.push_back(&b);
}

void Engine::listBehaviour(Behaviour& b) {
    ListAccess::setListed(b);
    const ListKey k = ListAccess::listed(&b);
    ListAccess::forEachListOf(*dispatch_, b.type().hooks, [&](std::vector<Behaviour*>& list) {
        if (list.empty() || before(ListAccess::listed(list.back()), k))
            list.push_back(&b);
        else
            list.insert(std::lower_bound(list.begin(), list.end(), k, ListAccess::entryBefore), &b);
    });
}

void Engine::unlistBehaviour(Behaviour& b) {
    if (!b.listed_) return;
    b.listed_ = false;
    const ListKey k = ListAccess::listed(&b);
    ListAccess::forEachListOf(*dispatch_, b.type().hooks, [&](std::vector<Behaviour*>& list) {
        auto it = std::lower_bound(list.begin(), list.end(), k, ListAccess::entryBefore);
        SK_ASSERT(it != list.end() && *it == &b,
                  "hook lists out of step with the scene: a behaviour is not where its scene order says; change "
                  "the tree only through SceneObject and Engine calls");
        if (it == list.end() || *it != &b) it = std::find(list.begin(), list.end(), &b);
        if (it != list.end()) list.erase(it);
    });
}

void Engine::applyListings() {
    SK_ASSERT(walking_ == 0,
              "hook lists changed while a phase walks them: a phase start was entered from inside a hook walk; "
              "open a PhaseScope only around work that runs hooks, never around a walk of its own");
    auto& d = *dispatch_;
    if (rebuildLists_) {
        rebuildDispatch();
        return;
    }
    if (d.pending.empty()) return;
    d.adds.clear();
    for (Behaviour* b : d.pending) {
        b->listQueued_ = false;
        unlistBehaviour(*b);
        if (!b->destroyed_ && b->object_->order_ != 0) d.adds.push_back(b);
    }
    d.pending.clear();
    if (d.adds.size() <= 16) {
        for (Behaviour* b : d.adds) listBehaviour(*b);
        return;
    }
    // Many at once (an attached scene or a large copy): one merge per list.
    for (Behaviour* b : d.adds) ListAccess::setListed(*b);
    std::sort(d.adds.begin(), d.adds.end(), ListAccess::listedBefore);
    const uint32_t hookBits[] = {kHookEveryFrame, kHookAfterFrame, kHookPhysicsStep};
    for (uint32_t bit : hookBits) {
        ListAccess::forEachListOf(d, bit, [&](std::vector<Behaviour*>& list) {
            const size_t mid = list.size();
            for (Behaviour* b : d.adds)
                if (b->type().hooks & bit) list.push_back(b);
            if (mid > 0 && mid < list.size() && ListAccess::listedBefore(list[mid], list[mid - 1]))
                std::inplace_merge(list.begin(), list.begin() + static_cast<long>(mid), list.end(),
                                   ListAccess::listedBefore);
        });
    }
}

void Engine::dropFromLists(SceneObject& tree) {
    auto& d = *dispatch_;
    d.dropping.clear();
    bool queuedToStart = false;
    SceneOrder::forEachBehaviour(
        tree,
        [&](Behaviour& b) {
            if (b.listed_) d.dropping.push_back(&b);
            queuedToStart |= b.startQueued_;
            b.dropping_ = true;
        },
        true);
    if (queuedToStart)
        std::erase_if(d.startQueue, [](Behaviour* b) {
            if (!b->dropping_) return false;
            b->startQueued_ = false;
            return true;
        });
    if (d.dropping.size() <= 16) {
        for (Behaviour* b : d.dropping) unlistBehaviour(*b);
    } else {
        // A large tree (a scene teardown): one pass per list.
        for (Behaviour* b : d.dropping) b->listed_ = false;
        auto gone = [](Behaviour* b) { return b->dropping_; };
        std::erase_if(d.everyFrame, gone);
        std::erase_if(d.afterFrame, gone);
        std::erase_if(d.physicsStep, gone);
    }
    SceneOrder::forEachBehaviour(tree, [](Behaviour& b) { b.dropping_ = false; }, true);
}

void Engine::rebuildDispatch() {
    rebuildLists_ = false;
    auto& d = *dispatch_;
    for (Behaviour* b : d.pending) {
        b->listQueued_ = false;
        b->listed_ = false;
    }
    d.pending.clear();
    for (auto* list : {&d.everyFrame, &d.afterFrame, &d.physicsStep}) {
        for (Behaviour* b : *list) b->listed_ = false;
        list->clear();
    }
    for (auto& r : roots_)
        SceneOrder::forEachBehaviour(*r, [&](Behaviour& b) {
            if (b.destroyed_ || b.object_->destroyed_) return;
            ListAccess::setListed(b);
            ListAccess::forEachListOf(d, b.type().hooks, [&](std::vector<Behaviour*>& list) { list.push_back(&b); });
        });
}

}  // namespace sk
