// The visual components, as plain data: the window layer draws them, scene
// files fill them, and scripts read and write them headless.
#pragma once

#include "engine/visual/blob_shadow.h"
#include "engine/visual/camera.h"
#include "engine/visual/lens_flare.h"
#include "engine/visual/light.h"
#include "engine/visual/material.h"
#include "engine/visual/material_library.h"
#include "engine/visual/mesh_data.h"
#include "engine/visual/mesh_renderer.h"
#include "engine/visual/particle_burst.h"
#include "engine/visual/sky.h"
#include "engine/visual/static_geometry.h"
#include "engine/visual/text_mesh.h"
#include "engine/visual/visibility_cells.h"

namespace sk {

// Lists the visual component types for scene files (registerEngineTypes calls it).
void registerVisualTypes();

}  // namespace sk
