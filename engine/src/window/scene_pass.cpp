/*
 * Turns the tree of scene objects into lists of draw items and issues the GL calls for them. After
 * one init(), a frame runs collect(), drawOpaque() and drawBlended() in that order. collect()
 * walks the tree, culls, merges static parts and sorts; the two draw calls then work from the
 * lists alone. drawOpaque() also sets the frame's lighting mode, fog and uniforms, which
 * drawBlended() reuses for transparent meshes, so it cannot be called alone. The triangle count
 * and the bound shader variant are shared state that both carry forward.
 */
#include "scene_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/visual/blob_shadow.h"
#include "engine/scene_manager.h"
#include "engine/visual/lens_flare.h"
#include "engine/visual/light.h"
#include "shaders.h"

namespace sk::gfx {

namespace {

// How tall a line of 3D text is at font size 0 (its own): characterSize
// metres; other sizes scale from this one.
constexpr float kOwnFontSize = 16;

bool isUnlit(const Material& m) {
    const std::string& s = m.shader();
    return s == "unlit" || s == "sky" || s == "Unlit";
}

}  // namespace

void drawTriangles(const DrawItem& it) {
    // With an index buffer bound, GL reads this pointer as a byte offset: a run starting at index
    // 300 begins at byte 1200.
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(it.firstIndex) * sizeof(uint32_t));
    if (it.indexCount < 0)
        glDrawElements(GL_TRIANGLES, it.mesh->indexCount, GL_UNSIGNED_INT, offset);
    else
        glDrawRangeElements(GL_TRIANGLES, it.firstVertex, it.lastVertex, it.indexCount, GL_UNSIGNED_INT, offset);
}

// The locations are filled by position, so their order here must match the fields of Locations; a
// swapped pair would compile and send values to the wrong uniforms.
bool ScenePass::Variant::build(GraphicsApi api, const char* name, const char* defines, std::string& error) {
    if (!program.build(api, name, shaders::kMeshVertex, shaders::kMeshFragment, error, defines)) return false;
    const GlProgram& p = program;
    loc = Locations{p.loc("uModel"),       p.loc("uViewProj"),    p.loc("uNormalMat"),    p.loc("uShadowMat"),
                    p.loc("uColor"),       p.loc("uEmission"),    p.loc("uLit"),          p.loc("uSunDir"),
                    p.loc("uSunColor"),    p.loc("uSkyAmbient"),  p.loc("uGroundAmbient"), p.loc("uShadowTexel"),
                    p.loc("uShadowMap"),   p.loc("uTex"),         p.loc("uCamPos"),       p.loc("uFogColor"),
                    p.loc("uFog"),         p.loc("uFogRay"),      p.loc("uPointCount"),  p.loc("uPointPos"),     p.loc("uPointColor")};
    return true;
}

// Builds 3 x 2 x 2 = 12 programs, one for each lighting mode with and without fog and texture, so
// that a draw pays only for what it uses. One failure fails the whole pass. The indices must agree
// with the Mode enum and with the lookup in drawItems().
bool ScenePass::init(GraphicsApi api, std::string& error) {
    const char* const names[kModes] = {"mesh, lit per vertex", "mesh", "mesh, shadowed"};
    const char* const modes[kModes] = {"#define SK_VERTEX_LIT 1\n", "", "#define SK_SHADOWS 1\n"};
    for (int m = 0; m < kModes; ++m)
        for (int f = 0; f < 2; ++f)
            for (int t = 0; t < 2; ++t) {
                const std::string name = std::string(names[m]) + (f ? "" : ", unfogged") + (t ? ", textured" : "");
                const std::string defines = std::string(modes[m]) + (f ? "" : "#define SK_NO_FOG 1\n") +
                                            (t ? "#define SK_TEXTURED 1\n" : "");
                if (!variants_[m][f][t].build(api, name.c_str(), defines.c_str(), error)) return false;
            }
    fallback_.setColor(Color{0.78f, 0.78f, 0.78f, 1});
    // SK_COUNT_FRAGMENTS=1 (desktop GL): every 60th frame, how many fragments
    // the opaque meshes rasterise and how many pass the depth test, per
    // pixel, on stderr. For measuring overdraw; it waits for the GPU.
    const char* count = std::getenv("SK_COUNT_FRAGMENTS");
    // The query names double as the switch: while countQueries_[0] is zero, drawOpaque() never
    // counts and the destructor has nothing to delete.
    if (api == GraphicsApi::Desktop && count && *count && *count != '0') glGenQueries(2, countQueries_);
    return true;
}

