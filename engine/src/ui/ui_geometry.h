// Placement arithmetic shared by the layout, the pointer router and widgets.
#pragma once

#include <array>

#include "engine/ui/ui_rect.h"

namespace sk {

// The canvas as the parent of root elements.
UiPlacement canvasPlacement(Vec2 canvasSize);
// An element's placement inside its parent's.
UiPlacement placeIn(const UiPlacement& parent, const UiRect& rect);
std::array<Vec2, 4> cornersOf(const UiPlacement& p);
bool placementContains(const UiPlacement& p, Vec2 canvasPoint);

}  // namespace sk
