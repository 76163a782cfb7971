/*
 * Shows lens flares that fade in while their light is in sight and out when it is hidden. For each
 * flare a probe triangle is drawn against the depth buffer inside an occlusion query, and the
 * answer, read in a later frame without waiting, steers a fade kept in a State slot between
 * frames. Glows and ghosts go into a UiBatch in pixel coordinates. draw() therefore needs init()
 * to have succeeded and the scene's depth to be in place.
 */
#include "flare_pass.h"

#include <algorithm>
#include <cmath>

#include "shaders.h"

namespace sk::gfx {

namespace {
// The probe stands this far in front of the light, towards the camera, so a
// lamp set into a body's surface is not hidden by that surface itself.
constexpr float kProbeLift = 0.3f;
}  // namespace

FlarePass::~FlarePass() {
    for (State& s : states_)
        if (s.query) glDeleteQueries(1, &s.query);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool FlarePass::init(GraphicsApi api, std::string& error) {
    if (!probe_.build(api, "flare probe", shaders::kProbeVertex, shaders::kProbeFragment, error)) return false;
    probeAt_ = probe_.loc("uAt");
    glGenVertexArrays(1, &vao_);
    for (State& s : states_) glGenQueries(1, &s.query);
    return true;
}

// A slot is matched by handle index and generation together, so a new flare that reuses an index
// does not inherit the old fade. With every slot taken the result is null and draw() skips the
// flare.
FlarePass::State* FlarePass::stateFor(const LensFlare& f) {
    State* freeSlot = nullptr;
    for (State& s : states_) {
        if (s.used && s.index == f.handleIndex() && s.generation == f.handleGeneration()) return &s;
        if (!s.used && !freeSlot) freeSlot = &s;
    }
    if (!freeSlot) return nullptr;
    // The query object belongs to the slot, not the flare, so it is carried over the reset;
    // otherwise it would leak and the slot would have none.
    GLuint q = freeSlot->query;
    *freeSlot = State{};
    freeSlot->query = q;
    freeSlot->used = true;
    freeSlot->index = f.handleIndex();
    freeSlot->generation = f.handleGeneration();
    return freeSlot;
}

int FlarePass::draw(const FrameView& view, const SceneLists& lists, float dt, UiBatch& batch, TextureCache& textures) {
    shown_ = 0;
    for (State& s : states_) s.seen = false;
    if (!view.hasCamera) {
        for (State& s : states_) s.used = false;
        return 0;
    }
    const float w = static_cast<float>(view.width), h = static_cast<float>(view.height);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    probe_.use();
    glBindVertexArray(vao_);

    batch.begin(glm::orthoLH_NO(0.0f, w, 0.0f, h, -1.0f, 1.0f), Vec2(w, h));
    batch.setBlend(Blend::Additive);
    for (LensFlare* flare : lists.flares) {
        State* s = stateFor(*flare);
        if (!s) continue;
        s->seen = true;
        const Vec3 pos = flare->transform().position();
        const Vec3 toCam = view.cameraPosition - pos;
        const float dist = glm::length(toCam);
        // Within 0.6 of the light the lift is dropped, which also keeps a zero distance out of the
        // division.
        const Vec3 probePos = dist > kProbeLift * 2 ? pos + toCam / dist * kProbeLift : pos;
        const Vec4 clip = view.viewProj * Vec4(probePos, 1);
        // Tested before the divide by w, which would mirror points behind the camera onto the
        // view.
        bool onScreen = clip.w > view.nearClip;
        Vec3 ndc(0);
        if (onScreen) {
            ndc = Vec3(clip) / clip.w;
            onScreen = std::fabs(ndc.x) < 1.05f && std::fabs(ndc.y) < 1.05f && ndc.z < 1;
        }
        // Last frame's answer, if the GPU has it; otherwise keep the old one.
        if (s->queried) {
            GLuint ready = 0;
            glGetQueryObjectuiv(s->query, GL_QUERY_RESULT_AVAILABLE, &ready);
            if (ready) {
                GLuint passed = 0;
                glGetQueryObjectuiv(s->query, GL_QUERY_RESULT, &passed);
                s->inSight = passed != 0;
                s->queried = false;
            }
        }
        // A query still waiting for its answer is not started again; the flare keeps its last
        // inSight meanwhile.
        if (onScreen && !s->queried) {
            glUniform4f(probeAt_, ndc.x, ndc.y, ndc.z, 3.0f / h);
            glBeginQuery(GL_ANY_SAMPLES_PASSED, s->query);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glEndQuery(GL_ANY_SAMPLES_PASSED);
            s->queried = true;
        }
        const float target = flare->isShown() && onScreen && s->inSight ? 1.0f : 0.0f;
        // With fadeSpeed 4 and dt 0.016 the fade moves 0.064 a frame, about 16 frames from nothing
        // to full. A speed of zero or less gives no step here and jumps to the target below.
        const float step = std::max(flare->fadeSpeed, 0.0f) * dt;
        s->fade = s->fade < target ? std::min(target, s->fade + step) : std::max(target, s->fade - step);
        if (flare->fadeSpeed <= 0) s->fade = target;
        if (s->fade <= 0 || !onScreen) continue;
        ++shown_;

        const Vec2 at((ndc.x * 0.5f + 0.5f) * w, (ndc.y * 0.5f + 0.5f) * h);
        const float b = std::clamp(flare->brightness, 0.0f, 4.0f) * s->fade;
        const Color c = flare->color;
        // The square root tames bright flares: at h 1080, b of 1 gives about 97 pixels and b of 4
        // only twice that.
        const float size = h * 0.09f * std::sqrt(std::max(b, 0.01f));
        GLuint tex = flare->flare.empty() ? textures.white() : textures.get(flare->flare);
        auto glow = [&](Vec2 p, float r, float alpha) {
            batch.quad2(p - Vec2(r), p + Vec2(r), Color{c.r, c.g, c.b, std::min(alpha, 1.0f)}, UiBatch::kGlow);
        };
        if (tex != textures.white()) {
            batch.setTexture(tex);
            batch.quad2(at - Vec2(size), at + Vec2(size), Color{c.r, c.g, c.b, std::min(b, 1.0f)}, UiBatch::kImage);
            batch.setTexture(textures.white());
        } else {
            glow(at, size, b);
        }
        glow(at, size * 2.6f, b * 0.25f);
        // Ghosts along the line through the middle of the view.
        const Vec2 mid(w * 0.5f, h * 0.5f);
        // Columns are position, size and strength. Position 1 would be the middle of the view:
        // with the light at x 200 and the middle at 500, the ghosts sit at 380, 620 and 770.
        const float ghosts[3][3] = {{0.6f, 0.25f, 0.12f}, {1.4f, 0.4f, 0.08f}, {1.9f, 0.15f, 0.1f}};
        for (const auto& g : ghosts) glow(at + (mid - at) * g[0], size * g[1], b * g[2]);
    }
    // Colour writes have to be back on before batch.end() draws, or its quads would leave no
    // colour.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
    // Flares that went away (their object was hidden or destroyed) start from
    // nothing when they come back.
    for (State& s : states_)
        if (s.used && !s.seen) s.used = false;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    int calls = batch.end();
    glEnable(GL_DEPTH_TEST);
    return calls;
}

}  // namespace sk::gfx
