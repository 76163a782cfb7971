/*
 * Renders the shadow casters into a depth-only texture through an orthographic view along the sun,
 * and passes the matching matrix and texel size on in the frame view. init has to succeed before
 * draw, which uses its program, framebuffer and size. draw fixes the light's view first, then
 * culls and draws against it, so it must run before anything that reads the view's shadow fields.
 */
#include "shadow_pass.h"

#include <cmath>

#include "shaders.h"

namespace sk::gfx {

namespace {
constexpr float kHalfExtent = 45;  // metres of shadow either side of the focus
constexpr float kDepthRange = 300;
}  // namespace

ShadowPass::~ShadowPass() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteTextures(1, &depth_);
}

// On failure, objects already created stay in the members for the destructor to delete. size must
// be above zero, since draw divides by it.
bool ShadowPass::init(GraphicsApi api, int size, std::string& error) {
    if (!program_.build(api, "shadow depth", shaders::kDepthVertex, shaders::kDepthFragment, error)) return false;
    mvp_ = program_.loc("uLightMvp");
    size_ = size;
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The mesh shader's sampler2DShadow needs comparison mode: lookups then return how lit a point
    // is, not a raw depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map's framebuffer is incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

int ShadowPass::draw(FrameView& view, const SceneLists& lists) {
    const Vec3 dir = glm::normalize(view.sunDirection);
    // With a nearly vertical sun, world up would be almost parallel to dir and lookAt's cross
    // product would collapse.
    const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // The focus lies 45 * 0.6 = 27 metres ahead, so most of the map falls in front of the camera.
    Vec3 focus = view.cameraPosition + view.cameraForward * (kHalfExtent * 0.6f);
    Mat4 lightView = glm::lookAtLH(focus - dir * (kDepthRange * 0.5f), focus, up);
    // Move the focus in whole texels, so the shadows' edges keep still while
    // the camera moves.
    const float texel = 2 * kHalfExtent / static_cast<float>(size_);
    Vec4 f = lightView * Vec4(focus, 1);
    Vec3 snapped(std::floor(f.x / texel) * texel, std::floor(f.y / texel) * texel, f.z);
    Mat4 snapT = glm::translate(Mat4(1), Vec3(snapped.x - f.x, snapped.y - f.y, 0));
    lightView = snapT * lightView;
    const Mat4 lightProj = glm::orthoLH_NO(-kHalfExtent, kHalfExtent, -kHalfExtent, kHalfExtent, 0.0f, kDepthRange);
    const Mat4 lightVP = lightProj * lightView;
    view.shadowMatrix = lightVP;
    view.shadowTexel = 1.0f / static_cast<float>(size_);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
    // glClear obeys the depth mask, so writing must be on first.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths slightly away from the sun, so lit surfaces don't shadow themselves.
    glPolygonOffset(1.5f, 3.0f);
    program_.use();
    int calls = 0;
    for (const DrawItem& it : lists.casters) {
        const Vec3 c = Vec3(it.model * Vec4(it.mesh->centre, 1));
        const float scale = std::max({glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])),
                                      glm::length(Vec3(it.model[2]))});
        const Vec4 lc = lightView * Vec4(c, 1);
        const float r = it.mesh->radius * scale;
        // The largest axis scale keeps the sphere conservative: radius 2 scaled by 3 gives r = 6,
        // skipped only beyond 51 metres sideways.
        if (std::fabs(lc.x) > kHalfExtent + r || std::fabs(lc.y) > kHalfExtent + r) continue;
        setMat4(mvp_, lightVP * it.model);
        glBindVertexArray(it.mesh->vao);
        drawTriangles(it);
        ++calls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, view.width, view.height);
    return calls;
}

}  // namespace sk::gfx
