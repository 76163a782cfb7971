// The engine's private records, shared by the files that implement Engine.
#pragma once

#include "engine/engine.h"

namespace sk {

// Hook lists in scene order. They change only between phases, by what changed in
// the tree (see hook_lists.cpp), so a steady frame walks them without allocating.
struct Engine::Dispatch {
    std::vector<Behaviour*> everyFrame;
    std::vector<Behaviour*> afterFrame;
    std::vector<Behaviour*> physicsStep;
    std::vector<Behaviour*> pending;      // to list, unlist or move at the next phase start
    std::vector<Behaviour*> adds;         // scratch for applyListings
    std::vector<Behaviour*> dropping;     // scratch for freeing
    std::vector<Behaviour*> startQueue;   // became live before their first frame
    std::vector<Behaviour*> startCandidates;
    // scratch for freeing
    std::vector<Component*> freeingComponents;
    std::vector<SceneObject*> freeingObjects;
    std::vector<SceneObject*> freeingTops;
};

// The hooks that put a behaviour in a hook list.
inline constexpr uint32_t kListedHooks = kHookEveryFrame | kHookAfterFrame | kHookPhysicsStep;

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

}  // namespace sk
