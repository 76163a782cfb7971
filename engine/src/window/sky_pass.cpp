#include "sky_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/visual/material.h"
#include "shaders.h"

namespace sk::gfx {

namespace {

// GL's cube faces in order (+X, -X, +Y, -Y, +Z, -Z): the direction a face
// texel looks along is col0 * sc + col1 * tc + col2, with sc and tc the
// face's own coordinates in -1..1 as the cube lookup works them out.
const Vec3 kFaceAxes[6][3] = {
    {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}},  {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
};

}  // namespace

SkyPass::~SkyPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (cube_) glDeleteTextures(1, &cube_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
}

bool SkyPass::init(GraphicsApi api, std::string& error) {
    api_ = api;
    if (!bakeProgram_.build(api, "sky bake", shaders::kSkyBakeVertex, shaders::kSkyBakeFragment, error)) return false;
    if (!drawProgram_.build(api, "sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!drawNoSunProgram_.build(api, "sky, sun out of view", shaders::kSkyVertex, shaders::kSkyFragment, error,
                                 "#define SK_NO_SUN 1\n"))
        return false;
    bakeFace_ = bakeProgram_.loc("uFace");
    bakeZenith_ = bakeProgram_.loc("uZenith");
    bakeHorizon_ = bakeProgram_.loc("uHorizon");
    bakeGround_ = bakeProgram_.loc("uGround");
    bakeSunColor_ = bakeProgram_.loc("uSunColor");
    bakeHasTex_ = bakeProgram_.loc("uHasTex");
    bakeTex_ = bakeProgram_.loc("uTex");
    bakeSize_ = bakeProgram_.loc("uSize");
    for (auto [p, l] : {std::pair{&drawProgram_, &withSun_}, std::pair{&drawNoSunProgram_, &noSun_}}) {
        l->invViewProj = p->loc("uInvViewProj");
        l->camPos = p->loc("uCamPos");
        l->rotation = p->loc("uRotation");
        l->toSun = p->loc("uToSun");
        l->sunColor = p->loc("uSunColor");
        l->cube = p->loc("uSky");
    }
    // Both programs draw one triangle over the target from gl_VertexID alone.
    glGenVertexArrays(1, &vao_);
    glGenTextures(1, &cube_);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_);
    for (int f = 0; f < 6; ++f)
        glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA8, kFaceSize, kFaceSize, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X, cube_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the sky's cube map cannot be drawn into (framebuffer status " + std::to_string(status) + ")";
        return false;
    }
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

bool SkyPass::prepare(const FrameView& view, Sky* sky, TextureCache& textures) {
    Look look;
    look.zenith = view.zenith;
    look.horizon = view.horizon;
    look.ground = view.ground;
    look.sunColor = view.hasSun ? glm::min(view.sunColor, Vec3(1.5f)) : Vec3(0);
    look.image = 0;
    if (sky && !sky->material().texture().empty()) {
        const GLuint tex = textures.get(sky->material().texture());
        if (tex != textures.white()) look.image = tex;
    }
    hasImage_ = look.image != 0;
    if (look == baked_) return false;
    bake(look);
    baked_ = look;
    return true;
}

void SkyPass::bake(const Look& look) {
    ++bakes_;
    bakeProgram_.use();
    setVec3(bakeZenith_, look.zenith);
    setVec3(bakeHorizon_, look.horizon);
    setVec3(bakeGround_, look.ground);
    setVec3(bakeSunColor_, look.sunColor);
    glUniform1i(bakeHasTex_, look.image ? 1 : 0);
    glUniform1i(bakeTex_, 0);
    glUniform1f(bakeSize_, static_cast<float>(kFaceSize));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, look.image);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, kFaceSize, kFaceSize);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(vao_);
    for (int f = 0; f < 6; ++f) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f),
                               cube_, 0);
        const glm::mat3 axes(kFaceAxes[f][0], kFaceAxes[f][1], kFaceAxes[f][2]);
        glUniformMatrix3fv(bakeFace_, 1, GL_FALSE, &axes[0][0]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void SkyPass::draw(const FrameView& view, Sky* sky) {
    const Vec3 d = -view.sunDirection;
    const Vec3 sunColor = hasImage_ ? Vec3(0) : baked_.sunColor;
    // The glow reaches 60 degrees from the sun; the view's corners are its
    // widest directions.
    const float tanHalf = std::tan(view.fieldOfView * 0.5f * kDeg2Rad);
    const float aspect = static_cast<float>(view.width) / static_cast<float>(std::max(view.height, 1));
    const float halfDiagonal = std::atan(tanHalf * std::sqrt(1 + aspect * aspect));
    const float fromSun = std::acos(std::clamp(glm::dot(glm::normalize(view.cameraForward), d), -1.0f, 1.0f));
    const bool glow = sunColor != Vec3(0) && fromSun - halfDiagonal < 60 * kDeg2Rad;
    const DrawLocations& loc = glow ? withSun_ : noSun_;
    (glow ? drawProgram_ : drawNoSunProgram_).use();
    const Mat4 inv = glm::inverse(view.viewProj);
    setMat4(loc.invViewProj, inv);
    setVec3(loc.camPos, view.cameraPosition);
    const float rotation = sky ? sky->material().getFloat(kSkyRotationProperty) * kDeg2Rad : 0.0f;
    glUniform1f(loc.rotation, rotation);
    // The sun stays where the light is while the sky turns beneath it: its
    // direction is turned with the sky's, so the glow is found in the turned frame.
    const float c = std::cos(rotation), s = std::sin(rotation);
    setVec3(loc.toSun, Vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z));
    setVec3(loc.sunColor, sunColor);
    glUniform1i(loc.cube, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_);
    if (api_ == GraphicsApi::Desktop) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);  // always so in GLES 3.0

    // Rows of the screen that look only at the ground show the ground colour,
    // which the frame was cleared to already: they are cut off (an image sky
    // has no plain ground and is drawn whole).
    int firstRow = 0, endRow = kRows;
    if (!hasImage_) {
        auto lookY = [&](float x, float y) {
            Vec4 far = inv * Vec4(x, y, 1, 1);
            Vec3 dir = Vec3(far) / far.w - view.cameraPosition;
            float len = glm::length(dir);
            return len > 0 ? dir.y / len : 0.0f;
        };
        firstRow = -1;
        endRow = 0;
        float below = std::max({lookY(-1, -1), lookY(0, -1), lookY(1, -1)});
        for (int r = 0; r < kRows; ++r) {
            const float y1 = -1 + 2 * static_cast<float>(r + 1) / kRows;
            const float above = std::max({lookY(-1, y1), lookY(0, y1), lookY(1, y1)});
            if (std::max(below, above) > kGroundBelow) {
                if (firstRow < 0) firstRow = r;
                endRow = r + 1;
            }
            below = above;
        }
    }
    if (firstRow >= 0 && endRow > firstRow) {
        const int y0 = firstRow * view.height / kRows, y1 = endRow * view.height / kRows;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, y0, view.width, y1 - y0);
        // At the far plane, behind everything drawn so far.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace sk::gfx
