// The renderer's frame: camera and lights, then the passes in order.
#include "engine/window/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <sys/resource.h>

#include "blob_pass.h"
#include "canvas_pass.h"
#include "engine/scene_manager.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/widgets.h"
#include "engine/visual/camera.h"
#include "engine/visual/lens_flare.h"
#include "engine/visual/light.h"
#include "engine/visual/particle_burst.h"
#include "engine/visual/sky.h"
#include "engine/window/window.h"
#include "flare_pass.h"
#include "font.h"
#include "frame_overlay.h"
#include "meshes.h"
#include "particle_pass.h"
#include "scene_pass.h"
#include "scene_target.h"
#include "shaders.h"
#include "shadow_pass.h"
#include "sky_pass.h"
#include "textures.h"
#include "ui_batch.h"

namespace sk {

using namespace gfx;

// Two batches are kept because their lives overlap: canvasBatch is filled at the start of a frame
// and drawn at its end, while batch is begun and ended in between by the 3D text. Both are given
// pointers to the same uiPrograms, so that array must stay in place as long as they do.
struct Renderer::Impl {
    bool ready = false;
    bool shadowsReady = false;
    MeshCache meshes;
    TextureCache textures;
    Font font;
    GlProgram uiPrograms[UiBatch::kLooks];
    UiBatch batch;        // 3D text and lens flares
    UiBatch canvasBatch;  // the canvas and the overlays
    ScenePass scene;
    SkyPass sky;
    ShadowPass shadow;
    FlarePass flares;
    ParticlePass particles;
    BlobPass blobs;
    CanvasPass canvas;
    SceneTarget target;
    SceneLists lists;
    std::vector<Overlay*> overlays;
    uint64_t frame = 0;
    // Starts at the largest value so that the first frame's load count differs from it and the
    // first scene is warmed up too.
    uint64_t warmedLoad = ~0ull;
};

Renderer::Renderer(Engine& engine, Window& window, RendererSettings settings)
    : engine_(&engine), window_(window), settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
    if (settings_.contentDir.empty()) settings_.contentDir = engine.config().contentDir;
}

Renderer::~Renderer() { listen(false); }

// Needs the window's GL context to be current. A false return leaves ready unset, and draw() then
// returns at once. The look programs come before the batches because the batches take their
// addresses.
bool Renderer::init(std::string& error) {
    const GraphicsApi api = window_.api();
    Impl& m = *impl_;
    // Without its font the game still runs; its text is blank.
    if (std::string fontError; !m.font.load(settings_.contentDir + "/fonts/DejaVuSans.ttf", fontError))
        log().error("renderer: " + fontError + "; text is not drawn");
    const char* const uiLooks[UiBatch::kLooks][2] = {{"canvas image", ""},
                                                     {"canvas text", "#define SK_UI_TEXT 1\n"},
                                                     {"canvas glow", "#define SK_UI_GLOW 1\n"},
                                                     {"canvas colour", "#define SK_UI_FLAT 1\n"}};
    const GlProgram* uiPrograms[UiBatch::kLooks];
    for (int i = 0; i < UiBatch::kLooks; ++i) {
        if (!m.uiPrograms[i].build(api, uiLooks[i][0], shaders::kUiVertex, shaders::kUiFragment, error, uiLooks[i][1]))
            return false;
        uiPrograms[i] = &m.uiPrograms[i];
    }
    if (!m.scene.init(api, error) || !m.sky.init(api, error) || !m.flares.init(api, error) ||
        !m.blobs.init(api, error) || !m.particles.init(api, error))
        return false;
    // Shadows are optional: a failure here goes to its own string and is logged as a warning, so
    // init carries on and draw() leaves the shadow pass out. A map size of zero or less turns them
    // off without a message.
    std::string shadowError;
    m.shadowsReady = settings_.shadowMapSize > 0 && m.shadow.init(api, settings_.shadowMapSize, shadowError);
    if (!m.shadowsReady && settings_.shadowMapSize > 0)
        log().warning("renderer: shadows are off: " + shadowError);
    m.meshes.init();
    m.textures.init(settings_.contentDir);
    m.batch.init(uiPrograms, m.font, m.textures.white());
    m.canvasBatch.init(uiPrograms, m.font, m.textures.white());
    m.lists.opaque.reserve(1024);
    m.lists.transparent.reserve(256);
    m.lists.casters.reserve(1024);
    m.lists.texts.reserve(64);
    m.lists.flares.reserve(64);
    m.lists.lights.reserve(16);
    m.lists.blobs.reserve(256);
    m.lists.staticParts.reserve(16);
    m.overlays.reserve(8);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "the renderer's set-up left GL error " + std::to_string(e);
        return false;
    }
    m.ready = true;
    return true;
}

