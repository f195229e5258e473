// The engine owns the process: start-up, the game's main function, the frame loop, shutdown.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "console.h"
#include "controller.h"
#include "debug.h"
#include "files.h"
#include "gfx/gfx.h"
#include "images.h"
#include "input.h"
#include "options.h"
#include "pause.h"
#include "platform.h"
#include "qe.h"
#include "replay.h"
#include "settings.h"
#include "sound.h"
#include "timing.h"
#include "views.h"
#include "window.h"

namespace {

struct FrameFn {
  int handle;
  QeFrameFn fn;
};

struct {
  bool started = false;
  qei::Settings settings;
  size_t nextInput = 0;      // first scripted button not yet applied
  std::vector<FrameFn> frameFns;
  int nextHandle = 1;
  long frame = 0;            // frames whose frame functions have run
  bool picturePending = false;  // a drawn frame waits to be presented
  bool presentSkipped = false;  // this frame's present found its picture on screen already
  bool dragging = false;
  bool escapeHeldAtFocus = false;  // held when the window got the keyboard: not a press
  bool settingFailed = false;   // a setting could not be honoured: the run must not pass
  bool focusLost = false;       // the window lost the keyboard (not: never had it)
  bool minimised = false;
  int endSignal = 0;            // the signal that ended the run; 0: none
  bool outOfMemory = false;     // memory ran out in the engine: the run ends where it is
  long running = 0;             // the frame begun last (frame once it is over)
  // The sound device and the controllers wait for the first picture: the program's start
  // (qeEntryPoint), not a test's.
  bool devicesAfterFirstPicture = false;
  bool controllersWait = false;  // controllersStartup is still to come, after the first picture
} loop;

// Blocking this long per call keeps a paused game off the processor and still answers a close.
constexpr int kPausedWaitMs = 100;

const char* systemEnv(const char* name) { return qei::platformEnv(name); }

// Step 1: the picture drawn by the previous frame goes to the screen, unless it is the one
// there already (the room then drew nothing).
void presentPrevious() {
  loop.presentSkipped = false;
  if (loop.picturePending) {
    if (gfx::frameEnd())
      SDL_GL_SwapWindow(qei::window());
    else
      loop.presentSkipped = true;
  }
  loop.picturePending = false;
}

void keyEvent(const SDL_KeyboardEvent& key, bool& quit) {
  if (key.repeat) return;
  if (qei::windowKey(key)) return;
  bool down = key.type == SDL_KEYDOWN;
  if (qei::pauseKey(key.keysym.scancode, down)) return;
  if (key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
    if (down && !loop.escapeHeldAtFocus) quit = true;
    if (!down) loop.escapeHeldAtFocus = false;
  }
  int button = qei::inputButtonForScancode(key.keysym.scancode);
  if (button >= 0) qei::inputButtonEvent(button, down);
}

// Scripted runs never pause: their frames are counted, not lived. A run bounded by
// QE_EXIT_AFTER is automation too, and on a shared display another program starting takes
// the keyboard from it.
void windowStateEvent(Uint8 event) {
  switch (event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: loop.focusLost = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: loop.focusLost = false; break;
    case SDL_WINDOWEVENT_MINIMIZED: loop.minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: loop.minimised = false; break;
    default: return;
  }
  bool scripted = loop.settings.fixedStep > 0.0f || loop.settings.replay ||
                  loop.settings.exitAfter >= 0 || qei::timeFixed();
  qei::pauseAway((loop.focusLost || loop.minimised) && !scripted);
}

// Step 2: window, keyboard and mouse. False when the loop should end.
bool takeEvents() {
  bool quit = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_WINDOWEVENT:
        // SDL reports keys already down when the focus arrives as fresh presses; an Escape
        // held from before (another program's, a stuck key) must not end the game.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          loop.escapeHeldAtFocus = SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE] != 0;
        }
        windowStateEvent(e.window.event);
        // What the window shows may be gone or the wrong size: the next picture is drawn.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
          gfx::windowChanged();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: keyEvent(e.key, quit); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) loop.dragging = e.type == SDL_MOUSEBUTTONDOWN;
        break;
      case SDL_MOUSEMOTION:
        if (loop.dragging) qei::viewsMouseDrag(e.motion.xrel, e.motion.yrel);
        break;
      case SDL_MOUSEWHEEL:
        qei::viewsMouseWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
      case SDL_AUDIODEVICEREMOVED:
        if (!e.adevice.iscapture) qei::soundDeviceRemoved(e.adevice.which);
        break;
      default: qei::controllerEvent(e); break;
    }
  }
  qei::windowRefreshSize();
  return !quit;
}

