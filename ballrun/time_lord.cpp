// The rewind.
#include "ballrun/time_lord.h"

// Records the target's position and rotation in a ring at each physics step, and on startReverse
// puts the target back through those samples, newest first, one per frame. Recording is off during
// the replay, so the replay does not record its own motion. onCreate sizes the ring and must run
// before the first physics step writes to it.
void TimeLord::describe(sk::TypeBuilder<TimeLord>& t) {
    t.field("recordMoment", &TimeLord::recordMoment).field("target", &TimeLord::target);
    t.op("startReverse", &TimeLord::startReverse)
        .op("ClearTargetMovements", &TimeLord::ClearTargetMovements)
        .op("ClearTargetrotation", &TimeLord::ClearTargetrotation)
        .op("Clear", &TimeLord::Clear);
}

void TimeLord::onCreate() { ring_.assign(kCapacity, Sample{sk::Vec3(0), sk::identityQuat()}); }

void TimeLord::onFirstFrame() { recordMoment = true; }

void TimeLord::physicsStep() {
    if (recordMoment) record();
}

void TimeLord::record() {
    const sk::Transform& t = target->transform();
    ring_[head_] = Sample{t.position(), t.rotation()};
    // head_ is the next slot to write, so the newest sample sits just behind it; once the ring is
    // full, the oldest sample is overwritten.
    head_ = (head_ + 1) % kCapacity;
    if (count_ < kCapacity) ++count_;
}

sk::Vec3 TimeLord::recordedPosition(int newest) const {
    // Adding 2 * kCapacity keeps the left side of % from going negative: with a capacity of 10,
    // head_ 0 and newest 0, this gives 19 % 10 = 9, the last slot.
    return ring_[(head_ - 1 - newest + 2 * kCapacity) % kCapacity].position;
}

void TimeLord::startReverse() {
    // One replay at a time: a second press while it runs changes nothing.
    if (replaying_) return;
    startSequence(replay());
}

sk::Sequence TimeLord::replay() {
    replaying_ = true;
    recordMoment = false;
    // Takes every third sample: with count_ 10, i runs 0, 3, 6, 9. The indices count back from
    // head_, which recording would move.
    for (int i = 0; i < count_; i += 3) {
        const Sample& s = ring_[(head_ - 1 - i + 2 * kCapacity) % kCapacity];
        target->transform().setPositionAndRotation(s.position, s.rotation);
        co_await sk::waitFrame();
    }
    clear();
    recordMoment = true;
    replaying_ = false;
}
