// What the engine needs from a web page (built with Emscripten): the frame loop that the browser
// drives, and the way out; the clock and files (the page's in-memory file system) are
// platform_posix.cpp's. The contract is in platform.h; the page that hosts the program is
// dist/web/index.html.
//
// The browser owns the frame: a program that loops never lets the page draw. So the engine's
// loop is handed to the browser (emscripten_set_main_loop, called at the display's rate), and
// the game's main function waits in qeForever meanwhile, its stack set aside (Asyncify, for
// the few functions between main and here only: the link lists them). When the loop ends, the
// main function goes on from qeForever as on the desktop: it frees the game and checks for a
// clean exit, and the engine shuts down.
#include <emscripten.h>
#include <SDL.h>

#include "console.h"
#include "gfx/gfx.h"
#include "images.h"
#include "input.h"
#include "pause.h"
#include "platform.h"
#include "qe.h"
#include "timing.h"

namespace {

// SDL yields to the browser in every swap and delay when the program is built with Asyncify;
// here only the main function waits that way, and the frames must not.
const bool sdlYieldsOff = SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0") == SDL_TRUE;

// The game adds some motion once per frame, so it runs 60 frames a second on any display:
// on a faster one some of the browser's frames are let pass. The tolerance lets a 60 Hz
// display's uneven callbacks all count.
constexpr double kPeriodMs = 1000.0 / 60.0;
constexpr double kEarlyMs = kPeriodMs / 4.0;

struct {
  int (*frame)() = nullptr;
  double dueMs = -1.0;     // when the next frame is due; negative: at the next callback
  bool running = false;    // the browser calls the loop
} web;

// The main function's wait. The loop starts from a timer once the stack is set aside (Asyncify
// pauses a loop that is there as it sets it aside), and the wake-up comes from a timer too:
// the stack is taken up again only from outside compiled code.
EM_JS(void, webWaitForLoopEnd, (), {
  Asyncify.handleSleep(function(wakeUp) {
    Module.qeLoopEnded = wakeUp;
    setTimeout(function() { _qeWebLoopBegin(); }, 0);
  });
});

// After the last frame: main goes on from qeForever.
EM_JS(void, webLoopEnded, (), {
  setTimeout(function() {
    var wakeUp = Module.qeLoopEnded;
    Module.qeLoopEnded = null;
    try {
      if (wakeUp) wakeUp();
    } catch (e) {
      // The program's exit leaves through here; anything else is a fault for the page.
      if (!(e && e.name == "ExitStatus")) throw e;
    }
  }, 0);
});

EM_JS(void, webSoundChanged, (int muted, int level), {
  if (Module.onSoundChanged) Module.onSoundChanged(muted, level);
});

EM_JS(void, webLoopStarted, (), {
  if (Module.onLoopStart) Module.onLoopStart();
});

void browserFrame() {
  if (!web.running) return;
  double now = emscripten_get_now();
  if (!qei::timeFixed()) {
    if (web.dueMs >= 0.0 && now < web.dueMs - kEarlyMs) return;
    // A frame late by more than a period (a stall) starts the cadence afresh.
    if (web.dueMs < 0.0 || now - web.dueMs > kPeriodMs) web.dueMs = now;
    web.dueMs += kPeriodMs;
  }
  if (web.frame() == 0) return;
  web.running = false;
  emscripten_cancel_main_loop();
  webLoopEnded();
}

}  // namespace

// The page starts the loop once the main function waits, and pauses and resumes it (a hidden
// tab, a window without the keyboard): time stands still meanwhile, as in a paused window.
extern "C" EMSCRIPTEN_KEEPALIVE void qeWebLoopBegin() {
  web.running = true;
  web.dueMs = -1.0;
  emscripten_set_main_loop(browserFrame, 0, 0);
  webLoopStarted();
}

extern "C" EMSCRIPTEN_KEEPALIVE void qeWebPause(int paused) {
  if (!web.running) return;
  if (paused) {
    emscripten_pause_main_loop();
  } else {
    qei::timeResume();
    web.dueMs = -1.0;
    emscripten_resume_main_loop();
  }
}