// Step 3: scripted (or replayed) buttons of this frame, through the same path as keys.
void applyScriptedInput(long frame) {
  bool replay = loop.settings.replay;
  const std::vector<qei::ScriptedButton>& input =
      replay ? loop.settings.replayInput : loop.settings.input;
  while (loop.nextInput < input.size() && input[loop.nextInput].frame <= frame) {
    const qei::ScriptedButton& b = input[loop.nextInput++];
    if (replay) {
      qei::replayFeed(b.button, b.down);
    } else {
      qei::inputButtonEvent(b.button, b.down);
    }
  }
}

// A replay sets each frame's step; a recording writes it down once the clock has taken it.
void stepFrameTime() {
  if (loop.settings.replay) qei::timeStepNext(loop.settings.replaySteps[loop.frame]);
  qei::timeNextFrame();
  std::string error;
  if (qei::recordStep(qei::timeDeltaExact(), error) < 0) {
    std::fprintf(stderr, "game: %s\n", error.c_str());
    loop.settingFailed = true;
  }
}

// Steps 5 to 7: the state every frame function starts from.
void prepareFrame() {
  float w = 0.0f, h = 0.0f;
  qeGetWindowSize(&w, &h);
  qei::Area area = qei::windowArea();  // in fullscreen, the 4:3 between black bars
  gfx::beginFrame(area.x, area.y, static_cast<int>(w), static_cast<int>(h));
  qei::viewsDefaultCamera(static_cast<int>(w), static_cast<int>(h));
  gfx::blendSourceAlpha();
}

// Step 8: a function that returns a negative value is dropped. Functions added during the
// frame first run in the next one.
void runFrameFunctions() {
  size_t count = loop.frameFns.size();
  std::vector<int> dropped;
  for (size_t i = 0; i < count && i < loop.frameFns.size(); ++i) {
    FrameFn f = loop.frameFns[i];
    if (f.fn() < 0) dropped.push_back(f.handle);
  }
  for (int handle : dropped) {
    for (size_t i = 0; i < loop.frameFns.size(); ++i) {
      if (loop.frameFns[i].handle == handle) {
        loop.frameFns.erase(loop.frameFns.begin() + static_cast<long>(i));
        break;
      }
    }
  }
}

// SDL's PNG writer reports no failure of the file it writes to, so it writes to memory, and
// the file is written whole by the engine.
size_t appendToVector(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* out = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
  const auto* bytes = static_cast<const unsigned char*>(data);
  try {
    out->insert(out->end(), bytes, bytes + size * count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return count;
}

int closeMemoryWriter(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

int encodePng(SDL_Surface* s, std::vector<unsigned char>& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return -1;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->write = appendToVector;
  rw->close = closeMemoryWriter;
  return IMG_SavePNG_RW(s, rw, 1);
}

int writeSnapshot(const std::string& path) {
  float fw = 0.0f, fh = 0.0f;
  qeGetWindowSize(&fw, &fh);
  int w = static_cast<int>(fw), h = static_cast<int>(fh);
  if (w <= 0 || h <= 0) return -1;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) return -1;
  std::vector<unsigned char> rows(static_cast<size_t>(w) * 3 * static_cast<size_t>(h));
  qei::Area area = qei::windowArea();
  gfx::flush();
  if (!gfx::readPixelsRgb(area.x, area.y, w, h, rows.data())) {
    SDL_FreeSurface(s);
    SDL_SetError("GL could not read the picture back");
    return -1;
  }
  // GL reads bottom-up; the file is top-down.
  for (int y = 0; y < h; ++y) {
    std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                rows.data() + static_cast<size_t>(h - 1 - y) * w * 3, static_cast<size_t>(w) * 3);
  }
  std::vector<unsigned char> png;
  int rc = encodePng(s, png);
  SDL_FreeSurface(s);
  if (rc != 0) return -1;
  std::string why = qei::fileWriteWhole(path, png.data(), png.size());
  if (!why.empty()) {
    SDL_SetError("%s", why.c_str());
    return -1;
  }
  return 0;
}

// Step 10: the picture of a frame named by QE_SNAPSHOT, console included, before it is shown.
void writeSnapshots(long frame) {
  for (const qei::Snapshot& snap : loop.settings.snapshots) {
    if (snap.frame != frame) continue;
    if (writeSnapshot(snap.path) < 0) {
      std::string line = "QE_SNAPSHOT: cannot write '" + snap.path + "': " + SDL_GetError();
      std::fprintf(stderr, "game: %s\n", qei::oneLine(line).c_str());
      loop.settingFailed = true;
    }
  }
}

bool exitAfterReached() {
  if (loop.endSignal != 0 || loop.outOfMemory) return true;
  if (loop.settings.replay && loop.frame >= static_cast<long>(loop.settings.replaySteps.size()))
    return !qei::pauseReplayPending(loop.frame);
  return loop.settings.exitAfter >= 0 && loop.frame >= loop.settings.exitAfter;
}

// Windows hands the arguments over as one line: split it at blanks, keeping "quoted parts".
std::vector<std::string> splitCommandLine(const char* cmdLine) {
  std::vector<std::string> args;
  std::string cur;
  bool inArg = false, quoted = false;
  for (const char* p = cmdLine ? cmdLine : ""; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      inArg = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (inArg) args.push_back(cur);
      cur.clear();
      inArg = false;
    } else {
      cur += *p;
      inArg = true;
    }
  }
  if (inArg) args.push_back(cur);
  return args;
}

