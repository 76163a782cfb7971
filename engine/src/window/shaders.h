// The renderer's GLSL, written once for GL 3.3 core and GLES 3.0 (the
// version line and precisions are put in front by GlProgram).
#pragma once

namespace sk::gfx::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyBakeVertex;
extern const char* const kSkyBakeFragment;
extern const char* const kSkyGlowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kProbeVertex;
extern const char* const kProbeFragment;

}  // namespace sk::gfx::shaders
