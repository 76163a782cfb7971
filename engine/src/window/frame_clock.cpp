/*
 * Keeps the latest kFrames frame and CPU times in two rings that share one write position, and
 * works out averages and the worst frame on demand. Until the rings fill, count_ limits reads to
 * recorded frames.
 */
#include "engine/window/frame_clock.h"

#include <algorithm>

namespace sk {

void FrameClock::record(float frameMs, float cpuMs) {
    frame_[next_] = frameMs;
    cpu_[next_] = cpuMs;
    next_ = (next_ + 1) % kFrames;
    count_ = std::min(count_ + 1, kFrames);
}

// Index 0 is the newest: with next_ at 3 it reads slot 2, and index 3 wraps to the last slot.
float FrameClock::frameMs(size_t i) const {
    if (i >= count_) return 0;
    return frame_[(next_ + kFrames - 1 - i) % kFrames];
}

float FrameClock::cpuMs(size_t i) const {
    if (i >= count_) return 0;
    return cpu_[(next_ + kFrames - 1 - i) % kFrames];
}

float FrameClock::averageFrameMs() const {
    if (!count_) return 0;
    float s = 0;
    for (size_t i = 0; i < count_; ++i) s += frameMs(i);
    return s / static_cast<float>(count_);
}

float FrameClock::worstFrameMs() const {
    float w = 0;
    for (size_t i = 0; i < count_; ++i) w = std::max(w, frameMs(i));
    return w;
}

float FrameClock::averageCpuMs() const {
    if (!count_) return 0;
    float s = 0;
    for (size_t i = 0; i < count_; ++i) s += cpuMs(i);
    return s / static_cast<float>(count_);
}

}  // namespace sk
