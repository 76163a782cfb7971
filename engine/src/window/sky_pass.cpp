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
constexpr int kColumns = 32;
constexpr float kRowDegrees = 10.0f;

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
    for (GLuint t : {base_, lit_})
        if (t) glDeleteTextures(1, &t);
    for (GLuint f : {baseFbo_, litFbo_})
        if (f) glDeleteFramebuffers(1, &f);
}

namespace {
// An image of the bake's size and layout, and a target to draw into it.
bool makeTarget(GLuint& texture, GLuint& fbo, int width, int height, std::string& error) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // One level, the same filter near and far: no level to work out per pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the sky's image cannot be drawn into (framebuffer status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}
}  // namespace

bool SkyPass::init(GraphicsApi api, std::string& error) {
    if (!bakeProgram_.build(api, "sky bake", shaders::kSkyBakeVertex, shaders::kSkyBakeFragment, error)) return false;
    if (!glowProgram_.build(api, "sky glow", shaders::kSkyBakeVertex, shaders::kSkyGlowFragment, error)) return false;
    if (!drawProgram_.build(api, "sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    bakeZenith_ = bakeProgram_.loc("uZenith");
    bakeHorizon_ = bakeProgram_.loc("uHorizon");
    bakeGround_ = bakeProgram_.loc("uGround");
    bakeSunColor_ = bakeProgram_.loc("uSunColor");
    bakeHasTex_ = bakeProgram_.loc("uHasTex");
    bakeTex_ = bakeProgram_.loc("uTex");
    bakeSize_ = bakeProgram_.loc("uSize");
    glowSize_ = glowProgram_.loc("uSize");
    glowTurn_ = glowProgram_.loc("uTurn");
    glowToSun_ = glowProgram_.loc("uToSun");
    glowColor_ = glowProgram_.loc("uSunColor");
    glowBase_ = glowProgram_.loc("uBase");
    drawViewProj_ = drawProgram_.loc("uViewProj");
    drawTurn_ = drawProgram_.loc("uTurn");
    drawImage_ = drawProgram_.loc("uSky");
    // The bake and the glow draw one triangle over their target from gl_VertexID alone.
    glGenVertexArrays(1, &vao_);
    buildDome();
    return makeTarget(base_, baseFbo_, kBakeWidth, kBakeHeight, error) &&
           makeTarget(lit_, litFbo_, kBakeWidth, kBakeHeight, error);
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
    const bool baking = !(look == baked_);
    if (baking) {
        bake(look);
        baked_ = look;
    }
    // Turning the sky by a degree slides its image a 360th of the way round.
    const float turn = (sky ? sky->material().getFloat(kSkyRotationProperty) : 0.0f) / 360.0f;
    turn_ = std::isfinite(turn) ? turn - std::floor(turn) : 0.0f;
    // An image sky has no glow of its own.
    glowing_ = !hasImage_ && look.sunColor != Vec3(0);
    if (glowing_) {
        const Glow glow{turn_, -view.sunDirection, look.sunColor, bakes_};
        if (!(glow == glow_)) {
            layGlow(glow);
            glow_ = glow;
        }
    }
    return baking;
}

void SkyPass::drawOver(GLuint fbo) const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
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
    drawOver(baseFbo_);
}

void SkyPass::layGlow(const Glow& glow) {
    glowProgram_.use();
    glUniform2f(glowSize_, static_cast<float>(kBakeWidth), static_cast<float>(kBakeHeight));
    glUniform1f(glowTurn_, glow.turn);
    setVec3(glowToSun_, glow.toSun);
    setVec3(glowColor_, glow.color);
    glUniform1i(glowBase_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, base_);
    drawOver(litFbo_);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SkyPass::draw(const FrameView& view) {
    drawProgram_.use();
    setMat4(drawViewProj_, view.viewProj);
    // The glowing copy is in the world's frame already.
    glUniform1f(drawTurn_, glowing_ ? 0.0f : turn_);
    glUniform1i(drawImage_, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glowing_ ? lit_ : base_);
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
