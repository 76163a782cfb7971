/*
 * Draws live particle bursts as camera-facing quads, batched into one vertex buffer per frame.
 * init must succeed first: it compiles the program and fills an index buffer that never changes.
 * draw then works in two stages, first writing visible particles into vertices_ and noting one
 * range per burst in ranges_, then uploading them all and issuing one draw call per range. Bursts,
 * and particles within them, keep the order they are listed in; nothing is sorted by depth.
 */
#include "particle_pass.h"

#include <algorithm>

#include "engine/visual/particle_burst.h"

namespace sk::gfx {

namespace {

// Corners arrive in world space, already turned to the camera by draw, so no model matrix is
// needed.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Without an image a particle is a soft round dot, brightest in the middle.
const char* const kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uTextured;
layout(location = 0) out vec4 fragColor;
void main() {
    if (uTextured == 1) {
        fragColor = texture(uTex, vUv) * vColor;
    } else {
        vec2 d = vUv * 2.0 - 1.0;
        float fall = clamp(1.0 - dot(d, d), 0.0, 1.0);
        fragColor = vec4(vColor.rgb, vColor.a * fall * fall);
    }
    if (fragColor.a <= 0.002) discard;
}
)";

}  // namespace

ParticlePass::~ParticlePass() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// A failed build returns before any buffer is created, leaving the reason to the error string
// passed along.
bool ParticlePass::init(GraphicsApi api, std::string& error) {
    if (!program_.build(api, "particles", kParticleVertex, kParticleFragment, error)) return false;
    viewProjAt_ = program_.loc("uViewProj");
    texturedAt_ = program_.loc("uTextured");
    program_.use();
    // glUniform1i acts on the program in use, hence the use() before it. Unit 0 matches the
    // glActiveTexture call in draw.
    glUniform1i(program_.loc("uTex"), 0);

    // Sized once for the fullest frame; draw overwrites it in place and never grows it.
    vertices_.resize(kMaxQuads * 4);
    std::vector<uint16_t> indices(kMaxQuads * 6);
    for (size_t q = 0; q < kMaxQuads; ++q) {
        // Sixteen-bit indices reach vertex 65535, so kMaxQuads must not exceed 16384. Quad 1
        // starts at vertex 4 and gets the indices 4, 5, 6, 4, 6, 7.
        const auto v = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                  v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    return true;
}

// Returns the number of draw calls and leaves the number of quads in quads_. Both are 0 without a
// camera.
int ParticlePass::draw(const Engine& engine, const FrameView& view, TextureCache& textures) {
    quads_ = 0;
    if (!view.hasCamera) return 0;
    // The camera's right and up in the world: the rows of the view's rotation.
    const Vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
    // Matrices are indexed column first, so holding the second index fixed reads along a row.
    const Vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
    size_t rangeCount = 0;
    size_t quads = 0;
    for (ParticleBurst* burst : liveParticleBursts()) {
        if (rangeCount == kMaxBursts || quads == kMaxQuads) break;
        if (&burst->engine() != &engine || !burst->isActiveAndEnabled() || burst->aliveCount() == 0) continue;
        const int layer = burst->object().layer();
        // The range check keeps the shift within 32 bits; a burst whose layer lies outside 0 to 31
        // is not masked out.
        if (layer >= 0 && layer < 32 && !(view.cullingMask >> layer & 1u)) continue;
        Range& r = ranges_[rangeCount];
        r.first = static_cast<uint32_t>(quads);
        r.textured = !burst->texture.empty();
        // Untextured bursts bind the white texture, so the sampler has an image even though the
        // shader does not read it then.
        r.texture = r.textured ? textures.get(burst->texture) : textures.white();
        r.additive = burst->additive;
        for (const ParticleBurst::Particle& p : burst->particles()) {
            if (quads == kMaxQuads) break;
            const float half = burst->sizeOf(p) * 0.5f;
            // A corner lies half * 1.414 from the centre, so 1.5 encloses the whole quad: at size
            // 1 the corner is 0.707 away and the test radius 0.75.
            if (half <= 0 || !view.sphereVisible(p.position, half * 1.5f)) continue;
            const Color c = burst->colorOf(p);
            const Vec4 colour(c.r, c.g, c.b, c.a);
            const Vec3 dx = right * half, dy = up * half;
            Vertex* v = &vertices_[quads * 4];
            v[0] = {p.position - dx - dy, Vec2(0, 0), colour};
            v[1] = {p.position + dx - dy, Vec2(1, 0), colour};
            v[2] = {p.position + dx + dy, Vec2(1, 1), colour};
            v[3] = {p.position - dx + dy, Vec2(0, 1), colour};
            ++quads;
        }
        r.count = static_cast<uint32_t>(quads) - r.first;
        // A burst with nothing visible does not claim its slot, and the next one overwrites it.
        if (r.count) ++rangeCount;
    }
    quads_ = static_cast<int>(quads);
    // Leaves before any GL state is touched.
    if (rangeCount == 0) return 0;

    program_.use();
    setMat4(viewProjAt_, view.viewProj);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Orphan last frame's storage so the driver need not wait for its draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    // Only the quads written this frame are copied.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(quads * 4 * sizeof(Vertex)), vertices_.data());
    glEnable(GL_DEPTH_TEST);
    // Depth is tested but not written: nearer geometry already in the depth buffer hides
    // particles, while particles do not cut holes in one another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (size_t i = 0; i < rangeCount; ++i) {
        const Range& r = ranges_[i];
        // Additive blending adds the colour scaled by alpha and leaves the target's alpha alone. A
        // source of 0.8 at alpha 0.5 over 0.3 gives 0.7 here, and 0.55 with the ordinary blend
        // below.
        if (r.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // With 0 the shader draws its round dot, whose alpha factor halfway from centre to edge is
        // 0.75 squared, about 0.56.
        glUniform1i(texturedAt_, r.textured ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, r.texture);
        // The last argument is an offset in bytes into the index buffer: a range starting at quad
        // 10 begins at 10 * 6 * 2 = 120. The stored indices already point at that quad's vertices.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(r.first) * 6 * sizeof(uint16_t)));
        ++calls;
    }
    // Leave the state as the scene's passes do.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Later passes would otherwise blend, skip depth writes or draw back faces.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
    return calls;
}

}  // namespace sk::gfx
