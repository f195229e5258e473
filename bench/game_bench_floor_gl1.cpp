// The floor on GL1: the scene's lines from one client-side array, drawn by one
// glDrawArrays(GL_LINES) in the play camera's matrices.
#include <GL/gl.h>
#include <SDL.h>

#include <vector>

#include "game_bench.h"
#include "window.h"
#include "world/cam.h"
#include "world/game_data.h"

namespace bench {
namespace {

std::vector<FloorLine> lines;

}  // namespace

size_t buildFloor() {
  float viewProj[16];
  lines = floorLines(viewProj);
  return lines.size();
}

void floorFrame() {
  glViewport(0, 0, 1024, 768);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gameData.cam->apply();
  glColor3f(0.8f, 0.8f, 0.8f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, lines.data());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * lines.size()));
  glDisableClientState(GL_VERTEX_ARRAY);
  SDL_GL_SwapWindow(qei::window());
}

}  // namespace bench
