// Shader programs: one GLSL source per stage, compiled for desktop GL 3.3 core
// or GLES 3.0 by the header put in front of it.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/window/window.h"
#include "gl.h"

namespace sk::gfx {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // `name` appears in the error, with the driver's log.
    // `defines` ("#define X 1\n" lines) picks a variant of the same source.
    bool build(GraphicsApi api, const char* name, const char* vertex, const char* fragment, std::string& error,
               const char* defines = "");
    void use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }
    GLint loc(const char* uniform) const { return glGetUniformLocation(id_, uniform); }

private:
    GLuint id_ = 0;
};

inline void setMat4(GLint l, const Mat4& m) { glUniformMatrix4fv(l, 1, GL_FALSE, &m[0][0]); }
inline void setVec3(GLint l, const Vec3& v) { glUniform3f(l, v.x, v.y, v.z); }
inline void setVec4(GLint l, const Vec4& v) { glUniform4f(l, v.x, v.y, v.z, v.w); }

}  // namespace sk::gfx
