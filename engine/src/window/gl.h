// The OpenGL entry points the renderer uses. GLVND's libGL dispatches to the
// current context, desktop or ES alike, so one set of prototypes serves both;
// every call below exists in OpenGL 3.3 core and in OpenGL ES 3.0.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
