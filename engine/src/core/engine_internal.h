// The engine's private records, shared by the files that implement Engine.
#pragma once

#include "engine/engine.h"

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

}  // namespace sk
