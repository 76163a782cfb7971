// Blob shadows: every BlobShadow the camera sees, as one batch of soft dark
// quads laid on the ground after the opaque meshes (depth-tested, writing no
// depth, pulled a little towards the camera so the ground does not hide them).
#pragma once

#include <vector>

#include "engine/visual/blob_shadow.h"
#include "frame_view.h"
#include "gl_program.h"

namespace sk::gfx {

class BlobPass {
public:
    BlobPass() = default;
    ~BlobPass();
    BlobPass(const BlobPass&) = delete;
    BlobPass& operator=(const BlobPass&) = delete;

    bool init(GraphicsApi api, std::string& error);
    // Draws the blobs; returns the draw calls made (0 or 1).
    int draw(const FrameView& view, const std::vector<BlobShadow*>& blobs);

private:
    struct Vertex {
        Vec3 position;
        Vec2 local;  // -1..1 across the quad
        float strength;
    };
    GlProgram program_;
    GLint viewProj_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    size_t gpuCapacity_ = 0;
    std::vector<Vertex> vertices_;
};

}  // namespace sk::gfx