// Where the process cannot go back to the loop (Xlib's broken connection, memory gone inside
// code that may not throw): the recording gets its closing line, no temporary file stays, and
// the one line says why. Nothing of SDL's or GL's is touched, as either may be what failed.
[[noreturn]] void endNow(const std::string& cause, int status) {
  std::fflush(stdout);
  std::string error;
  bool closed = qei::recordClose(&error) == 0;
  qei::fileRemoveTemporary();
  std::fprintf(stderr, "game: %s\n", qei::oneLine(cause).c_str());
  if (!closed) std::fprintf(stderr, "game: %s\n", error.c_str());
  std::fflush(stderr);
  std::_Exit(status);
}

void displayLost() {
  const char* name = std::getenv("DISPLAY");
  endNow(std::string("lost the connection to the display") +
             (name ? std::string(" ") + name : std::string()) + " in frame " +
             std::to_string(loop.running),
         1);
}

std::terminate_handler previousTerminate = nullptr;

// Memory that runs out where an exception may not pass (a destructor, a noexcept function)
// ends here rather than in an abort.
void onTerminate() {
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      endNow("out of memory in frame " + std::to_string(loop.running), 2);
    } catch (...) {
    }
  }
  if (previousTerminate) previousTerminate();
  std::abort();
}

// The one line that says why a run ended before its time, and the snapshots it never took;
// empty when neither. What the status is, exitStatus says.
std::string endLine() {
  std::string line;
  std::string frames = " after frame " + std::to_string(loop.frame);
  if (loop.endSignal != 0) {
    line = "ended by " + qei::platformSignalName(loop.endSignal) + frames;
  } else if (loop.outOfMemory) {
    line = loop.running > loop.frame ? "out of memory in frame " + std::to_string(loop.running)
                                     : "out of memory" + frames;
  }
  // The first few by name (a test's clock of snapshots may ask for thousands).
  std::string missed;
  size_t count = 0;
  constexpr size_t kNamed = 3;
  for (const qei::Snapshot& snap : loop.settings.snapshots) {
    if (snap.frame <= loop.frame || ++count > kNamed) continue;
    missed += (missed.empty() ? "" : ", ") + std::string("frame ") + std::to_string(snap.frame) +
              " (" + snap.path + ")";
  }
  if (count > kNamed) missed += " and " + std::to_string(count - kNamed) + " more";
  if (!missed.empty()) {
    if (line.empty()) line = "the run ended" + frames;
    line += "; QE_SNAPSHOT: not taken: " + missed;
  }
  return line;
}

// Every way out of start-up: what was started so far is undone by the one shutdown path, so a
// start-up that fails halfway leaves the process as a normal quit does.
int startupFailed(int status) {
  qeShutdown();
  return status;
}

}  // namespace

