// qe.h - the engine layer a game runs on (library `viviriv`): its whole public contract.
//
// One banner per service. Each operation says what it does, when it may be called and who
// relies on it. "Start-up" is the game's main function before it enters the loop; "a frame"
// is inside a frame function registered with qeObjAddFnc; "any time" needs neither.
// Int results follow one convention: negative on failure, zero or more on success.
// Everything runs on the one thread that entered the engine; nothing here locks.
#pragma once

#include <cstddef>
#include <cstdint>

// ===== Loop ===================================================================================
// The engine owns the process: it starts itself, calls the game's main function, and runs the
// frame loop when that function asks for it.

using QeMainFn = int (*)(int argc, char** argv);
using QeFrameFn = int (*)();

// Windows-style entry: splits cmdLine into arguments (blanks apart, "quoted parts" kept), then
// as qeEntryPoint. Called once, by the program's WinMain; flags are accepted and not needed.
int qeEntryPointWindows(void* hInstance, void* hPrevInstance, char* cmdLine, int nShowCmd,
                        QeMainFn gameMain, int flags);
// Portable entry, called once by the program's main(): starts the engine, calls
// gameMain(argc, argv), shuts down. Returns gameMain's result if negative, else 0; 1 when there
// is no display, 2 for a bad setting. Scripts and the end-to-end tests rely on these codes.
int qeEntryPoint(int argc, char** argv, QeMainFn gameMain, int flags);
// Registers fn to run once per frame, after the engine's default camera and before its console;
// 0 for a null fn, else a positive handle. At start-up, or in a frame (it first runs in the
// next one). A frame function that returns a negative value is dropped. The game's per-frame
// dispatch is one such function.
int qeObjAddFnc(QeFrameFn fn);
// Runs frames until the window is closed, Escape is pressed or QE_EXIT_AFTER frames have run,
// then returns 0. Called once from the game's main function after start-up.
// Frame order: present the previous picture, take events, set time and buttons, viewport,
// clear to black (depth 1), default camera, the frame functions, the console.
int qeForever();
// Negative (and says why on the console) while engine allocations are live, files are open or
// errors are queued. The game's main function asks it last, after freeing its objects; the
// tests rely on it to catch leaks and double frees.
int qefnCheckForCleanExit();
// Zero only while a debugger is attached (set at start-up; 1 before). The game's failure
// reports read it to decide whether to break.
extern int main_nobrk;
// Executes a debugger breakpoint; does nothing when no debugger is attached. Any time; the game
// calls it only when main_nobrk is zero.
void qeDebugBreak();

// ===== Embedding: tests and tools drive the same engine frame by frame =======================
// qeEntryPoint is these three around the game's main function; tests and benchmarks call them
// directly so that they can look between frames.

struct QeOptions {
  int windowWidth = 0;    // client size; 0 leaves the choice to the engine (sized for the screen)
  int windowHeight = 0;
  bool hidden = false;    // keep the window off screen (tests)
  bool readSettings = true;  // honour the QE_* environment settings
};
// Starts SDL, the window, the GL context, sound and the registries. 0 on success (also when
// already started: nothing changes); -1 when no window can be had (message already on stderr),
// -2 for a malformed setting. Must come before any other call that needs the window.
int qeStartup(const QeOptions& options, int argc, char** argv);
// Runs one frame in the order of qeForever. Returns 1 when the loop should end (or before
// start-up), else 0. While paused (P, Pause or a controller's Start in play, F1's controls,
// a replayed pause, or the window without the keyboard or minimised) it runs no frame function
// and shows the last picture under the engine's notice; paused for the window it first waits
// up to 0.1 s for events.
int qeFrameRun();
// The one way out: frees every engine resource (sounds, images, controllers, the window, the
// recording) and forgets the frame functions. Works from any partial start-up, which calls it
// itself on failure, and is safe to call twice. The clean-exit check belongs before it.
void qeShutdown();

// ===== Time ==================================================================================
// Set once per frame by the loop before the frame functions; reading it any number of times
// in a frame gives the same value. The game's moving objects keep the frame time of their last
// update and move by their velocity times the difference.

float qeTimeFrame();   // seconds since start, fixed for the whole frame; 0 in the first frame
float qeTimeDelta();   // seconds from the previous frame to this one; at most 0.1 in real time
// Fixed step: every frame advances frame time by exactly s seconds (0: real time again). Any
// time; QE_FIXED_STEP and the tests use it so that runs repeat exactly.
void qeTimeSetFixedStep(float s);