// The page's own controls (the touch pad, the picture's tap) press the same buttons the keys
// do, through the same door: a quick tap counts and a recording notes it.
extern "C" EMSCRIPTEN_KEEPALIVE void qeWebButton(int button, int down) {
  qei::inputButtonEvent(button, down != 0);
}

// The page's own picture for one of the game's names, from a file in the program's file system
// (a touch screen's prompts, which speak of taps): read at the name's next bind, and again
// after a lost context, as the game's own. Negative when the file is not there.
extern "C" EMSCRIPTEN_KEEPALIVE int qeWebImage(const char* name, const char* path) {
  return qeImgNew(name, 0, path);
}

// The page's sound button and its "?" change the same state as the keys M and F1; the page
// learns of the keys' changes from webSoundChanged, and whether F1 left the table up from
// qeWebControlsShown, which it reads every frame. Its touch pad, once in use, gets its column in
// the table of the controls and the title's hint names "?" for F1.
extern "C" EMSCRIPTEN_KEEPALIVE void qeWebMute(int muted) { qei::pauseSetMuted(muted != 0); }
extern "C" EMSCRIPTEN_KEEPALIVE void qeWebControls() { qei::pauseToggleControls(); }
extern "C" EMSCRIPTEN_KEEPALIVE int qeWebControlsShown() { return qei::pauseControlsShown() ? 1 : 0; }
extern "C" EMSCRIPTEN_KEEPALIVE void qeWebTouch(int on) { qei::pauseTouch(on != 0); }
// On touch the page's bar opens over the picture's top with the table: the rows it covers.
extern "C" EMSCRIPTEN_KEEPALIVE void qeWebControlsTop(int rows) { qei::pauseControlsTop(rows); }

// A lost WebGL context given back by the browser (phones take them under memory pressure):
// the drawing room's programs and buffers are made again and the pictures read again, and the
// game goes on where it was. The page holds the frames meanwhile. 0 when they could not be made.
extern "C" EMSCRIPTEN_KEEPALIVE int qeWebContextRestored() {
  qei::imagesContextRestored();
  qei::consoleContextRestored();
  return gfx::contextRestored() ? 1 : 0;
}

namespace qei {

// Nothing waits on a page: the browser paces the frames (browserFrame).
void platformWaitUntil(int64_t) {}

bool platformForever(int (*frame)()) {
  (void)sdlYieldsOff;
  web.frame = frame;
  webWaitForLoopEnd();
  return true;
}

int platformExitStatus(int status) {
  // Once the browser has run the loop, main's return reaches nobody: the page hears of the
  // end from here (Module.onExit), at start-up as later.
  emscripten_force_exit(status);
  return status;
}

bool platformDebuggerAttached() { return false; }
void platformDebugBreak() {}

// The page shows start-up's one-line errors itself: it reads the program's standard error and
// hears of the exit (dist/web/index.html).
void platformStartupBegin() {}
void platformStartupEnd(bool) {}

// The page's own icon is its business.
bool platformProgramIcon(SDL_Window*) { return false; }
void platformWindowClass(SDL_Window*, const char*) {}
void platformVideoClass(const char*) {}
// The page sizes the canvas in the screen's pixels itself.
float platformScreenDpi(SDL_Window*) { return 0.0f; }

void platformSoundChanged(bool muted, int level) { webSoundChanged(muted ? 1 : 0, level); }

std::string platformCacheFolder(const char*, bool) { return std::string(); }
void platformQuietSoundLibrary() {}
// A page is ended by its browser, which sends no signal, and has no display connection to lose.
void platformCatchEndSignals(bool) {}
int platformEndSignal() { return 0; }
std::string platformSignalName(int signal) { return "signal " + std::to_string(signal); }
void platformWatchDisplay(void (*)()) {}
void platformChooseVideoDrivers() {}
std::string platformNoDisplayReason() { return "no canvas"; }

}  // namespace qei
