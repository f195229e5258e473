// Hooks for tests (seams.cpp). A test or benchmark sets these to watch the engine from inside, or
// to answer for it, without wrapping its symbols at link time. All are null in the program: each
// then costs one test.
#pragma once

#include <cstddef>

namespace qei {

struct Seams {
  void (*windowSizeAsked)(int w, int h);        // each qeWindowSize call, before it acts
  int (*windowSizeRead)(float* w, float* h);    // when set, answers qeGetWindowSize instead
  void (*allocated)(size_t size, void* block);  // each qe::operator new; null block: it failed
  void (*freeing)(void* block);                 // each qe::operator delete, before it acts
  void (*facesDrawing)(bool starting);          // as each qeDrawFaces call starts and ends
  void (*frameWait)(long long deadlineNs);      // each wait of the frame pacing, before it sleeps
};
extern Seams seams;

}  // namespace qei
