// Lists the visual component types for scene files.
#include "engine/registry.h"
#include "engine/assets/model.h"
#include "engine/visual/visuals.h"

namespace sk {

// Model is registered along with the visual types although its header sits under engine/assets. A
// new component type added to this group needs its own line here to be registered with them.
void registerVisualTypes() {
    registerType<MaterialLibrary>();
    registerType<MeshRenderer>();
    registerType<Light>();
    registerType<Sky>();
    registerType<Camera>();
    registerType<LensFlare>();
    registerType<BlobShadow>();
    registerType<StaticGeometry>();
    registerType<TextMesh>();
    registerType<VisibilityCells>();
    registerType<ParticleBurst>();
    registerType<Model>();
}

}  // namespace sk
