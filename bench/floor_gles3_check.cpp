// The GLES3 floor in a window of its own, on nothing but SDL and OpenGL ES 3.0: checks that it
// draws its lines where they are and leaves the context's bindings as it found them, then
// times frames of a field of lines (clear, the one draw call, present):
//   floor_gles3_check [LINES [FRAMES]]   (defaults 20000 and 300)
#include <SDL.h>
#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "floor_gles3.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void clear() {
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The red of the pixel at (x, y) of the back buffer.
int redAt(int x, int y) {
  unsigned char rgba[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return rgba[0];
}

// One line across the window through the middle of pixel row `row`, and one down through the
// middle of column `col`: both lit, a pixel off them dark, the bindings of before kept.
bool drawsWhereItShould(bench::FloorGles3& floor) {
  int row = 200, col = 700;
  float y = 2.0f * (row + 0.5f) / kHeight - 1.0f, x = 2.0f * (col + 0.5f) / kWidth - 1.0f;
  const float points[] = {-1, y, 0, 1, y, 0, x, -1, 0, x, 1, 0};
  floor.upload(points, 2, kIdentity);
  GLuint otherArray = 0, otherBuffer = 0;
  glGenVertexArrays(1, &otherArray);
  glGenBuffers(1, &otherBuffer);
  glBindVertexArray(otherArray);
  glBindBuffer(GL_ARRAY_BUFFER, otherBuffer);
  clear();
  floor.draw();
  GLint array = 0, buffer = 0, program = -1;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &array);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  bool ok = true;
  auto expect = [&](bool met, const char* what) {
    if (!met) std::fprintf(stderr, "floor_gles3_check: %s\n", what);
    ok = ok && met;
  };
  expect(redAt(100, row) > 150 && redAt(900, row) > 150, "the line across is not drawn");
  expect(redAt(col, 50) > 150 && redAt(col, 700) > 150, "the line down is not drawn");
  expect(redAt(300, 500) == 0, "a pixel off the lines is lit");
  expect(array == static_cast<GLint>(otherArray) && buffer == static_cast<GLint>(otherBuffer) &&
             program == 0,
         "the bindings of before are not put back");
  expect(glGetError() == GL_NO_ERROR, "GL reported an error");
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &otherArray);
  glDeleteBuffers(1, &otherBuffer);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
  int frames = argc > 2 ? std::atoi(argv[2]) : 300;
  if (lines <= 0 || frames <= 0 || SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor_gles3_check: %s\n", lines > 0 && frames > 0 ? SDL_GetError() :
                 "usage: floor_gles3_check [LINES [FRAMES]]");
    return 2;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("floor_gles3_check", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                                        SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "floor_gles3_check: no OpenGL ES 3.0 context: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_GL_SetSwapInterval(0);  // timed as fast as it goes, as the benchmark's frames are
  bench::FloorGles3 floor;
  const char* error = "";
  int status = 0;
  if (!floor.start(&error)) {
    std::fprintf(stderr, "floor_gles3_check: %s\n", error);
    status = 1;
  } else if (!drawsWhereItShould(floor)) {
    status = 1;
  } else {
    // Short lines over the window, as a crowded field's edges are.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> across(-1.0f, 1.0f), step(-0.02f, 0.02f);
    std::vector<float> points;
    for (int i = 0; i < lines; ++i) {
      float x = across(random), y = across(random);
      points.insert(points.end(), {x, y, 0.0f, x + step(random), y + step(random), 0.0f});
    }
    floor.upload(points.data(), static_cast<size_t>(lines), kIdentity);
    std::vector<double> ms;
    for (int n = 0; n < frames + 30; ++n) {  // the first 30 warm the driver up, untimed
      auto t0 = std::chrono::steady_clock::now();
      clear();
      floor.draw();
      SDL_GL_SwapWindow(window);
      double d = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
      if (n >= 30) ms.push_back(d);
    }
    double sum = 0;
    for (double d : ms) sum += d;
    std::printf("GLES3 floor of %d lines over %d frames: mean %.3f ms (%s)\n", lines, frames,
                sum / static_cast<double>(ms.size()),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  }
  floor.stop();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
