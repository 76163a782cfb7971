/*
 * Draws a panel of frame-time bars with two guide lines and a line of figures, all through the UI
 * batch in canvas units with y up. Each recorded frame becomes a bar for its total time with the
 * CPU share drawn over it, so the order of the fills matters.
 */
#include "frame_overlay.h"

#include <algorithm>
#include <cstdio>

namespace sk::gfx {

void drawFrameOverlay(UiBatch& batch, const FrameClock& clock, const RenderStats& stats) {
    const Vec2 canvas = batch.canvasSize();
    const float left = 12, top = canvas.y - 12;
    const float step = 1.5f;  // reference pixels per frame
    const float width = step * static_cast<float>(FrameClock::kFrames), height = 90;
    const Rect panel{Vec2(left, top - height - 52), Vec2(left + width + 16, top)};
    batch.fillRect(panel, Color{0, 0, 0, 0.6f});
    // 16.7 ms (60 frames a second) and 33.3 ms lines.
    const float base = panel.min.y + 8;
    // The 90 units of height stand for 40 ms, so the 16.7 ms line sits about 37.6 above the base.
    // Longer frames are cut off at the top.
    const float msPerPixel = 40.0f / height;
    for (float ms : {16.7f, 33.3f})
        batch.fillRect(Rect{Vec2(left + 8, base + ms / msPerPixel), Vec2(left + 8 + width, base + ms / msPerPixel + 1)},
                       Color{1, 1, 1, 0.25f});
    for (size_t i = 0; i < clock.count(); ++i) {
        const float ms = clock.frameMs(i);
        const float cpu = clock.cpuMs(i);
        // The newest frame (i = 0) touches the right edge and older ones run left, so a partly
        // filled clock leaves the left side empty.
        const float x = left + 8 + width - static_cast<float>(i + 1) * step;
        const float hgt = std::min(ms / msPerPixel, height);
        const Color c = ms <= 17.5f ? Color{0.3f, 0.9f, 0.4f, 0.9f} : ms <= 34 ? Color{1, 0.8f, 0.2f, 0.9f} : Color{1, 0.3f, 0.25f, 0.9f};
        batch.fillRect(Rect{Vec2(x, base), Vec2(x + step, base + hgt)}, c);
        batch.fillRect(Rect{Vec2(x, base), Vec2(x + step, base + std::min(cpu / msPerPixel, height))},
                       Color{0.35f, 0.6f, 1, 0.9f});
    }
    char line[160];
    const float avg = clock.averageFrameMs();
    std::snprintf(line, sizeof line, "%.1f ms  %.0f fps  worst %.1f ms  renderer %.2f ms  %d draws", avg,
                  avg > 0 ? 1000.0f / avg : 0.0f, clock.worstFrameMs(), clock.averageCpuMs(), stats.drawCalls);
    batch.text(line, Rect{Vec2(left + 8, top - 44), Vec2(left + width + 8, top - 6)}, 18, Color{1, 1, 1, 1}, 0);
}

}  // namespace sk::gfx