ScenePass::~ScenePass() {
    if (countQueries_[0]) glDeleteQueries(2, countQueries_);
}

// Draws the opaque list twice, the first time for real. The ratio of the two results shows how
// much work the near-to-far order saves.
int ScenePass::drawOpaqueCounted(const FrameView& view, SceneLists& lists, TextureCache& textures) {
    glBeginQuery(GL_SAMPLES_PASSED, countQueries_[0]);
    const int calls = drawItems(view, lists.opaque, textures);
    glEndQuery(GL_SAMPLES_PASSED);
    // Again without writing anything and with every fragment passing: all it rasterises.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    glBeginQuery(GL_SAMPLES_PASSED, countQueries_[1]);
    // drawItems() adds to triangles_, so the repeat would count the meshes twice; the number from
    // the real draw is put back.
    const int triangles = triangles_;
    drawItems(view, lists.opaque, textures);
    triangles_ = triangles;
    glEndQuery(GL_SAMPLES_PASSED);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLuint passed = 0, all = 0;
    // Asking for GL_QUERY_RESULT blocks until the GPU has finished both draws.
    glGetQueryObjectuiv(countQueries_[0], GL_QUERY_RESULT, &passed);
    glGetQueryObjectuiv(countQueries_[1], GL_QUERY_RESULT, &all);
    const double pixels = static_cast<double>(view.width) * view.height;
    std::fprintf(stderr, "scene fragments per pixel: %.3f rasterised, %.3f passed depth (%d draws, %d triangles)\n",
                 all / pixels, passed / pixels, calls, triangles_);
    return calls;
}