int qeStartup(const QeOptions& options, int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (loop.started) return 0;
  loop.settings = qei::Settings();
  loop.settingFailed = false;
  loop.endSignal = 0;
  loop.outOfMemory = false;
  loop.running = 0;
  // Noted from the start, so that one that comes while the window opens still ends the run
  // through its end line; SDL's own handlers would make SIGINT and SIGTERM a plain quit.
  qei::platformCatchEndSignals(true);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (options.readSettings) {
    std::string error;
    if (qei::settingsRead(systemEnv, loop.settings, error) < 0) {
      std::fprintf(stderr, "game: %s\n", error.c_str());
      return startupFailed(-2);
    }
  }
  main_nobrk = qei::debuggerAttached() ? 0 : 1;
  qei::platformChooseVideoDrivers();
  qei::platformVideoClass(qei::windowClass());
  // No SDL timers: the engine keeps time itself, and SDL's tick count needs no subsystem. The
  // timer subsystem's thread would cost a few milliseconds of every start.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "game: no display to open a window on: %s\n", SDL_GetError());
    return startupFailed(-1);
  }
  // SDL falls back to drivers that draw nowhere; a player without a display must hear of it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  bool headless = driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
  if (headless && !(asked && !std::strcmp(asked, driver))) {
    std::fprintf(stderr, "game: no display to open a window on (%s)\n",
                 qei::oneLine(qei::platformNoDisplayReason()).c_str());
    return startupFailed(-1);
  }
  if (qei::windowOpen(options) < 0) return startupFailed(-1);
  qei::platformWatchDisplay(displayLost);
  if (!loop.settings.recordPath.empty()) {
    std::string error;
    const qei::FileIdentity* keep = loop.settings.replay ? &loop.settings.replayFile : nullptr;
    if (qei::recordOpen(loop.settings.recordPath, error, keep) < 0) {
      std::fprintf(stderr, "game: %s\n", error.c_str());
      return startupFailed(-2);
    }
  }
  qei::replayBegin(loop.settings.replay);
  qei::pauseStart(loop.settings, loop.settings.fixedStep > 0.0f || loop.settings.replay ||
                                     loop.settings.exitAfter >= 0);
  // The program's device and controllers open once its first picture is out (frameRun); a
  // test's at once.
  qei::soundStartup(loop.devicesAfterFirstPicture);
  qei::inputReset();
  loop.controllersWait = loop.devicesAfterFirstPicture;
  if (!loop.controllersWait) qei::controllersStartup();
  qei::viewsReset();
  qei::timeStart();
  if (loop.settings.fixedStep > 0.0f) qeTimeSetFixedStep(loop.settings.fixedStep);
  loop.nextInput = 0;
  loop.frame = 0;
  loop.picturePending = false;
  loop.dragging = false;
  loop.escapeHeldAtFocus = false;
  loop.focusLost = loop.minimised = false;
  loop.started = true;
  return 0;
}

// The frame, in order. Returns 1 when the loop should end. While paused it shows the last
// picture under the notice and returns 0 without running the game's frame; paused for the
// window, it first waits a little for events.
namespace {
int frameRun();
}  // namespace

// Memory that runs out anywhere in the frame ends the run as a quit does, after this frame.
int qeFrameRun() {
  try {
    return frameRun();
  } catch (const std::bad_alloc&) {
    loop.outOfMemory = true;
    return 1;
  }
}

namespace {
int frameRun() {
  if (int signal = qei::platformEndSignal()) loop.endSignal = signal;
  if (!loop.started || exitAfterReached()) return 1;
  if (qei::pauseWaits()) SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
  presentPrevious();
  // The sound device and every sound for it, and the controllers already plugged in, after the
  // first picture: the window shows as soon as a bare one would, and the title makes no sound
  // in its first frame and takes no button before it is seen. Their events come with this
  // frame's or the next.
  if (loop.frame == 1) {
    qei::soundOpenDevice();
    if (loop.controllersWait) qei::controllersStartup();
    loop.controllersWait = false;
  }
  if (!takeEvents()) return 1;
  if (qei::pauseFrame(loop.frame)) {
    loop.picturePending = true;
    return 0;
  }
  loop.running = loop.frame + 1;
  applyScriptedInput(loop.frame + 1);
  // The buttons settle (a quick tap's release waits for the next frame) where the recording
  // closes the frame, so a replay holds back the very releases the session did.
  qei::inputFrameStart();
  stepFrameTime();
  prepareFrame();
  runFrameFunctions();
  qei::pauseFrameRan();
  qei::consoleDraw();
  qei::pauseNotices();
  loop.picturePending = true;
  ++loop.frame;
  writeSnapshots(loop.frame);
  return exitAfterReached() ? 1 : 0;
}
}  // namespace

namespace {
// A browser shows the canvas as soon as the frame returns to it: the picture goes at once.
int browserFrame() {
  int end = qeFrameRun();
  presentPrevious();
  return end;
}
}  // namespace

int qeForever() {
  if (qei::platformForever(browserFrame)) return 0;
  while (qeFrameRun() == 0) qei::timeWaitFrame(!loop.presentSkipped);
  return 0;
}

