// The rewind: records its target's pose and plays it back, newest first, at
// three times the recording speed, then records again.
//
// The recording is a ring allocated once with room for the last 20 s at the
// physics rate: a sample is taken every physics step (so a pause records
// nothing and the span does not depend on the frame rate), and the oldest is
// overwritten when the ring is full. A replay shows every third sample, one
// per frame. Checkpoints clear it ("Clear" or "ClearTargetMovements" by name),
// so a rewind never goes back past the last checkpoint.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine.h"

class TimeLord : public sk::Behaviour {
    SK_TYPE(TimeLord, sk::Behaviour)
public:
    static constexpr float kSeconds = 20;
    static constexpr int kCapacity = static_cast<int>(kSeconds / sk::Time::kFixedStep + 0.5f);

    bool recordMoment = false;  // recording is on
    sk::ObjectRef target;       // the object recorded and rewound

    static void describe(sk::TypeBuilder<TimeLord>& t);
    void onCreate() override;
    void onFirstFrame() override;
    void physicsStep() override;

    void startReverse();
    // Both empty the whole recording: positions and rotations are kept as
    // pairs, so cutting one cuts the other.
    void ClearTargetMovements() { clear(); }
    void ClearTargetrotation() { clear(); }
    void Clear() { clear(); }

    int recordedCount() const { return count_; }
    bool isReplaying() const { return replaying_; }
    // Sample k counted from the newest (0), for tests.
    sk::Vec3 recordedPosition(int newest) const;

private:
    struct Sample {
        sk::Vec3 position;
        sk::Quat rotation;
    };
    void clear() { head_ = count_ = 0; }
    void record();
    sk::Sequence replay();
    std::vector<Sample> ring_;  // kCapacity entries, allocated on creation
    int head_ = 0;              // where the next sample goes
    int count_ = 0;
    bool replaying_ = false;
};
