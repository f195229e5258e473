// The GL header of this build's backend, for the room's own files: the one place that knows
// which GL it is.
#pragma once

#if defined(QE_GRAPHICS_GLES3)
#include <GLES3/gl3.h>
#elif defined(QE_GRAPHICS_GL1)
#include <GL/gl.h>
#else
#error "the build chooses the drawing room's backend (QE_GRAPHICS_GL1 or QE_GRAPHICS_GLES3)"
#endif

// GL 1.2's, absent from headers that stop at 1.1 (the Windows one).
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