// Safe to call twice with the same value: listening_ remembers the state, so the engine never gets
// a second registration, and the destructor's listen(false) does nothing if listening was never
// turned on.
void Renderer::listen(bool on) {
    if (on == listening_ || !engine_) return;
    listening_ = on;
    if (on)
        engine_->addFrameListener(this);
    else
        engine_->removeFrameListener(this);
}

// Overlays are borrowed, not owned, and are drawn in the order they were added. Null and repeated
// pointers are ignored. An overlay must be removed before it is destroyed, since draw() calls
// through the stored pointer.
void Renderer::addOverlay(Overlay* overlay) {
    if (overlay && std::find(impl_->overlays.begin(), impl_->overlays.end(), overlay) == impl_->overlays.end())
        impl_->overlays.push_back(overlay);
}

void Renderer::removeOverlay(Overlay* overlay) {
    auto& v = impl_->overlays;
    v.erase(std::remove(v.begin(), v.end(), overlay), v.end());
}

namespace {

// Needs v.width and v.height set beforehand, as the aspect ratio and pixelsPerMetre come from
// them. Without a camera it leaves v untouched, so hasCamera keeps its default and the later
// passes test that flag.
void cameraView(Camera* cam, FrameView& v) {
    if (!cam) return;
    v.hasCamera = true;
    const Transform& t = cam->transform();
    const Vec3 pos = t.position();
    const Quat rot = t.rotation();
    v.cameraPosition = pos;
    v.cameraForward = rot * Vec3(0, 0, 1);
    // The inverse of the camera's rotation and position, with its scale left out. A camera at (0,
    // 0, -10) with no rotation sees the world's origin at z = +10, so positive z lies in front, as
    // the left-handed projection expects.
    v.view = glm::mat4_cast(glm::conjugate(rot)) * glm::translate(Mat4(1), -pos);
    const float nearClip = cam->nearClip > 0.001f ? cam->nearClip : 0.001f;
    // Keeps the depth range from collapsing: with a near plane of 0.1 and a far plane of 0.05 the
    // test against 0.101 fails, and the far plane becomes 100.
    const float farClip = cam->farClip > nearClip * 1.01f ? cam->farClip : nearClip * 1000;
    const float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.fieldOfView = fov;
    // The world's edge dissolves into the horizon before the far plane cuts it.
    v.fogEnd = std::min(850.0f, farClip * 0.95f);
    // With a far plane of 1000 the fog runs from 250 to 850; with one of 400 it ends at 380 and
    // starts at 190, so the start stays below the end.
    v.fogStart = std::min(250.0f, v.fogEnd * 0.5f);
    v.projection = glm::perspectiveLH_NO(fov * kDeg2Rad, static_cast<float>(v.width) / static_cast<float>(v.height),
                                         nearClip, farClip);
    v.viewProj = v.projection * v.view;
    // How many pixels one metre covers at a distance of one metre: 1080 pixels high with a 60
    // degree field of view gives 540 / tan(30°), about 935. Divide by the distance for things
    // farther off.
    v.pixelsPerMetre = static_cast<float>(v.height) * 0.5f / std::tan(fov * 0.5f * kDeg2Rad);
    v.cullingMask = cam->cullingMask;
    v.clear = cam->clear;
    v.clearColor = cam->clearColor;
    const Mat4& m = v.viewProj;
    // glm stores columns first, so a row is gathered across the four columns. A point is inside
    // when -w <= x, y, z <= w in clip space, and adding a row to the w row or subtracting it gives
    // the plane for one of those limits: left, right, bottom, top, near, far.
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 planes[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                            row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (int i = 0; i < 6; ++i) {
        float len = glm::length(Vec3(planes[i]));
        // Dividing by the normal's length makes the plane equation give metres, which can be
        // compared with a sphere's radius. A plane without a direction becomes one that yields 1
        // for every point.
        v.frustum[static_cast<size_t>(i)] = len > 0 ? planes[i] / len : Vec4(0, 0, 0, 1);
    }
}

// Takes lights in the order the scene walk found them: the first directional one is the sun, and
// the first four others become point lights. Further ones are dropped, whatever their distance or
// brightness. Negative intensities count as zero.
void lightView(const SceneLists& lists, FrameView& v) {
    for (Light* l : lists.lights) {
        const Vec3 c = Vec3(l->color.r, l->color.g, l->color.b) * std::max(l->intensity, 0.0f);
        if (l->kind == LightKind::Directional) {
            if (v.hasSun) continue;
            v.hasSun = true;
            v.sunDirection = glm::normalize(l->transform().forward());
            v.sunColor = c;
        } else if (v.pointCount < 4) {
            v.points[static_cast<size_t>(v.pointCount++)] = PointLightView{l->transform().position(), std::max(l->range, 0.01f), c};
        }
    }
}

// Asks for every image a new scene names, so none is read from disk in the
// middle of play.
void warmUp(Engine& engine, TextureCache& textures) {
    engine.forEachObject([&textures](SceneObject& o) {
        if (Image* img = o.get<Image>()) textures.get(img->sprite);
        if (LensFlare* f = o.get<LensFlare>()) textures.get(f->flare);
        if (ParticleBurst* p = o.get<ParticleBurst>()) textures.get(p->texture);
        if (MeshRenderer* r = o.get<MeshRenderer>())
            for (size_t i = 0; i < r->materialCount(); ++i)
                if (Material* m = r->sharedMaterial(i)) textures.get(m->texture());
    });
    if (Sky* s = activeSky(engine)) textures.get(s->material().texture());
}

}  // namespace

namespace {
// User and system time of the whole process, other threads included, whereas threadCpuMs() counts
// the calling thread alone. Two seconds and 500000 microseconds give 2500 ms.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}
float msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

void Renderer::draw() {
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = threadCpuMs();
    Impl& m = *impl_;
    if (!engine_ || !m.ready || !window_.isOpen()) return;
    Engine& engine = *engine_;
    window_.refreshSize();
    const int w = window_.width(), h = window_.height();
    // A window without area has nothing to show, and its height would be a divisor in the
    // projection's aspect ratio.
    if (w <= 0 || h <= 0) return;
    UiLayer& ui = engine.ui();
    const Vec2 px(static_cast<float>(w), static_cast<float>(h));
    if (ui.windowSize() != px) ui.setWindowSize(px);
    if (engine.scenes().loadCount() != m.warmedLoad) {
        m.warmedLoad = engine.scenes().loadCount();
        warmUp(engine, m.textures);
    }
    ++m.frame;
    m.meshes.collect(m.frame);
    RenderStats st;
    // With timePasses, each pass is waited for, so its time is its own.
    auto lap = std::chrono::steady_clock::now();
    double cpuLap = settings_.timePasses ? processCpuMs() : 0;
    // Books the time since the previous call to the named pass, then restarts the lap. It adds
    // rather than assigns because ui, scene and sky are closed more than once in a frame. The
    // glFinish() stalls the GPU pipeline, so frame times with timePasses on are not those of
    // normal play.
    auto passDone = [&](float RenderStats::Passes::*pass) {
        if (!settings_.timePasses) return;
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        const double cpuNow = processCpuMs();
        st.passMs.*pass += std::chrono::duration<float, std::milli>(now - lap).count();
        st.passCpuMs.*pass += static_cast<float>(cpuNow - cpuLap);
        lap = now;
        cpuLap = cpuNow;
    };

    const auto walk0 = std::chrono::steady_clock::now();
    // The canvas and overlays first (drawn last, in reference pixels at the
    // window's own size): the walk that finds the canvas finds the sky too.
    const Vec2 canvas = ui.canvasSize();
    // The last argument is window pixels per canvas unit: a window 1080 high over a canvas 720
    // high gives 1.5. A canvas of no height gives 0 instead of a division by zero.
    m.canvasBatch.begin(glm::ortho(0.0f, canvas.x, 0.0f, canvas.y, -1.0f, 1.0f), canvas,
                        canvas.y > 0 ? static_cast<float>(h) / canvas.y : 0.0f);
    Sky* sky = m.canvas.collect(engine, m.canvasBatch, m.textures);
    m.canvasBatch.setTexture(m.textures.white());
    for (Overlay* o : m.overlays) o->draw(m.canvasBatch);
    if (showFrameTimes_) drawFrameOverlay(m.canvasBatch, clock_, stats_);
    passDone(&RenderStats::Passes::ui);
    FrameView v;
    // The steps from here depend on each other: the size feeds the camera's projection, the camera
    // feeds the culling in collect(), and collect() fills the light list that lightView() reads.
    SceneTarget::sceneSize(w, h, settings_.renderScale, v.width, v.height);
    st.sceneWidth = v.width;
    st.sceneHeight = v.height;
    cameraView(activeCamera(engine), v);
    SkyPass::describe(sky, v);
    m.scene.collect(engine, v, m.meshes, m.lists);
    lightView(m.lists, v);
    st.walkMs = msSince(walk0);
    // Picks the same light as lightView() does, the first directional one, so the shadows belong
    // to the light that supplies sunDirection and sunColor.
    Light* sun = nullptr;
    for (Light* l : m.lists.lights)
        if (l->kind == LightKind::Directional) {
            sun = l;
            break;
        }
    passDone(&RenderStats::Passes::scene);
    v.shadows = v.hasCamera && sun && sun->shadows && settings_.shadows && m.shadowsReady;
    if (v.shadows) st.drawCalls += m.shadow.draw(v, m.lists);
    passDone(&RenderStats::Passes::shadows);

    const bool drawSky = v.hasCamera && v.clear == CameraClear::Sky;
    if (drawSky) {
        st.skyBaked = m.sky.prepare(v, sky, m.textures);
        passDone(&RenderStats::Passes::sky);
    }
    // When bind() returns false, the size is worked out again at scale 1, and the viewport and
    // later passes take it from v. The shadow and sky preparation come before this, so the
    // viewport is set after them.
    if (!m.target.bind(v.width, v.height, w, h)) SceneTarget::sceneSize(w, h, 1.0f, v.width, v.height);
    glViewport(0, 0, v.width, v.height);
    // glClear obeys the write masks, so a mask left off by an earlier pass would keep old depth or
    // colour in place.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!v.hasCamera) {
        glClearColor(0.05f, 0.05f, 0.06f, 1);
    } else if (v.clear == CameraClear::SolidColor) {
        glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
        // Fog takes the background's colour, so distant meshes fade into it instead of into the
        // sky's fog colour.
        v.fogColor = Vec3(v.clearColor.r, v.clearColor.g, v.clearColor.b);
    } else if (drawSky) {
        const Vec3 g = SkyPass::clearColor(v);
        glClearColor(g.x, g.y, g.z, 1);
    } else {
        // A single camera leaves nothing beneath it to keep: what it does not
        // draw is black.
        glClearColor(0, 0, 0, 1);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    st.drawCalls += m.scene.drawOpaque(v, m.lists, m.textures, m.shadow.texture());
    passDone(&RenderStats::Passes::scene);
    st.drawCalls += m.blobs.draw(v, m.lists.blobs);
    passDone(&RenderStats::Passes::blobs);
    // The sky goes behind what is drawn already, so only the pixels the
    // meshes left open pay for it.
    if (drawSky) {
        m.sky.draw(v);
        ++st.drawCalls;
    }
    passDone(&RenderStats::Passes::sky);
    st.drawCalls += m.scene.drawBlended(v, m.lists, m.textures, m.batch);
    st.drawCalls += m.particles.draw(engine, v, m.textures);
    st.textGlyphs += m.batch.glyphs();
    st.meshes = static_cast<int>(m.lists.opaque.size() + m.lists.transparent.size());
    st.triangles = m.scene.triangles();
    // Unscaled time keeps the flares' fading at the same pace when the game is slowed or paused.
    // The glyph count was read above because the flares are handed the same batch.
    st.drawCalls += m.flares.draw(v, m.lists, engine.time().unscaledDeltaTime, m.batch, m.textures);
    passDone(&RenderStats::Passes::scene);
    if (m.target.active()) ++st.drawCalls;
    m.target.present(w, h);
    passDone(&RenderStats::Passes::upscale);

    // The canvas and overlays collected at the start.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    st.uiQuads = m.canvasBatch.quads();
    st.textGlyphs += m.canvasBatch.glyphs();
    st.drawCalls += m.canvasBatch.end();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    passDone(&RenderStats::Passes::ui);

    // The first error is kept for the statistics and the rest are drained, so the next frame does
    // not report this frame's errors as its own.
    st.glError = glGetError();
    while (glGetError() != GL_NO_ERROR) {
    }
    st.wallMs = msSince(t0);
    st.cpuMs = static_cast<float>(threadCpuMs() - cpu0);
    // Published only at the end, so the frame-time overlay, filled near the start of draw(), shows
    // the previous frame's numbers.
    stats_ = st;
}

}  // namespace sk
