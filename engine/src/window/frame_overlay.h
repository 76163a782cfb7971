// The F3 overlay: frame times of the last four seconds as bars, with the
// average, the worst frame and the renderer's own share, top left.
#pragma once

#include "engine/window/frame_clock.h"
#include "engine/window/renderer.h"
#include "ui_batch.h"

namespace sk::gfx {

void drawFrameOverlay(UiBatch& batch, const FrameClock& clock, const RenderStats& stats);

}  // namespace sk::gfx
