// The UI canvas: every element with a UiRect, in scene order (later ones on
// top, the order pointers hit-test in): images with their fill, sliders,
// buttons with their pressed look, and text labels.
#pragma once

#include "engine/engine.h"
#include "engine/visual/sky.h"
#include "textures.h"
#include "ui_batch.h"

namespace sk::gfx {

class CanvasPass {
public:
    // Adds the canvas of the engine's scene to the batch (already begun with
    // the canvas matrix). The same walk of the scene finds the sky the frame
    // draws (activeSky's: the first enabled one in scene order), so the
    // renderer walks the whole scene once a frame for both.
    Sky* collect(Engine& engine, UiBatch& batch, TextureCache& textures);

private:
    void visit(SceneObject& o, UiBatch& batch, TextureCache& textures);
    Vec2 canvas_{1280, 720};
    Sky* sky_ = nullptr;
};

// Adds an image's visible part: whole, or filled horizontally, vertically or
// radially (the fill rules of Image).
void addImageGeometry(UiBatch& batch, const UiPlacement& place, const Color& color, bool filled, int method,
                      float amount, int origin, bool clockwise);
// Adds an image drawn in nine parts: corners of `corner` pixels (held to half
// the smaller side) from the sprite's quarters, edges and middle stretched.
void addSlicedGeometry(UiBatch& batch, const UiPlacement& place, const Color& color, float corner);

}  // namespace sk::gfx
