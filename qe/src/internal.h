// What the engine's services tell each other. Not part of the public contract.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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

// ---- platform_linux.cpp / platform_windows.cpp: what differs between the systems ----
// Exactly one of the two is built, for the system the program runs on. Paths and texts are
// UTF-8 on both; the Windows file calls are the wide-character ones.
int64_t platformNowNs();                 // monotonic clock, nanoseconds; time.cpp's only clock
// Sleeps until platformNowNs() reaches deadlineNs, in the system's sleep, never spinning; time.cpp
// paces the 60 Hz frames with it. Linux: clock_nanosleep to the absolute deadline. Windows: a
// high-resolution waitable timer (or a 1 ms timer period where that is missing).
void platformWaitUntil(int64_t deadlineNs);
bool platformDebuggerAttached();         // a debugger is attached right now (start-up, breaks)
void platformDebugBreak();               // stops in the attached debugger
std::string platformProgramFolder();     // the program's folder with its trailing separator
std::string platformWorkingFolder();     // the working folder with its trailing separator
bool platformAbsolutePath(const char* path);  // used as it is, not looked up (files.cpp)
bool platformFileExists(const char* path);
FILE* platformFileOpen(const char* path, const char* mode);  // fopen, for UTF-8 paths
const char* platformEnv(const char* name);    // a setting's value as UTF-8, or null
// True when [p, p + bytes) lies in memory the program cannot write: the constant data of the
// program and its libraries. faces.cpp caches only such meshes, so nothing cached goes stale.
bool platformReadOnly(const void* p, size_t bytes);
// Sanitizer builds only: keeps every loaded library mapped to the end of the process, so the
// leak report can still name their blocks after shutdown (qeShutdown calls it first).
void platformKeepLibrariesMapped();
// The start-up's one-line errors where a player sees them (qeEntryPointWindows). Begin before
// start-up, End after it: with failed true, what start-up wrote to standard error is shown in a
// message box on Windows when standard error leads nowhere and QE_NO_DIALOG is not set (see
// docs/engine.md). Both do nothing on Linux.
void platformStartupBegin();
void platformStartupEnd(bool failed);

}  // namespace qei
