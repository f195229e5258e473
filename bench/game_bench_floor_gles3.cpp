// The floor on GLES3: the scene's lines in one vertex buffer, filled once, drawn by one
// glDrawArrays(GL_LINES) through the least shader ES 3.0 has (floor_gles3.h), in the engine's
// own ES 3.0 context, between the drawing room's clear and present.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "floor_gles3.h"
#include "game_bench.h"
#include "gfx/gfx.h"
#include "window.h"

namespace bench {
namespace {

static_assert(sizeof(FloorLine) == 6 * sizeof(float), "a line is its two points' floats");
FloorGles3 floor;
int started = 0;  // 1 once the shaders are in, -1 when the context refused them

}  // namespace

size_t buildFloor() {
  if (started == 0) {
    const char* error = "";
    started = floor.start(&error) ? 1 : -1;
    if (started < 0) std::fprintf(stderr, "game_bench: %s\n", error);
  }
  if (started < 0) return 0;
  float viewProj[16];
  std::vector<FloorLine> lines = floorLines(viewProj);
  floor.upload(reinterpret_cast<const float*>(lines.data()), lines.size(), viewProj);
  return lines.size();
}

void floorFrame() {
  gfx::beginFrame(0, 0, 1024, 768);
  floor.draw();
  gfx::flush();
  SDL_GL_SwapWindow(qei::window());
}

}  // namespace bench
