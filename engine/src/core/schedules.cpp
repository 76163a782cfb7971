// Schedules: delayed calls by name and timed sequences.
#include <algorithm>

#include "core/engine_internal.h"
#include "engine/assert.h"

namespace sk {

// ---- delayed calls ----------------------------------------------------------------

void Engine::scheduleCall(Behaviour& owner, std::string_view operation, float delay, float interval) {
    // Its own teardown hooks may still try: they cannot know why they run.
    SK_ASSERT(!owner.destroyed_ || teardownDepth_ > 0,
              "callLater or callRepeating on a destroyed behaviour: the call would never run; schedule it before "
              "destroying, or on a behaviour that stays (keep a Ref<T> and test it instead of a raw pointer)");
    // Looked up before the activity test, so a wrong operation name is reported even for an
    // inactive owner.
    const OpInfo* op = owner.type().findOp(operation);
    if (!op) {
        log().printError("no operation '", operation, "' on ", owner.type().name, " of '",
                         owner.hasObject() ? std::string_view(owner.object().name()) : std::string_view("?"),
                         "' to call later");
        return;
    }
    // An inactive owner's request is dropped silently, not kept until it becomes active.
    if (!owner.hasObject() || !owner.object().activeInHierarchy() || owner.destroyed_) return;
    // A negative delay counts as zero: at time 10 a delay of 2 is due at 12. A negative interval
    // marks a call that runs once. The frame number keeps the call from running in the frame that
    // made it.
    calls_.push_back(DelayedCall{Handle<Behaviour>(&owner), op, time_.time + std::max(0.0f, delay), interval,
                                 time_.frameCount, false});
}

void Engine::cancelCalls(const Behaviour& owner, std::string_view operation) {
    for (auto& c : calls_) {
        if (c.cancelled || c.owner.get() != &owner) continue;
        // An empty operation name matches all of the owner's calls.
        if (operation.empty() || c.op->name == operation) {
            c.cancelled = true;
            schedulesDirty_ = true;
        }
    }
    // Inside a phase entries are only marked, because runDelayedCalls may be walking calls_ by
    // index and removal would shift them.
    if (phaseDepth_ == 0 && schedulesDirty_) compactSchedules();
}

bool Engine::isCallPending(const Behaviour& owner, std::string_view operation) const {
    for (auto& c : calls_)
        if (!c.cancelled && c.owner.get() == &owner && (operation.empty() || c.op->name == operation)) return true;
    return false;
}

void Engine::runDelayedCalls() {
    PhaseScope scope(*this);
    // The count is fixed up front, so calls added during this pass wait for a later one.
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
            // Marked before the invoke, so the operation no longer sees itself as pending and can
            // schedule itself anew.
            calls_[i].cancelled = true;
            schedulesDirty_ = true;
        } else {
            // Counts on from the old due time, not from now, so lateness does not add up: due at
            // 1.0 with interval 0.5 and run at 1.2, the next is due at 1.5. Missed turns are made
            // up at one per frame, and a zero interval runs once per frame.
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
    SK_ASSERT(!owner.destroyed_ || teardownDepth_ > 0,
              "startSequence on a destroyed behaviour: the sequence would never run; start it before destroying, "
              "or on a behaviour that stays (keep a Ref<T> and test it instead of a raw pointer)");
    // From here the raw handle owns the coroutine, so it must be either destroyed or stored in
    // sequences_.
    Sequence::Handle h = seq.release();
    if (!owner.hasObject() || owner.destroyed_ || !owner.object().activeInHierarchy()) {
        h.destroy();
        return;
    }
    PhaseScope scope(*this);
    sequences_.push_back(RunningSequence{Handle<Behaviour>(&owner), h, false, 0});
    // The first stretch runs at once, up to the first wait, without waiting for runSequences.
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
    // While this is above zero the coroutine is on the stack: runSequences does not resume it
    // again and compactSchedules does not destroy its frame.
    sIn.running++;
    // The promise lives in the coroutine frame, not in the vector, so this reference stays good
    // when sequences_ grows.
    auto& p = h.promise();
    // Clears the previous wait; a coroutine that suspends without setting a new one is treated as
    // waiting for the next frame.
    p.wait = WaitKind::None;
    p.until = nullptr;
    h.resume();
    RunningSequence* s = locate();
    if (!s) return;
    s->running--;
    if (p.error) {
        // Rethrowing is the way to get at the text of a stored exception. Whatever its type, the
        // sequence ends.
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
        // Waits are measured from the end of this stretch, so a wait of zero seconds still lasts
        // until the next frame.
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
                // A condition that fails ends the sequence, while an empty one is not ready and
                // keeps waiting until the sequence is stopped.
                bool ok = guarded(*owner, "sequence condition", [&] { ready = p.until && p.until(); });
                if (!ok) {
                    sequences_[i].finished = true;
                    schedulesDirty_ = true;
                    continue;
                }
                break;
            }
        }
        // Indexed afresh because the condition may have started a sequence and moved the vector's
        // storage, which would leave s dangling.
        if (ready) resumeSequence(sequences_[i]);
    }
}

void Engine::stopSequences(const Behaviour& owner) {
    for (auto& s : sequences_)
        if (!s.finished && s.owner.get() == &owner) {
            // Only marks it, so a sequence can stop itself: its body runs on to the next
            // suspension and is not resumed after that.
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
    // Nothing is erased here; marked entries are skipped by the run loops until compactSchedules
    // removes them.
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
            // The emptied handle marks the entry for the erase below and keeps the frame from
            // being destroyed twice.
            s.h = {};
        }
    std::erase_if(sequences_, [](const RunningSequence& s) { return !s.h; });
}

}  // namespace sk
