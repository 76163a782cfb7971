#include "sky_pass.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/visual/material.h"
#include "shaders.h"

namespace sk::gfx {

SkyPass::~SkyPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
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
    std::vector<Vec2> points;
    points.reserve(static_cast<size_t>((kColumns + 1) * (kRows + 1)));
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kColumns; ++x)
            points.emplace_back(-1 + 2 * static_cast<float>(x) / kColumns, -1 + 2 * static_cast<float>(y) / kRows);
    std::vector<uint32_t> idx;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const auto a = static_cast<uint32_t>(y * (kColumns + 1) + x), b = a + 1, c = a + kColumns + 1, d = c + 1;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    indexCount_ = static_cast<GLsizei>(idx.size());
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(Vec2)), points.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
    glBindVertexArray(0);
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
    // At the far plane, behind everything drawn so far.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    // Rows of the grid that look only at the ground show the ground colour,
    // which the frame was cleared to already: they are skipped (an image sky
    // has no plain ground and is drawn whole).
    const Mat4 inv = glm::inverse(view.viewProj);
    auto lookY = [&](float x, float y) {
        Vec4 far = inv * Vec4(x, y, 1, 1);
        Vec3 d = Vec3(far) / far.w - view.cameraPosition;
        float len = glm::length(d);
        return len > 0 ? d.y / len : 0.0f;
    };
    const GLsizei perRow = kColumns * 6;
    int first = -1;
    auto flush = [&](int end) {
        if (first < 0) return;
        glDrawElements(GL_TRIANGLES, perRow * (end - first), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * perRow * sizeof(uint32_t)));
        first = -1;
    };
    float below = lookY(-1, -1), belowR = lookY(1, -1);
    for (int r = 0; r < kRows; ++r) {
        const float y1 = -1 + 2 * static_cast<float>(r + 1) / kRows;
        const float above = lookY(-1, y1), aboveR = lookY(1, y1);
        const bool open = tex != textures.white() || std::max({below, belowR, above, aboveR, lookY(0, y1)}) > kGroundBelow;
        if (open && first < 0) first = r;
        if (!open) flush(r);
        below = above;
        belowR = aboveR;
    }
    flush(kRows);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

}  // namespace sk::gfx