void ScenePass::collect(Engine& engine, const FrameView& view, MeshCache& meshes, SceneLists& out) {
    out.clear();
    triangles_ = 0;
    // This comes before the walk because visit() asks statics_.merged(); update() comes after it
    // because it needs the static parts the walk has found. Only then can the merged cells be
    // collected, and the sorting must follow so that it covers them too.
    statics_.beginFrame(engine.scenes().loadCount());
    for (const auto& root : engine.roots())
        if (root->activeInHierarchy() && !root->isDestroyed()) visit(*root, view, meshes, out, false);
    statics_.update(out.staticParts, engine.scenes().loadCount(), meshes, &fallback_);
    statics_.collect(view, out);
    if (view.hasCamera) {
        // Blending depends on order, so the farthest surface is drawn first. The key is the
        // distance to the centre of the bounding sphere, not to single triangles.
        std::sort(out.transparent.begin(), out.transparent.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
        // Near things first: the depth test then skips hidden pixels early.
        std::sort(out.opaque.begin(), out.opaque.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
    }
}

// Adds one object and then its children. An inactive or destroyed child ends its whole branch,
// while a layer the camera does not draw hides just this object's own parts, and its children are
// still visited.
void ScenePass::visit(SceneObject& o, const FrameView& view, MeshCache& meshes, SceneLists& out, bool inStatic) {
    // The range is tested first because shifting a 32-bit mask by a negative amount or by 32 or
    // more is undefined. Layer 3 is drawn when bit 3 of the mask is set.
    const bool layerDrawn = o.layer() >= 0 && o.layer() < 32 && (view.cullingMask >> o.layer() & 1u);
    // Inside a static part another one changes nothing: no need to look for it.
    if (StaticGeometry* part = inStatic ? nullptr : o.get<StaticGeometry>(); part && part->isActiveAndEnabled()) {
        out.staticParts.push_back(part);
        inStatic = true;
    }
    for (const auto& cp : o.components()) {
        Component* c = cp.get();
        if (c->isDestroyed()) continue;
        const TypeInfo& t = c->type();
        if (t.isA(typeOf<MeshRenderer>())) {
            auto* r = static_cast<MeshRenderer*>(c);
            if (!r->isDrawn() || !layerDrawn || !view.hasCamera) continue;
            if (inStatic && statics_.merged(r)) continue;
            // A near or far version: measured from the object's origin, which its other versions share.
            if (r->lodRange != Vec2(0) && !r->drawnAt(glm::length(o.transform().position() - view.cameraPosition)))
                continue;
            const GpuMesh* mesh = nullptr;
            if (const MeshData* d = r->meshData())
                mesh = &meshes.inlineMesh(*d);
            else
                mesh = &meshes.primitive(r->shape);  // a named mesh asset not shipped yet draws as its shape
            if (!mesh->indexCount) continue;
            DrawItem item;
            item.mesh = mesh;
            item.model = o.transform().localToWorld();
            const Vec3 sx(item.model[0]), sy(item.model[1]), sz(item.model[2]);
            // The longest axis is used so that the sphere still encloses the mesh under uneven
            // scaling: a radius of 0.5 scaled by (1, 3, 2) becomes 1.5.
            const float scale = std::max({glm::length(sx), glm::length(sy), glm::length(sz)});
            const Vec3 centre = Vec3(item.model * Vec4(mesh->centre, 1));
            const float radius = mesh->radius * scale;
            item.castShadows = r->castShadows;
            // A negative determinant means the winding is reversed. A scale of (-1, 1, 1) gives -1
            // and counts as mirrored; (-1, -1, 1) gives +1 and does not.
            item.mirrored = glm::dot(glm::cross(sx, sy), sz) < 0;
            item.distance = glm::length(centre - view.cameraPosition);
            // An upper bound for the fog test in drawItems(): a centre 240 m away with a radius of
            // 5 m gives 245, still short of a fog start at 250.
            item.farthest = item.distance + radius;
            const Material* m = r->materialCount() ? r->sharedMaterial() : nullptr;
            item.material = m ? m : &fallback_;
            // Added before the view test because an object outside the picture can still throw its
            // shadow into it.
            if (item.castShadows) out.casters.push_back(item);
            if (!view.sphereWorthDrawing(centre, radius)) continue;
            if (item.material->color().a < 0.999f)
                out.transparent.push_back(item);
            else
                out.opaque.push_back(item);
        } else if (t.isA(typeOf<TextMesh>())) {
            auto* tm = static_cast<TextMesh*>(c);
            if (tm->isDrawn() && layerDrawn && !tm->text().empty()) out.texts.push_back(tm);
        } else if (t.isA(typeOf<LensFlare>())) {
            out.flares.push_back(static_cast<LensFlare*>(c));
        } else if (t.isA(typeOf<BlobShadow>())) {
            auto* b = static_cast<BlobShadow*>(c);
            if (b->isActiveAndEnabled() && layerDrawn) out.blobs.push_back(b);
        } else if (t.isA(typeOf<Light>())) {
            auto* l = static_cast<Light*>(c);
            if (l->isLit()) out.lights.push_back(l);
        }
    }
    for (size_t i = 0; i < o.childCount(); ++i) {
        SceneObject& ch = o.child(i);
        // activeSelf() is enough here, since the walk only gets this far through active parents
        // and the roots were tested with activeInHierarchy().
        if (ch.activeSelf() && !ch.isDestroyed()) visit(ch, view, meshes, out, inStatic);
    }
}

// Expects clockwise front faces and texture unit 0 on entry and leaves both so. Program, texture
// and winding are changed only when they differ from the previous item's. The texture and winding
// are tracked afresh in each call, but bound_ outlives it and must be reset when other code binds
// a program.
int ScenePass::drawItems(const FrameView& view, const std::vector<DrawItem>& items, TextureCache& textures) {
    int calls = 0;
    bool mirrored = false;
    GLuint boundTex = 0;
    for (const DrawItem& it : items) {
        const Material& m = *it.material;
        const GLuint tex = textures.get(m.texture());
        const bool lit = !isUnlit(m);
        const bool fogged = lit && it.farthest > fogStart_;
        // A material that resolves to the shared white texture takes the untextured variant, as
        // multiplying by white would change nothing.
        const Variant& var = variants_[mode_][fogged ? 1 : 0][tex != textures.white() ? 1 : 0];
        if (&var != bound_) {
            bound_ = &var;
            var.program.use();
        }
        const Locations& loc_ = var.loc;
        setMat4(loc_.model, it.model);
        // The inverse transpose keeps normals at right angles to their surface under uneven
        // scaling: with a scale of (2, 1, 1) the normal (1, 1, 0) turns towards (0.5, 1, 0), not
        // (2, 1, 0).
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(it.model)));
        glUniformMatrix3fv(loc_.normalMat, 1, GL_FALSE, &normal[0][0]);
        const Color c = m.color(), e = m.emissionColor();
        glUniform4f(loc_.color, c.r, c.g, c.b, c.a);
        glUniform3f(loc_.emission, e.r, e.g, e.b);
        glUniform1i(loc_.lit, lit ? 1 : 0);
        // Unlit surfaces (signs, glows) show their own colour at any distance.
        glUniform2f(loc_.fog, lit ? fog_.x : 0.0f, lit ? fog_.y : 0.0f);
        if (tex != boundTex) {
            glBindTexture(GL_TEXTURE_2D, tex);
            boundTex = tex;
        }
        // A mirrored object turns its triangles round.
        if (it.mirrored != mirrored) {
            mirrored = it.mirrored;
            glFrontFace(mirrored ? GL_CCW : GL_CW);
        }
        glBindVertexArray(it.mesh->vao);
        drawTriangles(it);
        triangles_ += it.count() / 3;
        ++calls;
    }
    if (mirrored) glFrontFace(GL_CW);
    (void)view;
    return calls;
}

