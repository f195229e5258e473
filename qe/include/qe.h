// qe.h - the engine layer the game runs on (library `viviriv`).
//
// One banner per service. Each operation says what it returns and who relies on it.
// Int results follow one convention: negative on failure, zero or more on success.
// Everything runs on the one thread that entered the engine.
#pragma once

#include <cstddef>
#include <cstdint>

// ===== Loop ===================================================================================
// The engine owns the process: it starts itself, calls the game's main function, and runs the
// frame loop when that function asks for it.

using QeMainFn = int (*)(int argc, char** argv);
using QeFrameFn = int (*)();

// Windows-style entry: splits cmdLine into arguments, then as qeEntryPoint.
int qeEntryPointWindows(void* hInstance, void* hPrevInstance, char* cmdLine, int nShowCmd,
                        QeMainFn gameMain, int flags);
// Portable entry used by main(): starts the engine, calls gameMain(argc, argv), shuts down.
// Returns gameMain's result if negative, else 0; 1 when there is no display, 2 for a bad setting.
int qeEntryPoint(int argc, char** argv, QeMainFn gameMain, int flags);
// Registers fn to run once per frame; 0 on failure, else a positive handle. A frame function
// that returns a negative value is dropped.
int qeObjAddFnc(QeFrameFn fn);
// Runs frames until the window is closed, Escape is pressed or QE_EXIT_AFTER frames have run.
// Frame order: present the previous picture, take events, set time and buttons, viewport,
// clear to black (depth 1), default camera, the frame functions, the console.
int qeForever();
// Negative while engine allocations are live, files are open or errors are queued.
int qefnCheckForCleanExit();
// Zero only while a debugger is attached (set at start-up).
extern int main_nobrk;
// Executes a debugger breakpoint. The game calls it only when main_nobrk is zero.
void qeDebugBreak();

// ===== Embedding: tests and tools drive the same engine frame by frame =======================

struct QeOptions {
  int windowWidth = 0;    // client size; 0 leaves the choice to the engine (1024x768 or smaller)
  int windowHeight = 0;
  bool hidden = false;    // keep the window off screen (tests)
  bool readSettings = true;  // honour the QE_* environment settings
};
// Starts SDL, the window, the GL context, sound and the registries. 0 on success;
// -1 when no window can be had (message already on stderr), -2 for a malformed setting.
int qeStartup(const QeOptions& options, int argc, char** argv);
// Runs one frame in the order of qeForever. Returns 1 when the loop should end, else 0.
int qeFrameRun();
// Frees every engine resource; safe to call twice.
void qeShutdown();

// ===== Time ==================================================================================
float qeTimeFrame();   // seconds since start, fixed for the whole frame
float qeTimeDelta();   // seconds from the previous frame to this one
// Fixed step: every frame advances frame time by exactly s seconds (0: real time again).
void qeTimeSetFixedStep(float s);

// ===== Input =================================================================================
// A button's word grows by 1 at each press and each release (key repeats ignored), so bit 0 is
// set exactly while it is held and bit 1 flips at each release. Numbers outside 0..63 read 0.
enum QeButton {
  QE_BTN_UP = 1, QE_BTN_DOWN = 2, QE_BTN_LEFT = 3, QE_BTN_RIGHT = 4,
  QE_BTN_KEY1 = 18, QE_BTN_SPACE = 21, QE_BTN_KEY0 = 22, QE_BTN_ENTER = 23,
  QE_BTN_COUNT = 64
};
uint32_t qeInpButton(int n);
// Zeroes every word; a key held across the call reads released until it is let go and pressed.
void gpinpInit();
// Feeds a press or release through the same path as a real key (scripted input, tests).
void qeInpInject(int button, bool down);

// ===== Sound =================================================================================
enum : uint32_t {
  QE_SND_PRIORITY_MASK = 0xf,       // bits 0-3
  QE_SND_CHANNEL_SHIFT = 4,         // bits 4-11: mask of channels 0-7
  QE_SND_LOOP = 0x100000,
  QE_SND_COMMAND = 0x800000,        // path is a command word ("stopall"), not a file
};
constexpr int QE_SND_CHANNELS = 8;
// Registers (or replaces) a named sound. Negative when the file is missing or undecodable.
int qeSndNew(const char* name, uint32_t flags, int holdMs, const char* path);
// Plays on its channel, replacing what plays there unless within holdMs. Unknown name: nothing.
int qeSndPlay(const char* name);
// Silences channel ch; a channel outside 0..7 is refused (negative).
int qeSndChStop(int ch);

