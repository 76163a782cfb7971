#include "sky_pass.h"

#include <algorithm>

#include "engine/visual/material.h"
#include "shaders.h"

namespace sk::gfx {

SkyPass::~SkyPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
}

bool SkyPass::init(GraphicsApi api, std::string& error) {
    if (!program_.build(api, "sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!copy_.build(api, "sky copy", shaders::kSkyVertex, shaders::kSkyCopyFragment, error)) return false;
    copyTex_ = copy_.loc("uTex");
    invViewProj_ = program_.loc("uInvViewProj");
    camPos_ = program_.loc("uCamPos");
    rotation_ = program_.loc("uRotation");
    zenith_ = program_.loc("uZenith");
    horizon_ = program_.loc("uHorizon");
    ground_ = program_.loc("uGround");
    toSun_ = program_.loc("uToSun");
    sunColor_ = program_.loc("uSunColor");
    hasTex_ = program_.loc("uHasTex");
    tex_ = program_.loc("uTex");
    // Core profiles draw only with a vertex array bound, even an empty one.
    glGenVertexArrays(1, &vao_);
    return true;
}

void SkyPass::describe(Sky* sky, FrameView& view) {
    if (!sky) return;
    const Color a = sky->ambientColor;
    const float k = sky->ambientIntensity;
    // The scene's ambient lights faces that look up; faces that look down
    // get less of it, so the shapes of things still read.
    view.skyAmbient = Vec3(a.r, a.g, a.b) * k * 1.4f;
    view.groundAmbient = Vec3(a.r, a.g, a.b) * k * 0.7f;
    const Color t = sky->material().color();
    const Vec3 tint(t.r, t.g, t.b);
    view.zenith = Vec3(0.22f, 0.42f, 0.78f) * tint;
    view.horizon = Vec3(0.72f, 0.8f, 0.9f) * (tint * 0.5f + 0.5f);
    view.fogColor = view.horizon;
}

void SkyPass::prepare(const FrameView& view, Sky* sky, TextureCache& textures) {
    const int w = std::max(1, view.width / kDivisor), h = std::max(1, view.height / kDivisor);
    if (w != fboW_ || h != fboH_) {
        if (!color_) glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (!fbo_) glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        fboW_ = w;
        fboH_ = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, w, h);
    program_.use();
    setMat4(invViewProj_, glm::inverse(view.viewProj));
    setVec3(camPos_, view.cameraPosition);
    float rotation = 0;
    GLuint tex = textures.white();
    if (sky) {
        Material& m = sky->material();
        rotation = m.getFloat(kSkyRotationProperty) * kDeg2Rad;
        if (!m.texture().empty()) tex = textures.get(m.texture());
    }
    glUniform1f(rotation_, rotation);
    setVec3(zenith_, view.zenith);
    setVec3(horizon_, view.horizon);
    setVec3(ground_, view.ground);
    setVec3(toSun_, -view.sunDirection);
    setVec3(sunColor_, view.hasSun ? glm::min(view.sunColor, Vec3(1.5f)) : Vec3(0));
    glUniform1i(hasTex_, tex != textures.white() ? 1 : 0);
    glUniform1i(tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, view.width, view.height);
    glEnable(GL_DEPTH_TEST);
}

void SkyPass::composite(const FrameView&) {
    copy_.use();
    glUniform1i(copyTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    // At the far plane, behind everything drawn so far.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

}  // namespace sk::gfx
