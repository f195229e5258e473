// What the engine's services tell each other, one banner per service in the order the loop
// starts them. Not part of the public contract (that is qe.h); the engine's tests and
// benchmarks reach it to check and time the services one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct QeOptions;
struct SDL_Window;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace qei {

// Which file a path names (files.cpp), whatever the path or link: device and inode (Windows: volume and
// file index). Equal only when both are known.
struct FileIdentity {
  uint64_t device = 0, index = 0;
  bool known = false;
  bool operator==(const FileIdentity& o) const {
    return known && o.known && device == o.device && index == o.index;
  }
};
// ===== Settings (settings.cpp) ===============================================================
// The QE_* settings, read once at start-up; the loop acts on them frame by frame.

struct ScriptedButton {
  long frame;   // the frame at whose start it applies (1 = first frame)
  int button;   // engine button number, 0..63
  bool down;
};
struct Snapshot {
  long frame;        // the frame whose picture is written
  std::string path;  // the PNG file it goes to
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
  FileIdentity replayFile;            // the file QE_REPLAY read, which a recording must spare
};
// Reads the QE_* settings through env (getenv in the program). 0 on success; negative with a
// one-line message in error when a setting is malformed.
using EnvFn = const char* (*)(const char* name);
int settingsRead(EnvFn env, Settings& out, std::string& error);
// Whole non-negative decimal integers only: "12" but not "", "+1", " 1", "1x" or overflow.
// The settings and the replay file share it.
bool parseCount(const std::string& text, long& out);
// A message as one line: control characters (a newline in a setting's value or a file's
// name) shown as \xNN. Every refusal of a setting goes through it.
std::string oneLine(const std::string& message);
// A file's text line by line, without the line ends; the settings and the replay file share it.
class TextLines {
 public:
  TextLines(const char* text, size_t size) : at_(text), end_(text + size) {}
  bool next(std::string& line);  // false after the last line
  bool lastCut() const { return cut_; }  // the last line had no line end

