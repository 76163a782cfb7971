/*
 * Turns the list of blobs into world-space triangles each frame and sends them to the GPU in one
 * draw. draw() drops what the camera cannot see, fills vertices_ on the CPU, uploads it whole,
 * then sets the GL state it needs and afterwards leaves depth writes and culling on and blending
 * off. init() has to succeed first, since it creates the program, buffer and vertex layout that
 * draw() binds.
 */
#include "blob_pass.h"

#include <cmath>
#include <cstddef>

#include "engine/scene_object.h"
#include "shaders.h"

namespace sk::gfx {

namespace {
// The quad is this much larger than the footprint, so the soft edge falls
// just outside it.
constexpr float kMargin = 1.1f;
constexpr size_t kInitialBlobs = 256;
}  // namespace

BlobPass::~BlobPass() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool BlobPass::init(GraphicsApi api, std::string& error) {
    if (!program_.build(api, "blob shadow", shaders::kBlobVertex, shaders::kBlobFragment, error)) return false;
    viewProj_ = program_.loc("uViewProj");
    glGenVertexArrays(1, &vao_);
    // Bound before the attribute calls because the vertex array records them, so draw() need not
    // set them again.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    gpuCapacity_ = kInitialBlobs * 6;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpuCapacity_ * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, local)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, strength)));
    glBindVertexArray(0);
    vertices_.reserve(gpuCapacity_);
    return true;
}

int BlobPass::draw(const FrameView& view, const std::vector<BlobShadow*>& blobs) {
    if (!view.hasCamera || blobs.empty()) return 0;
    vertices_.clear();
    for (const BlobShadow* b : blobs) {
        const Transform& t = b->transform();
        const Mat4 m = t.localToWorld();
        const Vec3 centre = Vec3(m * Vec4(b->offset, 1));
        // The heading only: the patch stays flat on the ground when the body rolls or pitches.
        Vec3 forward = Vec3(m[2]);
        forward.y = 0;
        // A body facing straight up or down has no heading left, so +Z stands in and the division
        // by zero is avoided.
        const float len = glm::length(forward);
        forward = len > 1e-5f ? forward / len : Vec3(0, 0, 1);
        // A quarter turn of the heading in the ground plane: forward (0, 0, 1) gives right (1, 0,
        // 0).
        const Vec3 right(forward.z, 0, -forward.x);
        const float halfX = 0.5f * kMargin * std::fabs(b->size.x);
        const float halfZ = 0.5f * kMargin * std::fabs(b->size.y);
        if (halfX <= 0 || halfZ <= 0 || b->strength <= 0) continue;
        // The radius is half the quad's diagonal, so the sphere holds the quad at any heading.
        if (!view.sphereVisible(centre, std::sqrt(halfX * halfX + halfZ * halfZ))) continue;
        const Vec3 ax = right * halfX, az = forward * halfZ;
        const float s = std::min(b->strength, 1.0f);
        const Vertex corners[4] = {{centre - ax - az, Vec2(-1, -1), s},
                                   {centre + ax - az, Vec2(1, -1), s},
                                   {centre + ax + az, Vec2(1, 1), s},
                                   {centre - ax + az, Vec2(-1, 1), s}};
        for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(corners[i]);
    }
    if (vertices_.empty()) return 0;
    program_.use();
    setMat4(viewProj_, view.viewProj);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Counted in vertices, and it only grows. Taking the vector's capacity rather than its size
    // leaves headroom, so a slowly rising count does not enlarge the buffer every frame.
    if (vertices_.size() > gpuCapacity_) gpuCapacity_ = vertices_.capacity();
    // A null upload gives the buffer fresh storage, so the write below need not wait for the GPU
    // to finish with last frame's vertices.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpuCapacity_ * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The zero and one factors keep the target's own alpha while the colour blends.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -8.0f);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
    return 1;
}

}  // namespace sk::gfx
