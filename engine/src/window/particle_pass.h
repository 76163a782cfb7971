// Particle bursts: every living particle as a quad facing the camera, drawn
// after the scene's blended surfaces with the depth test on and depth writes
// off, so meshes in front hide them and they never hide each other. All
// quads of a frame go up in one buffer (made at start-up for kMaxQuads) and
// each burst is one draw call over its range.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frame_view.h"
#include "gl_program.h"
#include "textures.h"

namespace sk::gfx {

class ParticlePass {
public:
    static constexpr size_t kMaxQuads = 8192;  // per frame, all bursts together
    static constexpr size_t kMaxBursts = 128;  // drawn per frame

    ~ParticlePass();
    bool init(GraphicsApi api, std::string& error);
    // Returns the draw calls made.
    int draw(const Engine& engine, const FrameView& view, TextureCache& textures);
    int quadCount() const { return quads_; }

private:
    struct Vertex {
        Vec3 position;
        Vec2 uv;
        Vec4 color;
    };
    struct Range {
        uint32_t first = 0;  // quads
        uint32_t count = 0;
        GLuint texture = 0;
        bool textured = false;
        bool additive = true;
    };

    GlProgram program_;
    GLint viewProjAt_ = -1, texturedAt_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::vector<Vertex> vertices_;
    std::array<Range, kMaxBursts> ranges_{};
    int quads_ = 0;
};

}  // namespace sk::gfx
