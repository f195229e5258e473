// The window and its GL context (window.cpp), opened by start-up once SDL video is up; the
// picture's area in it, and fullscreen.
#pragma once

#include <cstddef>

struct QeOptions;
struct SDL_KeyboardEvent;
struct SDL_Window;

namespace qei {

int windowOpen(const QeOptions& options);  // SDL video must be up; negative with stderr message
void windowClose();        // frees the faces' data and the room's first, while the context lives
SDL_Window* window();      // null before the window exists
const char* windowTitle();  // the game's name, from its build: the window's and the boxes' title
const char* windowClass();  // the window's class, from the game's build
// The game's icon as PNG bytes, compiled in from its build (qe_window_icon in
// qe/CMakeLists.txt); windowOpen puts it on the window.
extern const unsigned char windowIconPng[];
extern const size_t windowIconPngSize;
void windowRefreshSize();  // re-reads the drawable size (once per frame, and on resize)
bool windowHidden();       // opened hidden (tests): never raised, paced by the timer
int windowRefreshRate();   // of the window's display, Hz; 0 when unknown
// The screen's own scale, by which the engine's text grows: its density over 96 dpi (SDL's, or
// the X screen's), or the drawable's pixels to a window unit, whichever is more, rounded, at
// least 1 (also before the window exists).
int windowTextScale();
// The first window's client size in window units, for a usable screen area of that size:
// about three quarters of its height, 4:3, never more than nine tenths of either side.
void windowFirstSize(int usableW, int usableH, int& w, int& h);
// The picture's area in the drawable, in pixels from its bottom left: all of it in a window,
// the largest centred 4:3 (as a caller's 4:3 lock computes it from a height) in fullscreen.
struct Area {
  int x, y, w, h;
};
Area windowArea();
Area letterbox(int drawW, int drawH);  // the fullscreen case of windowArea, for any drawable
// A client size in pixels as window units, for displays whose pixels are denser than them.
void pixelsToUnits(int pixW, int pixH, int winW, int winH, int drawW, int drawH, int& outW,
                   int& outH);
// F11 and Alt+Enter switch fullscreen; true when the key was taken for that (its release
// too), so it reaches nothing else.
bool windowKey(const SDL_KeyboardEvent& key);
bool windowFullscreen();             // fullscreen now (windowArea is then letterboxed)
void windowSetFullscreen(bool on);   // back in a window, the old size and place return

}  // namespace qei