// ===== Images ================================================================================
// Records the name and path of a TGA; negative when the file cannot be found.
int qeImgNew(const char* name, uint32_t flags, const char* path);
// Binds the image as the GL 2D texture, decoding it on first use (t = 0 at the top of the
// picture). Negative for an unknown name or an unreadable file, and nothing stays bound.
// A null name unbinds.
int qeTexBind(const char* name);

// ===== Views =================================================================================
int qefnSysCam2D();       // depth test off; x 0..1 left to right, y 0..1 top down; identity modelview
int qefnSysCamBitmap();   // depth test off; pixels, y down
// out (12 floats: translation, then a column-major 3x3) := the look-at view of eye, center, up.
int qeCamLookAtM12f(float* out, const float* eye, const float* center, const float* up);
// Multiplies the current GL matrix by the pose m (12 floats as above).
int qeGLM12f(const float* m);

// ===== Faces and collision ===================================================================
// A mesh face list holds, for each face in turn, its corner count and then its vertex indices.
// Draws one GL polygon per face.
int qeDrawFaces(const float* verts, const int* faces, int faceCount);
// The segment start->end against the mesh placed by pose: index of the nearest face that the
// segment enters from its front (first three corners counter-clockwise), with the hit point and
// normal in world space and the fraction along the segment when asked (any output may be null).
// Negative for no hit and for a segment shorter than 1e-5.
int qeColSegPoly(float* hitPoint, float* hitNormal, float* hitFraction, const float* start,
                 const float* end, const float* pose, const float* verts, const int* faces,
                 int faceCount);

// The wire sphere of a shot: glutWireSphere when freeglut could start (it needs an X display),
// otherwise the engine's own sphere of the same shape.
bool qeGlutReady();
void qeWireSphere(double radius, int slices, int stacks);

// ===== Random ================================================================================
float qeRand01();                          // in [0, 1]; the same sequence in every run
float qeRandMinMaxf(float min, float max); // min + (max - min) * qeRand01()
float MathCosSinf(float a, float* s);      // returns cos a, stores sin a (when s is not null)
float MathTanf(float a);

// ===== Window ================================================================================
// Client area in pixels; negative before the window exists.
int qeGetWindowSize(float* w, float* h);
// Sets the client size, keeping the window's place. Asking for the current size does nothing.
int qeWindowSize(int w, int h);

// ===== Lists =================================================================================
// Intrusive, circular, doubly linked. A head has type 0 and links to itself when empty; walks
// run from head.next until they meet a node of type 0.
struct qeListBase {
  qeListBase* next;
  qeListBase* prev;
  int type;

  void linkMakeHead();                // an empty list
  void linkMakeNode(int nodeType);    // a node on no list, type nodeType (non-zero)
  void headAddLast(qeListBase* node); // append node to this list
  void linkUnlink();                  // off its list; harmless on a node already off
  qeListBase* headFirstUnlink();      // the first node taken off, or null when empty
};

// ===== Memory ================================================================================
// World objects derive from qe, so `new Rock` comes from here: zero-filled storage, or null when
// none can be had (the constructor is then not run). Counted for the clean-exit check.
class qe {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;
};
size_t qeMemLiveCount();        // allocations not yet freed
size_t qeMemAllocCount();       // allocations made since start (successful or not)
// Makes the nth allocation from now fail (1 = the next one); 0 turns failure off.
void qeMemFailAt(size_t n);

// ===== Text ==================================================================================
// Formatted text to standard output and to the on-screen console (recent lines, fading).
int qePrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ===== Files =================================================================================
// Resolves a relative path against the working folder, then the program's own folder.
// Writes the path that exists into out; negative when neither exists.
int qeFileResolve(const char* path, char* out, size_t outSize);
