/*
 * Compiles a vertex and a fragment shader from shared GLSL and links them into one program, which
 * the object owns. build() puts the API's header and the variant's defines in front of each
 * source; a failure at either step returns false with the driver's log in the error. All of it
 * needs a current GL context.
 */
#include "gl_program.h"

#include <vector>

namespace sk::gfx {

namespace {

const char* header(GraphicsApi api) {
    // ES needs precisions spelled out; the shadow sampler has no default.
    return api == GraphicsApi::Gles ? "#version 300 es\n"
                                      "precision highp float;\n"
                                      "precision highp int;\n"
                                      "precision highp sampler2D;\n"
                                      "precision highp sampler2DShadow;\n"
                                    : "#version 330 core\n";
}

// The three strings are read as one source, header first because #version must precede everything
// else. Returns 0 on failure, after deleting the shader.
GLuint compile(GraphicsApi api, GLenum stage, const char* src, const char* defines, const char* name,
               std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* parts[3] = {header(api), defines, src};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so the log reads as an empty string when the driver has none.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string("shader '") + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                ", " + (api == GraphicsApi::Gles ? "GLES 3.0" : "GL 3.3") + ") does not compile: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(GraphicsApi api, const char* name, const char* vertex, const char* fragment, std::string& error,
                      const char* defines) {
    GLuint vs = compile(api, GL_VERTEX_SHADER, vertex, defines, name, error);
    if (!vs) return false;
    GLuint fs = compile(api, GL_FRAGMENT_SHADER, fragment, defines, name, error);
    if (!fs) {
        // The vertex shader already compiled and would otherwise be left behind.
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are just marked for deletion here and go with the program, so this covers
    // both link results.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        error = std::string("shader '") + name + "' does not link: " + log.data();
        glDeleteProgram(id_);
        // Keeps the destructor from deleting the same name again.
        id_ = 0;
        return false;
    }
    return true;
}

}  // namespace sk::gfx
