// What the engine's services tell each other. Not part of the public contract.
#pragma once

#include <cstddef>
#include <cstdio>

struct SDL_Window;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace qei {

// ---- window.cpp / loop.cpp ----
SDL_Window* window();          // null before the window exists
bool glutReady();              // freeglut initialised (an X display was there); starts it

// ---- console.cpp ----
void consoleDraw();            // the recent lines over the frame, called by the loop last
void consoleShutdown();
void errorRaise(const char* what);  // queue an engine error (also printed); seen by the exit check
int errorCount();
void errorsClear();

// ---- input.cpp ----
// A key or controller event from SDL; repeat events are ignored by the caller.
void inputButtonEvent(int button, bool down);
int inputButtonForScancode(int scancode);  // engine button, or -1

// ---- controller.cpp ----
void controllersStartup();     // opens the controllers already plugged in; never fatal
void controllersShutdown();    // closes them and lets go of what they held
// Plug, unplug, button and stick events; false for an event that is not a controller's.
bool controllerEvent(const SDL_Event& e);

// ---- window.cpp ----
// F11 and Alt+Enter switch fullscreen; true when the key was taken for that (its release
// too), so it reaches nothing else.
bool windowKey(const SDL_KeyboardEvent& key);
bool windowFullscreen();
void windowSetFullscreen(bool on);

// ---- sound.cpp ----
int soundStartup();            // opens the mixer; falls back to a silent driver; never fatal
void soundShutdown();

// ---- images.cpp ----
void imagesShutdown();         // frees textures and the registry while the GL context lives

// ---- faces.cpp ----
// Fast paths on (the default) or off: off, every face is drawn and tested the plain way, which
// the benchmarks and tests compare them with.
void facesFastPaths(bool on);
void facesShutdown();          // frees the constant meshes' display lists while the context lives

// ---- random.cpp ----
void randomReset();            // back to the start of qeRand01's sequence (tests)

// ---- files.cpp ----
FILE* fileOpen(const char* path, const char* mode);  // resolves like qeFileResolve; counted
void fileClose(FILE* f);
int openFileCount();

}  // namespace qei

// ---- seams.cpp: hooks for tests ----
// A test or benchmark sets these to watch the engine from inside, or to answer for it, without
// wrapping its symbols at link time. All are null in the program: each then costs one test.
namespace qei {
struct Seams {
  void (*windowSizeAsked)(int w, int h);        // each qeWindowSize call, before it acts
  int (*windowSizeRead)(float* w, float* h);    // when set, answers qeGetWindowSize instead
  void (*allocated)(size_t size, void* block);  // each qe::operator new; null block: it failed
  void (*freeing)(void* block);                 // each qe::operator delete, before it acts
  void (*facesDrawing)(bool starting);          // as each qeDrawFaces call starts and ends
};
extern Seams seams;
}  // namespace qei