// ===== Input =================================================================================
// A button's word grows by 1 at each press and each release (key repeats ignored), so bit 0 is
// set while it is held and bit 1 flips at each release. Every press is read by some frame: a
// release that comes before any frame has read its press (a tap quicker than a frame) is held
// back until the next frame takes its input, so that tap reads held for exactly one frame and
// released from the next; a press that comes before a held-back release has counted makes
// both count at once, and the word reads held. Numbers outside 0..63 read 0. Words change only
// in the loop's event step (and by qeInpInject), so within a frame they hold still. Keys count
// by their place on the keyboard, controllers press the same buttons. P, Pause, F1, M, - and =
// (and the keypad's - and +) are the engine's, for the player's pause, controls and sound, and
// press no button; so is a controller's Start while the last frame drew faces (in play).
enum QeButton {
  QE_BTN_UP = 1, QE_BTN_DOWN = 2, QE_BTN_LEFT = 3, QE_BTN_RIGHT = 4,
  QE_BTN_KEY1 = 18, QE_BTN_SPACE = 21, QE_BTN_KEY0 = 22, QE_BTN_ENTER = 23,
  QE_BTN_COUNT = 64
};
// Button n's word. Any time; the game's controls read it each frame and compare it with the
// word they last acted on, so one press acts once however long it is held, and its screens
// act on bit 0, so even the quickest tap acts.
uint32_t qeInpButton(int n);
// Zeroes every word; a key held across the call reads released until it is let go and pressed,
// and a tap whose release is held back is over (it stays 0). In a frame; the game calls it
// when its screen changes, so a key that left one screen does nothing in the next.
void gpinpInit();
// Feeds a press or release through the same path as a real key (recorded like one, ignored
// during a replay). Any time after start-up; scripted input and the tests rely on it.
void qeInpInject(int button, bool down);

// ===== Sound =================================================================================
// Eight channels of named sounds. On a machine without a sound device the engine plays
// silently, and every call answers as it would with one.
enum : uint32_t {
  QE_SND_PRIORITY_MASK = 0xf,       // bits 0-3
  QE_SND_CHANNEL_SHIFT = 4,         // bits 4-11: mask of channels 0-7
  QE_SND_LOOP = 0x100000,
  QE_SND_COMMAND = 0x800000,        // path is a command word ("stopall"), not a file
};
constexpr int QE_SND_CHANNELS = 8;
// Registers (or replaces) a named sound, loading the file now (only checking it when silent).
// Negative when the file is missing or undecodable, or a command word is unknown; a failed
// call keeps the old entry. At start-up; the game registers its whole sound table there and
// reports each failure.
int qeSndNew(const char* name, uint32_t flags, int holdMs, const char* path);
// Plays on its channel (the first free one of its mask, else the lowest), replacing what plays
// there unless that is still within its own holdMs; a command entry runs its command ("stopall"
// silences every channel). Negative for an unknown name, which plays nothing. Any time after
// start-up; the game plays from its frame and relies on a sound cutting off whatever shares
// its channel.
int qeSndPlay(const char* name);
// Silences channel ch; a channel outside 0..7 is refused (negative). In a frame; the game stops
// a looping sound this way, which works because that sound has a channel of its own.
int qeSndChStop(int ch);

// ===== Images ================================================================================
// Records the name and path of a TGA; negative when the file cannot be found. Nothing is
// decoded yet, so it may come before the first frame: the game registers its image table at
// start-up.
int qeImgNew(const char* name, uint32_t flags, const char* path);
// Binds the image as the GL 2D texture, decoding it on first use (t = 0 at the top of the
// picture). Negative for an unknown name or an unreadable file, and nothing stays bound.
// A null name unbinds. In a frame (it needs the GL context); the game's overlay binds a picture
// before each textured quad and unbinds after.
int qeTexBind(const char* name);

// ===== Views =================================================================================
// The loop sets a default perspective camera before the frame functions; these replace it.
// In a frame, except qeCamLookAtM12f, which only computes.

int qefnSysCam2D();       // depth test off; x 0..1 left to right, y 0..1 top down; identity
                          // modelview. The game's overlay draws in this unit square.
int qefnSysCamBitmap();   // depth test off; pixels, y down. The game's flat drawing starts here.
// out (12 floats: translation, then a column-major 3x3) := the look-at view of eye, center, up;
// the identity (and negative) for a degenerate request. Any time; the game's camera uses it.
int qeCamLookAtM12f(float* out, const float* eye, const float* center, const float* up);
// Multiplies the current GL matrix by the pose m (12 floats as above). In a frame; the game
// loads each object's pose and its camera's view with it.
int qeGLM12f(const float* m);

