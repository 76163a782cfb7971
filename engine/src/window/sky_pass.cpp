#include "sky_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/visual/material.h"
#include "shaders.h"

namespace sk::gfx {

namespace {

// The dome: this many columns round, rows no taller than this.
constexpr int kColumns = 48;
constexpr float kRowDegrees = 7.5f;

struct DomeVertex {
    Vec3 direction;
    Vec2 uv;
};

// Rows of the dome from `lowest` (degrees of elevation) up to the zenith; the
// top row meets at the pole in triangles. Directions and places in the baked
// image agree with the bake's layout: u = azimuth / 360 + 0.5 with the
// azimuth atan(x, z), v = elevation / 180 + 0.5.
void addDome(std::vector<DomeVertex>& vertices, std::vector<uint16_t>& indices, float lowest) {
    const int rows = std::max(1, static_cast<int>(std::ceil((90.0f - lowest) / kRowDegrees)));
    const auto base = static_cast<uint16_t>(vertices.size());
    auto at = [](float azimuth01, float elevationDeg) {
        const float az = (azimuth01 - 0.5f) * 2 * kPi, el = elevationDeg * kDeg2Rad;
        return DomeVertex{Vec3(std::sin(az) * std::cos(el), std::sin(el), std::cos(az) * std::cos(el)),
                          Vec2(azimuth01, elevationDeg / 180.0f + 0.5f)};
    };
    const bool bottomPole = lowest <= -89.99f;
    for (int r = 0; r <= rows; ++r) {
        const float el = r == rows ? 90.0f : lowest + (90.0f - lowest) * static_cast<float>(r) / static_cast<float>(rows);
        // A ring on a pole is one point, drawn under each column's middle.
        const bool pole = r == rows || (r == 0 && bottomPole);
        for (int c = 0; c <= kColumns; ++c)
            vertices.push_back(at((static_cast<float>(c) + (pole ? 0.5f : 0.0f)) / kColumns, el));
    }
    const int stride = kColumns + 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const auto i = static_cast<uint16_t>(base + r * stride + c);
            const auto a = i, b = static_cast<uint16_t>(i + 1), d = static_cast<uint16_t>(i + stride),
                       e = static_cast<uint16_t>(i + stride + 1);
            // A pole's row has one triangle a column, reaching the point.
            if (r + 1 == rows)
                indices.insert(indices.end(), {a, b, d});
            else if (r == 0 && bottomPole)
                indices.insert(indices.end(), {a, e, d});
            else
                indices.insert(indices.end(), {a, b, e, a, e, d});
        }
}

}  // namespace

SkyPass::~SkyPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (domeVao_) glDeleteVertexArrays(1, &domeVao_);
    if (domeVbo_) glDeleteBuffers(1, &domeVbo_);
    if (domeIbo_) glDeleteBuffers(1, &domeIbo_);
    if (image_) glDeleteTextures(1, &image_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
}

bool SkyPass::init(GraphicsApi api, std::string& error) {
    if (!bakeProgram_.build(api, "sky bake", shaders::kSkyBakeVertex, shaders::kSkyBakeFragment, error)) return false;
    if (!drawProgram_.build(api, "sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!drawNoSunProgram_.build(api, "sky, sun out of view", shaders::kSkyVertex, shaders::kSkyFragment, error,
                                 "#define SK_NO_SUN 1\n"))
        return false;
    bakeZenith_ = bakeProgram_.loc("uZenith");
    bakeHorizon_ = bakeProgram_.loc("uHorizon");
    bakeGround_ = bakeProgram_.loc("uGround");
    bakeSunColor_ = bakeProgram_.loc("uSunColor");
    bakeHasTex_ = bakeProgram_.loc("uHasTex");
    bakeTex_ = bakeProgram_.loc("uTex");
    bakeSize_ = bakeProgram_.loc("uSize");
    for (auto [p, l] : {std::pair{&drawProgram_, &withSun_}, std::pair{&drawNoSunProgram_, &noSun_}}) {
        l->viewProj = p->loc("uViewProj");
        l->turn = p->loc("uTurn");
        l->toSun = p->loc("uToSun");
        l->sunColor = p->loc("uSunColor");
        l->image = p->loc("uSky");
    }
    // The bake draws one triangle over its target from gl_VertexID alone.
    glGenVertexArrays(1, &vao_);
    buildDome();
    glGenTextures(1, &image_);
    glBindTexture(GL_TEXTURE_2D, image_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kBakeWidth, kBakeHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // One level, the same filter near and far: no level to work out per pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the sky's image cannot be drawn into (framebuffer status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

void SkyPass::buildDome() {
    std::vector<DomeVertex> vertices;
    std::vector<uint16_t> indices;
    addDome(vertices, indices, std::asin(kGroundBelow) / kDeg2Rad);
    openCount_ = static_cast<GLsizei>(indices.size());
    wholeFirst_ = static_cast<GLintptr>(indices.size() * sizeof(uint16_t));
    addDome(vertices, indices, -90.0f);
    wholeCount_ = static_cast<GLsizei>(indices.size()) - openCount_;
    glGenVertexArrays(1, &domeVao_);
    glBindVertexArray(domeVao_);
    glGenBuffers(1, &domeVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, domeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(DomeVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &domeIbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, domeIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DomeVertex),
                          reinterpret_cast<const void*>(offsetof(DomeVertex, direction)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DomeVertex), reinterpret_cast<const void*>(offsetof(DomeVertex, uv)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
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
    glUniform2f(bakeSize_, static_cast<float>(kBakeWidth), static_cast<float>(kBakeHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, look.image);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, kBakeWidth, kBakeHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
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
    setMat4(loc.viewProj, view.viewProj);
    // Turning the sky by a degree slides its image a 360th of the way round.
    const float degrees = sky ? sky->material().getFloat(kSkyRotationProperty) : 0.0f;
    const float turn = degrees / 360.0f;
    glUniform1f(loc.turn, std::isfinite(turn) ? turn - std::floor(turn) : 0.0f);
    if (glow) {
        setVec3(loc.toSun, d);
        setVec3(loc.sunColor, sunColor);
    }
    glUniform1i(loc.image, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, image_);
    // At the far plane, behind everything drawn so far.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(domeVao_);
    // An image sky has no plain ground: its dome is the whole sphere.
    if (hasImage_)
        glDrawElements(GL_TRIANGLES, wholeCount_, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(wholeFirst_));
    else
        glDrawElements(GL_TRIANGLES, openCount_, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace sk::gfx
