// Lens flares: a glow where a light sits on screen, with a halo and faint
// ghosts towards the middle of the view. Each one fades in while it is
// switched on and in sight and out when it is switched off or something
// hides it (learnt from an occlusion query read a frame later, so the GPU is
// never waited for), at its fadeSpeed per second.
#pragma once

#include <array>
#include <cstdint>

#include "engine/visual/lens_flare.h"
#include "frame_view.h"
#include "gl_program.h"
#include "scene_pass.h"
#include "textures.h"
#include "ui_batch.h"

namespace sk::gfx {

class FlarePass {
public:
    static constexpr size_t kMaxFlares = 64;

    ~FlarePass();
    bool init(GraphicsApi api, std::string& error);
    // Probes whether each flare is hidden, advances the fades and draws the
    // glows. Runs after the scene, with its depth buffer in place.
    int draw(const FrameView& view, const SceneLists& lists, float dt, UiBatch& batch, TextureCache& textures);
    int shownCount() const { return shown_; }

private:
    struct State {
        uint32_t index = 0, generation = 0;
        bool used = false;
        bool seen = false;
        bool queried = false;
        bool inSight = true;
        float fade = 0;
        GLuint query = 0;
    };
    State* stateFor(const LensFlare& f);

    GlProgram probe_;
    GLint probeAt_ = -1;
    GLuint vao_ = 0;
    std::array<State, kMaxFlares> states_{};
    int shown_ = 0;
};

}  // namespace sk::gfx
