// The frame loop: phases, first frames, hook walks, physics steps, handlers.
#include <algorithm>

#include "core/engine_internal.h"
#include "engine/anim/animator.h"
#include "engine/assert.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"

namespace sk {

namespace {

// How many entries ahead a hook walk asks the cache for.
constexpr size_t kPrefetchAhead = 4;

}  // namespace

// ---- phases ---------------------------------------------------------------------

void Engine::beginPhase() {
    if (phaseDepth_++ == 0) {
        ++phase_;
        applyListings();
    }
}

void Engine::endPhase() {
    SK_ASSERT(phaseDepth_ > 0, "a phase ended that never began: pair beginPhase and endPhase through a PhaseScope");
    if (--phaseDepth_ == 0) {
        freeDestroyed();
        if (schedulesDirty_) compactSchedules();
    }
}

// ---- frame loop ---------------------------------------------------------------------

void Engine::firstFrameStartPoint() {
    auto& d = *dispatch_;
    if (d.startQueue.empty()) return;
    PhaseScope scope(*this);
    // Behaviours that become live from here on wait for the next start point.
    auto& cand = d.startCandidates;
    cand.clear();
    cand.swap(d.startQueue);
    for (Behaviour* b : cand) b->startQueued_ = false;
    std::sort(cand.begin(), cand.end(), [](const Behaviour* a, const Behaviour* b) {
        const uint64_t ao = a->object_->order_, bo = b->object_->order_;
        return ao < bo || (ao == bo && a->slot_ < b->slot_);
    });
    for (size_t i = 0; i < cand.size(); ++i) {
        Behaviour* b = cand[i];
        if (b->destroyed_ || !b->live_ || b->started_ || !b->object_->activeInHierarchy_) continue;
        b->started_ = true;
        // Its hooks start with the next phase (a start point runs no walk).
        b->hooksAfterPhase_ = phase_;
        guarded(*b, "onFirstFrame", [&] { b->onFirstFrame(); });
    }
}

void Engine::runHookList(uint32_t hookBit, void (Behaviour::*hook)(), const char* what) {
    PhaseScope scope(*this);
    auto& d = *dispatch_;
    const uint64_t phase = phase_;
    ++walking_;
    // The hook as a constant, so that each call goes straight through the vtable.
    auto walk = [&]<void (Behaviour::*Hook)()>(const std::vector<Behaviour*>& list) {
        // The lists never change while a phase walks them (applyListings waits).
        Behaviour* const* entries = list.data();
        const size_t n = list.size();
        auto visit = [&](Behaviour* b) {
            // Live, had its first frame, not destroyed, and not enabled in this
            // phase, in one number (Component::hooksAfterPhase_). A live
            // behaviour's object is active in the hierarchy, and an object that
            // became active this phase enabled its behaviours this phase.
            if (b->hooksAfterPhase_ >= phase) return;
            SK_ASSERT(b->live_ && b->started_ && !b->destroyed_,
                      "a behaviour in a hook walk that is not live, not started or destroyed");
            SK_ASSERT(b->object_->activeInHierarchy_ && b->object_->activeSincePhase_ < phase,
                      "a live behaviour under an object that is inactive or activated in this phase");
            try {
                (b->*Hook)();
            } catch (const std::exception& e) {
                reportError(*b, what, e);
            }
        };
        // The behaviours lie all over the heap: ask for the ones ahead early.
        size_t i = 0;
        for (; i + kPrefetchAhead < n; ++i) {
            __builtin_prefetch(entries[i + kPrefetchAhead]);
            visit(entries[i]);
        }
        for (; i < n; ++i) visit(entries[i]);
    };
    if (hookBit == kHookEveryFrame) {
        SK_ASSERT(hook == &Behaviour::everyFrame, "runHookList: the every-frame list runs everyFrame");
        walk.template operator()<&Behaviour::everyFrame>(d.everyFrame);
    } else if (hookBit == kHookAfterFrame) {
        SK_ASSERT(hook == &Behaviour::afterFrame, "runHookList: the after-frame list runs afterFrame");
        walk.template operator()<&Behaviour::afterFrame>(d.afterFrame);
    } else {
        SK_ASSERT(hook == &Behaviour::physicsStep, "runHookList: the physics-step list runs physicsStep");
        walk.template operator()<&Behaviour::physicsStep>(d.physicsStep);
    }
    (void)hook;
    --walking_;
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
    SK_ASSERT(phaseDepth_ == 0,
              "Engine::frame called from inside a hook, handler or call: a frame cannot run within itself; "
              "leave frames to the runner and queue the work (callLater, a sequence, a scene load) instead");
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

    store_->tick();
    if (platform_->quitRequested()) quitRequested_ = true;
}

void Engine::runFrames(int count, float dt) {
    for (int i = 0; i < count && !quitRequested_; ++i) frame(dt);
}

void Engine::runSeconds(float seconds, float dt) {
    int n = static_cast<int>(seconds / dt + 0.5f);
    runFrames(n, dt);
}

}  // namespace sk
