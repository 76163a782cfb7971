#include "sky_pass.h"

#include "engine/visual/material.h"
#include "shaders.h"

namespace sk::gfx {

SkyPass::~SkyPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool SkyPass::init(GraphicsApi api, std::string& error) {
    if (!program_.build(api, "sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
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

void SkyPass::draw(const FrameView& view, Sky* sky, TextureCache& textures) {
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
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace sk::gfx
