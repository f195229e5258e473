// What the engine's services tell each other. Not part of the public contract.
#pragma once

#include <cstddef>
#include <cstdio>

struct SDL_Window;

namespace qei {

// ---- window.cpp / loop.cpp ----
SDL_Window* window();          // null before the window exists
bool glutReady();              // freeglut initialised (an X display was there)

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

// ---- sound.cpp ----
int soundStartup();            // opens the mixer; falls back to a silent driver; never fatal
void soundShutdown();

// ---- images.cpp ----
void imagesShutdown();         // frees textures and the registry while the GL context lives

// ---- random.cpp ----
void randomReset();            // back to the start of qeRand01's sequence (tests)

// ---- files.cpp ----
FILE* fileOpen(const char* path, const char* mode);  // resolves like qeFileResolve; counted
void fileClose(FILE* f);
int openFileCount();

}  // namespace qei
