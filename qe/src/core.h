// What the loop, window, time, views and settings services tell each other.
// Not part of the public contract; the tests reach it to check the services one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct QeOptions;

namespace qei {

// ---- settings.cpp ----
struct ScriptedButton {
  long frame;   // the frame at whose start it applies (1 = first frame)
  int button;   // engine button number, 0..63
  bool down;
};
struct Snapshot {
  long frame;
  std::string path;
};
struct Settings {
  float fixedStep = 0.0f;             // seconds per frame; 0: real time
  std::vector<ScriptedButton> input;  // in frame order, file order within a frame
  std::vector<Snapshot> snapshots;
  long exitAfter = -1;                // frames to run; negative: until closed
  std::string recordPath;             // QE_RECORD: where the session is written; empty: none
  bool replay = false;                // QE_REPLAY was given: steps and buttons come from it
  std::vector<double> replaySteps;    // seconds of frame 1, 2, ...
  std::vector<ScriptedButton> replayInput;  // in frame order, file order within a frame
};
// Reads the QE_* settings through env (getenv in the program). 0 on success; negative with a
// one-line message in error when a setting is malformed.
using EnvFn = const char* (*)(const char* name);
int settingsRead(EnvFn env, Settings& out, std::string& error);
// Whole non-negative decimal integers only: "12" but not "", "+1", " 1", "1x" or overflow.
bool parseCount(const std::string& text, long& out);

// ---- window.cpp ----
int windowOpen(const QeOptions& options);  // SDL video must be up; negative with stderr message
void windowClose();
void windowRefreshSize();  // re-reads the drawable size (once per frame, and on resize)
bool windowHidden();
int windowRefreshRate();   // of the window's display, Hz; 0 when unknown
void wireSphereOwn(double radius, int slices, int stacks);  // where freeglut cannot start
// The picture's area in the drawable, in pixels from its bottom left: all of it in a window,
// the largest centred 4:3 (as the game's lock computes 4:3 of a height) in fullscreen.
struct Area {
  int x, y, w, h;
};
Area windowArea();
Area letterbox(int drawW, int drawH);
// A client size in pixels as window units, for displays whose pixels are denser than them.
void pixelsToUnits(int pixW, int pixH, int winW, int winH, int drawW, int drawH, int& outW,
                   int& outH);

// ---- time.cpp ----
void timeStart();          // frame time 0, no previous frame, pacing configured
void timeNextFrame();      // advances frame time and delta for the frame about to run
void timeWaitFrame();      // waits to the next 60 Hz deadline (unless vsync or fixed step paces)
double timeNow();          // monotonic seconds
void timeStepNext(double s);  // the next frame advances by exactly s seconds (a replayed step)
double timeDeltaExact();   // this frame's step at full precision (what a recording keeps)
void timeResume();         // after a pause: the time away does not count
bool timeFixed();          // a fixed step is in force

// ---- views.cpp ----
void viewsDefaultCamera(int width, int height);  // perspective orbit camera around the origin
void viewsMouseDrag(int dx, int dy);
void viewsMouseWheel(int steps);
void viewsReset();

// ---- debug.cpp ----
bool debuggerAttached();   // a tracer is attached to this process right now

// ---- input.cpp ----
void inputReset();         // every word zero, nothing held (start-up and shutdown)

// ---- replay.cpp ----
// Reads a session file written by recordOpen into the replay fields of out.
int replayRead(const char* path, Settings& out, std::string& error);
int recordOpen(const std::string& path, std::string& error);  // negative: cannot write
int recordStep(double seconds);  // ends the frame: its buttons, then its step; negative: failed
void recordClose();
// Starts or ends a replay (the loop does both). While one runs only its own buttons count.
void replayBegin(bool on);
void replayFeed(int button, bool down);  // a recorded button, through the input path
// Every button event passes here first: noted while recording; false when it must be dropped.
bool replayButtonEvent(int button, bool down);

// ---- sound.cpp ----
unsigned soundDeviceId();     // the mixer's output device; 0 when not known
// An output device went away: reopen on the default device (or silent), loops carrying on.
void soundDeviceRemoved(unsigned device);

}  // namespace qei