// ===== Faces and collision ===================================================================
// A mesh face list holds, for each face in turn, its corner count and then its vertex indices.
// A mesh whose tables stay the same from call to call (a constant table) is drawn and tested
// faster; a table its caller changes is drawn and tested as it is at each call, and the results
// are the same as the plain way's.

// Draws one GL polygon per face in the current polygon mode. In a frame; the game draws every
// wireframe object with it.
int qeDrawFaces(const float* verts, const int* faces, int faceCount);
// The segment start->end against the mesh placed by pose: index of the nearest face that the
// segment enters from its front (first three corners counter-clockwise), with the hit point and
// normal in world space and the fraction along the segment when asked (any output may be null).
// Negative for no hit and for a segment shorter than 1e-5. Any time; the game's collision pass
// decides every hit with it.
int qeColSegPoly(float* hitPoint, float* hitNormal, float* hitFraction, const float* start,
                 const float* end, const float* pose, const float* verts, const int* faces,
                 int faceCount);

// A wire sphere: rings of latitude around the z axis and lines of longitude from pole to pole,
// the same on every system and backend. In a frame; the game draws small objects with it.
void qeWireSphere(double radius, int slices, int stacks);

// ===== Random ================================================================================
// One sequence from process start, the same in every run, so a recorded session replays to the
// same frames. Any time; the game's random placements and motions draw from it.
float qeRand01();                          // in [0, 1]; the same sequence in every run
float qeRandMinMaxf(float min, float max); // min + (max - min) * qeRand01()
float MathCosSinf(float a, float* s);      // returns cos a, stores sin a (when s is not null)
float MathTanf(float a);                   // tan a; radians, like MathCosSinf

// ===== Window ================================================================================
// Client area in pixels (in fullscreen, the 4:3 picture between the bars); negative before the
// window exists. Any time after start-up; the game's camera takes its aspect from it and its
// window lock its height.
int qeGetWindowSize(float* w, float* h);
// Sets the client size, keeping the window's place; ignored in fullscreen. Asking for the
// current size does nothing, so the game's window lock may call it every frame.
int qeWindowSize(int w, int h);

// ===== Lists =================================================================================
// Intrusive, circular, doubly linked. A head has type 0 and links to itself when empty; walks
// run from head.next until they meet a node of type 0. Any time; the game keeps its objects on
// such lists, and a node whose storage is still all zero counts as on no list.
struct qeListBase {
  qeListBase* next;
  qeListBase* prev;
  int type;

  void linkMakeHead();                // an empty list
  void linkMakeNode(int nodeType);    // a node on no list, type nodeType (non-zero)
  void headAddLast(qeListBase* node); // append node to this list (taken off any other first)
  void linkUnlink();                  // off its list; harmless on a node already off
  qeListBase* headFirstUnlink();      // the first node taken off, or null when empty
};

// ===== Memory ================================================================================
// A game's objects derive from qe, so their `new` comes from here: zero-filled storage, or null
// when none can be had (the constructor is then not run). Any time; counted for the clean-exit
// check, and a delete of a pointer not from here (or freed twice) is an engine error, not a
// crash.
class qe {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;
};
// For tests and tools: the allocation-failure tests fail each allocation in turn with these.
size_t qeMemLiveCount();        // allocations not yet freed
size_t qeMemAllocCount();       // allocations made since start (successful or not)
// Makes the nth allocation from now fail (1 = the next one); 0 turns failure off.
void qeMemFailAt(size_t n);

// ===== Text ==================================================================================
// Formatted text to standard output and to the on-screen console (recent lines, fading, each
// wrapped at the window's width, below the window's top band), which the loop draws over every
// frame. Returns the length written. Any time; the game reports its failures with it.
// (On Windows the C++ runtime formats as the C standard says, %zu included: gnu_printf.)
#if defined(__MINGW32__)
int qePrintf(const char* fmt, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
int qePrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#endif

// ===== Files =================================================================================
// Resolves a relative path against the working folder, then the program's own folder, then the
// data folder that the game's build names beside an installed program. Writes the path that
// exists into out; negative when none exists. Any time; sound and image registration find
// their files through it.
int qeFileResolve(const char* path, char* out, size_t outSize);
