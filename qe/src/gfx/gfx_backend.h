// The backend's own calls, which only the recorder (gfx_record.cpp) makes: the same as the
// room's, in gfx::gl, and what the recorder asks of the backend alone.
#pragma once

#include <vector>

#include "gfx/gfx.h"

namespace gfx {
namespace gl {

#include "gfx/gfx_calls.inc"

// The state a frame starts from, as numbers to compare with the last frame's. False when a
// frame from it is always drawn: a stack pushed across frames, a display list being made.
bool startState(std::vector<float>& out);

}  // namespace gl
}  // namespace gfx