void ScenePass::setFrameUniforms(const FrameView& view, GLuint shadowMap) {
    // Shadows take precedence over point lights, and the cheaper per-vertex variant is left for
    // frames with neither.
    mode_ = view.shadows ? kShadowed : view.pointCount > 0 ? kPixelLit : kVertexLit;
    const float span = std::max(view.fogEnd - view.fogStart, 0.001f);
    // A scale and an offset, so that distance * x + y runs from 0 at the fog's start to 1 at its
    // end. For 250 to 850 they are 1/600 and about -0.417, which gives 0.5 at 550.
    fog_ = Vec2(1.0f / span, -view.fogStart / span);
    fogStart_ = view.fogStart;
    const float tanY = std::tan(view.fieldOfView * 0.5f * kDeg2Rad);
    const float tanX = tanY * static_cast<float>(view.width) / static_cast<float>(std::max(view.height, 1));
    // Maps a pixel position to the slope of its view ray: x = 0 gives -tanX, x = width gives
    // +tanX, and the middle gives 0.
    const Vec4 fogRay(2 * tanX / static_cast<float>(std::max(view.width, 1)),
                      2 * tanY / static_cast<float>(std::max(view.height, 1)), -tanX, -tanY);
    Vec4 pos[4];
    Vec3 col[4];
    for (int i = 0; i < 4; ++i) {
        pos[i] = Vec4(view.points[static_cast<size_t>(i)].position, view.points[static_cast<size_t>(i)].range);
        col[i] = view.points[static_cast<size_t>(i)].color;
    }
    // Uniforms belong to their program and survive a switch, so setting them once per frame is
    // enough. Just the four variants of this mode are filled; those of the other modes keep older
    // values, so drawItems() must stay with mode_.
    for (const auto& fogged : variants_[mode_])
    for (const Variant& var : fogged) {
        const Locations& loc_ = var.loc;
        var.program.use();
        setMat4(loc_.viewProj, view.viewProj);
        setMat4(loc_.shadowMat, view.shadowMatrix);
        setVec3(loc_.sunDir, view.sunDirection);
        setVec3(loc_.sunColor, view.hasSun ? view.sunColor : Vec3(0));
        setVec3(loc_.skyAmbient, view.skyAmbient);
        setVec3(loc_.groundAmbient, view.groundAmbient);
        glUniform1f(loc_.shadowTexel, view.shadowTexel);
        setVec3(loc_.camPos, view.cameraPosition);
        setVec3(loc_.fogColor, view.fogColor);
        setVec4(loc_.fogRay, fogRay);
        glUniform1i(loc_.pointCount, view.pointCount);
        glUniform4fv(loc_.pointPos, 4, &pos[0].x);
        glUniform3fv(loc_.pointColor, 4, &col[0].x);
        glUniform1i(loc_.tex, 0);
        glUniform1i(loc_.shadowMap, 2);
    }
    // The loop ends on [1][1], so that program is the one in use. A different loop order would
    // make this wrong, and drawItems() would skip a use() it needs.
    bound_ = &variants_[mode_][1][1];
    // Unit 2 matches the value given to uShadowMap. Unit 0 is made active again because
    // drawItems() binds its textures without choosing a unit.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE0);
}

