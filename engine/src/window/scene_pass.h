// The scene's meshes and 3D text: collected in one walk of the scene into
// lists that keep their capacity, then drawn opaque first, then text, then
// transparent surfaces from back to front.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "engine/visual/material.h"
#include "engine/visual/mesh_renderer.h"
#include "engine/visual/text_mesh.h"
#include "frame_view.h"
#include "gl_program.h"
#include "meshes.h"
#include "static_batches.h"
#include "textures.h"
#include "ui_batch.h"

namespace sk {
class BlobShadow;
class LensFlare;
class Light;
class Sky;
}  // namespace sk

namespace sk::gfx {

struct DrawItem {
    const GpuMesh* mesh = nullptr;
    Mat4 model{1};
    const Material* material = nullptr;
    float distance = 0;  // from the camera, for sorting
    float farthest = 1e30f;  // no vertex lies farther from the camera (fog-free draws within the fog's start)
    bool castShadows = true;
    bool mirrored = false;
    // Part of the mesh's indices (a run of a merged static cell), which use
    // the vertices firstVertex..lastVertex; count < 0: all of them.
    GLsizei firstIndex = 0;
    GLsizei indexCount = -1;
    GLuint firstVertex = 0, lastVertex = 0;
    GLsizei count() const { return indexCount < 0 ? mesh->indexCount : indexCount; }
};

// Draws an item's triangles. A part of a mesh names its vertex range: the
// driver would otherwise scan the indices for it on every draw (and, in a
// software rasteriser, wait for the frame so far to finish first).
void drawTriangles(const DrawItem& item);

// Everything the frame draws from the scene, found in one walk.
struct SceneLists {
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    std::vector<DrawItem> casters;  // opaque and transparent, for the shadow map
    std::vector<TextMesh*> texts;
    std::vector<LensFlare*> flares;  // on active objects, enabled or not (they fade)
    std::vector<Light*> lights;
    std::vector<BlobShadow*> blobs;
    std::vector<StaticGeometry*> staticParts;
    void clear() {
        blobs.clear();
        staticParts.clear();
        opaque.clear();
        transparent.clear();
        casters.clear();
        texts.clear();
        flares.clear();
        lights.clear();
    }
};

class ScenePass {
public:
    ScenePass() = default;
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;
    bool init(GraphicsApi api, std::string& error);

    // Walks the scene: renderers the camera sees go into the lists.
    void collect(Engine& engine, const FrameView& view, MeshCache& meshes, SceneLists& out);
    // Opaque meshes; then (after the sky has filled what they left) 3D text
    // and transparent ones.
    int drawOpaque(const FrameView& view, SceneLists& lists, TextureCache& textures, GLuint shadowMap);
    int drawBlended(const FrameView& view, SceneLists& lists, TextureCache& textures, UiBatch& textBatch);


private:
    // `inStatic`: under a static part, whose renderers the merged draws show.
    void visit(SceneObject& o, const FrameView& view, MeshCache& meshes, SceneLists& out, bool inStatic);
    int drawItems(const FrameView& view, const std::vector<DrawItem>& items, TextureCache& textures);
    void setFrameUniforms(const FrameView& view, GLuint shadowMap);
    int drawOpaqueCounted(const FrameView& view, SceneLists& lists, TextureCache& textures);

    struct Locations {
        GLint model, viewProj, normalMat, shadowMat, color, emission, lit, sunDir, sunColor, skyAmbient, groundAmbient,
            shadowTexel, shadowMap, tex, camPos, fogColor, fog, fogRay, pointCount, pointPos, pointColor;
    };
    struct Variant {
        GlProgram program;
        Locations loc{};
        bool build(GraphicsApi api, const char* name, const char* defines, std::string& error);
    };
    // The lighting of a frame: per vertex, per pixel (point lights), per
    // pixel with the shadow map.
    enum Mode { kVertexLit, kPixelLit, kShadowed, kModes };
    // [mode][fogged][textured]: a draw that lies wholly within the fog's
    // start (or is unlit) leaves the fog out, and with it the per-pixel
    // distance and its varyings.
    Variant variants_[kModes][2][2];
    Mode mode_ = kVertexLit;
    const Variant* bound_ = nullptr;
    Vec2 fog_{0};
    float fogStart_ = 0;
    Material fallback_{"Default"};
    StaticBatches statics_;

public:
    const StaticBatches& statics() const { return statics_; }
    // Triangles drawn by drawOpaque and drawBlended since collect().
    int triangles() const { return triangles_; }

private:
    int triangles_ = 0;
    GLuint countQueries_[2] = {0, 0};  // SK_COUNT_FRAGMENTS: samples passed, samples rasterised
    int countedFrame_ = 0;
};

}  // namespace sk::gfx
