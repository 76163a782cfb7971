// Frame times of the last few seconds, for the F3 overlay and the benchmark.
// A fixed ring: recording a frame never allocates.
#pragma once

#include <array>
#include <cstddef>

namespace sk {

class FrameClock {
public:
    static constexpr size_t kFrames = 240;

    // Milliseconds the last frame took, from start to swap; `cpuMs` of those
    // were spent in the renderer's own work.
    void record(float frameMs, float cpuMs);
    size_t count() const { return count_; }
    // The i-th most recent frame (0: the last one).
    float frameMs(size_t i) const;
    float cpuMs(size_t i) const;
    float averageFrameMs() const;
    float worstFrameMs() const;
    float averageCpuMs() const;

private:
    std::array<float, kFrames> frame_{};
    std::array<float, kFrames> cpu_{};
    size_t next_ = 0;
    size_t count_ = 0;
};

}  // namespace sk