 private:
  const char* at_;
  const char* end_;
  bool cut_ = false;
};
// QE_INPUT's file as text (the fuzzers' way in); name is the file's, for the message.
int inputParse(const std::string& name, const char* text, size_t size,
               std::vector<ScriptedButton>& out, std::string& error);

// ===== Record and replay (replay.cpp) ========================================================
// The loop opens a recording at start-up, ends each frame with its step, and feeds a replay's
// buttons at the start of their frames.

// Reads a session file written by recordOpen into the replay fields of out.
int replayRead(const char* path, Settings& out, std::string& error);
// The same from the file's text (the fuzzers' way in); name is the file's, for the message.
int replayParse(const std::string& name, const char* text, size_t size, Settings& out,
                std::string& error);
// Negative when it cannot write there: not a regular or new file, or keep (the file being
// replayed), which is left as it was.
int recordOpen(const std::string& path, std::string& error, const FileIdentity* keep = nullptr);
// Ends the frame: its buttons, then its step. Negative, the recording closed and error set,
// when the file could not take them.
int recordStep(double seconds, std::string& error);
// Writes the closing line and closes the file; negative with error set when either failed
// (nothing done without a recording). Shutdown calls it too.
int recordClose(std::string* error = nullptr);
// Starts or ends a replay (the loop does both). While one runs only its own buttons count.
void replayBegin(bool on);
void replayFeed(int button, bool down);  // a recorded button, through the input path
// Every button event passes here first: noted while recording; false when it must be dropped.
bool replayButtonEvent(int button, bool down);

// ===== Window (window.cpp) ===================================================================
// The window and its GL context, opened by start-up once SDL video is up.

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

// ===== Time (time.cpp) =======================================================================
// The loop starts the clock, advances it once per frame and waits out the rest of the frame.

void timeStart();          // frame time 0, no previous frame, pacing configured
void timeNextFrame();      // advances frame time and delta for the frame about to run
// Waits to the next 60 Hz deadline (unless vsync or a fixed step paces). swapped: false when the
// frame's present was skipped (its picture was on screen already), so no vsync waited for it.
void timeWaitFrame(bool swapped = true);
double timeNow();          // monotonic seconds
void timeStepNext(double s);  // the next frame advances by exactly s seconds (a replayed step)
double timeDeltaExact();   // this frame's step at full precision (what a recording keeps)
void timeResume();         // after a pause: the time away does not count
bool timeFixed();          // a fixed step is in force

// ===== Input (input.cpp) =====================================================================
// Keys, controllers, scripted and replayed buttons all end in one button path.

void inputReset();         // every word zero, nothing held (start-up and shutdown)
// A key or controller event from SDL; repeat events are ignored by the caller. A release that
// comes before any frame has read its press is held back (see inputFrameStart).
void inputButtonEvent(int button, bool down);
// Once a frame's events and scripted buttons are in, where a recording closes the frame: a
// release held back for a press that an earlier frame read counts now, and this frame's
// presses count as read. The loop calls it once per frame that runs its frame functions.
void inputFrameStart();
int inputButtonForScancode(int scancode);  // engine button, or -1

// ===== Controllers (controller.cpp) ==========================================================

void controllersStartup();     // opens the controllers already plugged in; never fatal
void controllersShutdown();    // closes them and lets go of what they held
// Plug, unplug, button and stick events; false for an event that is not a controller's.
bool controllerEvent(const SDL_Event& e);

// ===== Console and errors (console.cpp) ======================================================

void consoleDraw();            // the recent lines over the frame, called by the loop last
void consoleShutdown();        // forgets the lines and the queued errors
void errorRaise(const char* what);  // queue an engine error (also printed); seen by the exit check
int errorCount();              // errors queued and not yet cleared
void errorsClear();            // forgets them (tests start from none)
// Where the console's text goes in a viewport of width by height pixels: the first row's
// top-left corner, below the top band that games keep for their status row; the glyph cell
// and the font's scale; how many cells fit across and how many rows down (at least one each).
// The newest rows are drawn when there are more than fit.
struct ConsoleLayout {
  int left, top, cellW, cellH, scale, columns, rows;
};
ConsoleLayout consoleLayout(int width, int height);
// One line as the rows it is drawn in, none longer than columns: broken at spaces where it can
// (the spaces at a break are dropped); a word longer than a row is cut where the row ends.
std::vector<std::string> consoleWrap(const std::string& line, int columns);
// The 5x8 glyph of a printable ASCII character: a byte per row, top row first, bit 4 the
// leftmost column. Null for any other character (drawn as a blank cell).
const unsigned char* consoleGlyph(char c);

// ===== Sound (sound.cpp) =====================================================================

int soundStartup();            // opens the mixer; falls back to a silent driver; never fatal
void soundShutdown();          // frees every sound and closes the mixer
unsigned soundDeviceId();      // the mixer's output device; 0 when not known
// An output device went away: reopen on the default device (or silent), loops carrying on.
// One that keeps going away at once is let go: silent, tried again at most once a second.
void soundDeviceRemoved(unsigned device);
// Why a WAV file's bytes are not a sound the mixer can hold, converted for a device of that
// rate, channel count and bytes a sample; empty when they are.
std::string soundCheckWav(const unsigned char* file, size_t size, int deviceRate,
                          int deviceChannels, int deviceBytes);
// What registration checks without a mixer: read, checked for the engine's own format, and
// decoded. Empty when the file is a sound, else why not.
std::string soundCheckFile(const char* path);

// ===== Images (images.cpp) ===================================================================

void imagesShutdown();         // frees textures and the registry while the GL context lives
// The GL context was lost and came back (a web page): every texture is read again from its
// file at its next bind.
void imagesContextRestored();

// ===== Views (views.cpp) =====================================================================
// The default camera that the loop sets before the frame functions, steered by the mouse.

void viewsDefaultCamera(int width, int height);  // perspective orbit camera around the origin
void viewsMouseDrag(int dx, int dy);             // orbits by a drag of dx, dy pixels
void viewsMouseWheel(int steps);                 // zooms by wheel steps, within limits
void viewsReset();                               // the starting orbit and distance again

// ===== Faces and collision (faces.cpp) =======================================================

// Fast paths on (the default) or off: off, every face is drawn and tested the plain way, which
// the benchmarks and tests compare them with.
void facesFastPaths(bool on);
void facesShutdown();          // forgets the constant meshes, freeing their data while the context lives

// ===== Random (random.cpp) ===================================================================

void randomReset();            // back to the start of qeRand01's sequence (tests)

// ===== Files (files.cpp) =====================================================================

FILE* fileOpen(const char* path, const char* mode);  // resolves like qeFileResolve; counted
void fileClose(FILE* f);       // only files from fileOpen; anything else is an engine error
int openFileCount();           // files open now, seen by the exit check

// The most a setting's file (QE_INPUT, QE_REPLAY) may hold.
constexpr size_t kSettingFileCap = 64u << 20;
// A file's bytes. A setting's file is held in the engine's allocator, so a test can make
// the read run out of memory (qeMemFailAt); an asset's in the C library's, so the game's
// allocations stay all the engine's allocator sees.
class FileBytes {
 public:
  enum From { Library, Engine };
  explicit FileBytes(From from = Library) : from_(from) {}
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() { release(); }
  const char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  friend std::string fileRead(const char*, size_t, FileBytes&, FileIdentity*);
  bool grow(size_t want);  // room for want bytes, the first size_ kept; false: out of memory
  void release();
  From from_;
  char* data_ = nullptr;
  size_t size_ = 0;
};
// Reads a whole regular file of at most cap bytes, the path taken as it is. Opened without
// waiting: a FIFO, a device or a folder is refused at once and never read. Empty on success,
// else why not, in a few words ("is a FIFO", "is larger than 64 MB", "out of memory", ...).
std::string fileRead(const char* path, size_t cap, FileBytes& out, FileIdentity* id = nullptr);
// Writes a whole file: into a new file beside it, renamed over it only once every byte is
// written and closed, so a reader never sees part of it. The target must be a regular file or
// new. Empty on success, else why not.
std::string fileWriteWhole(const std::string& path, const void* data, size_t size);
// Opens a file to write, created when missing and truncated only once known to be a regular
// file that is not keep (the file another setting reads). Null with why set.
FILE* fileOpenToWrite(const std::string& path, const FileIdentity* keep, std::string& why);
// The identity of the file a path names; not known when there is none.
FileIdentity fileIdentity(const char* path);
// The places a relative path is looked for, in order, as lines for a player: the folders as
// this run would try them.
std::string fileLookupText();

// ===== Program options (options.cpp) =========================================================

// Answers --help and --version before anything starts: the status the program ends with (0, or
// 2 for an option it does not know), or -1 when the game is to run. Other arguments are the
// game's, which ignores them.
int optionsAnswer(int argc, char** argv);
// The text the game's build gives (qe_program_about in qe/CMakeLists.txt): what the game is, its
// keys and buttons; and its version.
extern const char programAbout[];
extern const char programVersion[];

// ===== Debugger (debug.cpp) ==================================================================

bool debuggerAttached();       // a tracer is attached to this process right now

// ---- platform_linux.cpp / platform_windows.cpp / platform_web.cpp: what differs between the
// systems ----
// Exactly one is built, for the system the program runs on (the web's is a page, built with
// Emscripten). Paths and texts are UTF-8 on all; the Windows file calls are the wide-character
// ones.
int64_t platformNowNs();                 // monotonic clock, nanoseconds; time.cpp's only clock
// Sleeps until platformNowNs() reaches deadlineNs, in the system's sleep, never spinning; time.cpp
// paces the 60 Hz frames with it. Linux: clock_nanosleep to the absolute deadline. Windows: a
// high-resolution waitable timer (or a 1 ms timer period where that is missing).
void platformWaitUntil(int64_t deadlineNs);
// qeForever's loop where the system runs it: false on Linux and Windows, where qeForever loops
// itself. On the web the browser calls frame() once per frame (its picture shown as it returns)
// until it returns non-zero, and this returns true after that frame.
bool platformForever(int (*frame)());
// What qeEntryPoint returns, given its status: the status itself on Linux and Windows. On the
// web main's return reaches nobody once the browser has run the loop: the page is told.
int platformExitStatus(int status);
bool platformDebuggerAttached();         // a debugger is attached right now (start-up, breaks)
void platformDebugBreak();               // stops in the attached debugger
std::string platformWorkingFolder();     // the working folder with its trailing separator
bool platformAbsolutePath(const char* path);  // used as it is, not looked up (files.cpp)
bool platformFileExists(const char* path);
FILE* platformFileOpen(const char* path, const char* mode);  // fopen, for UTF-8 paths
// Opens a regular file and nothing else, never waiting for a FIFO's other end: to read
// (write false) or to write (created when missing, never truncated here). Null with why set
// ("is a FIFO", "is a device", "is a folder", the system's words); size and id filled in.
FILE* platformOpenRegular(const char* path, bool write, uint64_t* size, FileIdentity* id,
                          std::string& why);
bool platformTruncate(FILE* f);  // to no bytes, for a file opened by platformOpenRegular
// A new, empty file to write, never one that is there already (taken then says so).
FILE* platformCreateNew(const std::string& path, bool& taken, std::string& why);
bool platformReplace(const std::string& from, const std::string& to, std::string& why);
void platformRemove(const std::string& path);
FileIdentity platformFileIdentity(const char* path);  // not known when there is no such file
// What a path is when it is there: 0 none, 1 a regular file, 2 anything else.
int platformFileKind(const char* path);
const char* platformEnv(const char* name);    // a setting's value as UTF-8, or null
// The start-up's one-line errors where a player sees them (qeEntryPointWindows). Begin before
// start-up, End after it: with failed true, what start-up wrote to standard error is shown in a
// message box on Windows when standard error leads nowhere and QE_NO_DIALOG is not set (see
// docs/engine.md). Both do nothing on Linux.
void platformStartupBegin();
void platformStartupEnd(bool failed);
// Writes a text for whoever started the program: to standard output (error: standard error).
// A Windows GUI program has neither when started from a console: there the text goes to the
// console it was started from, if any.
void platformTextOut(const std::string& text, bool error);
// Puts the program's own icon on the window where the system keeps icons in programs: on
// Windows its first icon resource (the one Explorer shows), large and small at the sizes the
// system draws them. False where there is none (always on Linux): the window then gets the
// picture compiled into the engine.
bool platformProgramIcon(SDL_Window* window);
// Before the sound device opens: keeps the system's sound library from writing lines of its
// own to standard error when there is no device (ALSA does, on Linux); the engine says that in
// one line of its own (sound.cpp). Nothing elsewhere.
void platformQuietSoundLibrary();
// Names the window's class to the desktop, before the window is shown: on X11 its WM_CLASS
// (instance and class name both). Nothing on Windows, where no desktop goes by it.
void platformWindowClass(SDL_Window* window, const char* name);
// Before SDL's video starts: on Windows names the class SDL registers for its windows (the
// task bar and Wine go by it); nothing elsewhere.
void platformVideoClass(const char* name);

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