// The one way out: undoes whatever start-up got to, in reverse, from any partial state, and
// does nothing the second time. Each service's shutdown is safe when it never started.
void qeShutdown() {
  loop.started = false;
  // Textures go while their GL context still lives.
  qei::imagesShutdown();
  qei::controllersShutdown();
  qei::soundShutdown();
  qei::consoleShutdown();
  qei::windowClose();
  qei::platformWatchDisplay(nullptr);
  SDL_Quit();
  qei::recordClose();
  qei::replayBegin(false);
  loop.frameFns.clear();
  loop.settings = qei::Settings();
  qei::inputReset();
  qeTimeSetFixedStep(0.0f);
  qei::platformCatchEndSignals(false);
}

int qeObjAddFnc(QeFrameFn fn) {
  if (!fn) return 0;
  loop.frameFns.push_back({loop.nextHandle, fn});
  return loop.nextHandle++;
}

int qefnCheckForCleanExit() {
  size_t live = qeMemLiveCount();
  int files = qei::openFileCount(), errors = qei::errorCount();
  if (live == 0 && files == 0 && errors == 0) return 0;
  qePrintf("** unclean exit: %zu allocations live, %d files open, %d errors queued\n", live,
           files, errors);
  return -1;
}

int qeEntryPoint(int argc, char** argv, QeMainFn gameMain, int flags) {
  (void)flags;  // the game's start-up flags ask for what this engine always provides
  // --help and --version are answered before anything starts; the game never sees them.
  int answered = qei::optionsAnswer(argc, argv);
  if (answered >= 0) return qei::platformExitStatus(answered);
  std::terminate_handler before = std::set_terminate(onTerminate);
  if (before != onTerminate) previousTerminate = before;
  QeOptions options;
  int rc = 0;
  loop.devicesAfterFirstPicture = true;
  try {
    rc = qeStartup(options, argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "game: out of memory while starting\n");
    rc = startupFailed(-2);
  }
  // Only this start waits for its first picture: an engine started again in the same process
  // (the tests' sessions draw no first picture through the loop) opens its devices at once.
  loop.devicesAfterFirstPicture = false;
  if (rc == -2) return qei::platformExitStatus(2);
  if (rc < 0) return qei::platformExitStatus(1);
  int result = 0;
  try {
    result = gameMain ? gameMain(argc, argv) : 0;
  } catch (const std::bad_alloc&) {
    loop.outOfMemory = true;  // outside a frame: while the game loads or cleans up
  }
  if (int signal = qei::platformEndSignal()) loop.endSignal = signal;
  bool settingFailed = loop.settingFailed;
  std::string line = endLine();
  if (!line.empty()) std::fprintf(stderr, "game: %s\n", qei::oneLine(line).c_str());
  // The recording's closing line is the last thing it takes; a file that would not take it
  // is no whole recording.
  std::string error;
  if (qei::recordClose(&error) < 0) {
    std::fprintf(stderr, "game: %s\n", error.c_str());
    settingFailed = true;
  }
  int signal = loop.endSignal;
  settingFailed = settingFailed || !line.empty();
  qeShutdown();
  if (signal != 0) return qei::platformExitStatus(128 + signal);
  if (result < 0) return qei::platformExitStatus(result);
  return qei::platformExitStatus(settingFailed ? 2 : 0);
}

// A start-up error is shown to the player when nothing else would show it; start-up ends when
// the game's main function begins.
namespace {
QeMainFn windowsGameMain = nullptr;
bool windowsStartupOver = false;
int afterWindowsStartup(int argc, char** argv) {
  qei::platformStartupEnd(false);
  windowsStartupOver = true;
  return windowsGameMain ? windowsGameMain(argc, argv) : 0;
}
}  // namespace

int qeEntryPointWindows(void* hInstance, void* hPrevInstance, char* cmdLine, int nShowCmd,
                        QeMainFn gameMain, int flags) {
  (void)hInstance;
  (void)hPrevInstance;
  (void)nShowCmd;
  std::vector<std::string> args = splitCommandLine(cmdLine);
  args.insert(args.begin(), "game");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  windowsGameMain = gameMain;
  windowsStartupOver = false;
  qei::platformStartupBegin();
  int rc = qeEntryPoint(static_cast<int>(args.size()), argv.data(), afterWindowsStartup, flags);
  if (!windowsStartupOver) qei::platformStartupEnd(rc != 0);
  return rc;
}