int ScenePass::drawOpaque(const FrameView& view, SceneLists& lists, TextureCache& textures, GLuint shadowMap) {
    if (!view.hasCamera) return 0;
    setFrameUniforms(view, shadowMap);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    if (countQueries_[0] && ++countedFrame_ % 60 == 0) return drawOpaqueCounted(view, lists, textures);
    return drawItems(view, lists.opaque, textures);
}

int ScenePass::drawBlended(const FrameView& view, SceneLists& lists, TextureCache& textures, UiBatch& textBatch) {
    if (!view.hasCamera) return 0;
    int calls = 0;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Set here, not inherited: the GL default (one, zero) would draw glass opaque
    // on a frame where no earlier pass has blended.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!lists.texts.empty()) {
        glDisable(GL_CULL_FACE);
        textBatch.begin(view.viewProj, Vec2(static_cast<float>(view.width), static_cast<float>(view.height)));
        for (TextMesh* tm : lists.texts) {
            const Mat4 model = tm->transform().localToWorld();
            const float lineMetres = tm->characterSize * (tm->fontSize > 0 ? static_cast<float>(tm->fontSize) / kOwnFontSize : 1.0f);
            const float size = lineMetres / textBatch.font().lineHeight(1.0f);
            const Rect at{Vec2(0), Vec2(0)};
            textBatch.font().layout(tm->text(), at, size, static_cast<int>(tm->anchor), [&](const GlyphQuad& g) {
                // The corners run round the quad from the minimum, and uv below must keep the same
                // order or the glyphs come out twisted. Only the corners are transformed, so text
                // follows the object's rotation and scale.
                const Vec3 p[4] = {Vec3(model * Vec4(g.min, 0, 1)), Vec3(model * Vec4(g.max.x, g.min.y, 0, 1)),
                                   Vec3(model * Vec4(g.max, 0, 1)), Vec3(model * Vec4(g.min.x, g.max.y, 0, 1))};
                const Vec2 uv[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, g.uvMax, {g.uvMin.x, g.uvMax.y}};
                textBatch.quad(p, uv, tm->color, UiBatch::kText);
            }, tm->lineSpacing);
        }
        calls += textBatch.end();
    }
    if (!lists.transparent.empty()) {
        bound_ = nullptr;  // the text batch had its own program
        glEnable(GL_CULL_FACE);
        calls += drawItems(view, lists.transparent, textures);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return calls;
}

}  // namespace sk::gfx
