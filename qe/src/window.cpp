// The window and its OpenGL context, which the drawing room (gfx/) starts on and ends before it
// goes.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "faces.h"
#include "files.h"
#include "gfx/gfx.h"
#include "platform.h"
#include "qe.h"
#include "seams.h"
#include "window.h"

namespace {

// The engine names no game: the title the player sees, on the window and on a message box,
// comes from the game's build.
#ifndef QE_WINDOW_TITLE
#error "the game's build defines QE_WINDOW_TITLE, the window's title"
#endif
constexpr const char* kTitle = QE_WINDOW_TITLE;
// ...and so does the class by which a desktop ties the window to its desktop entry; the window
// gets it before it is shown.
#ifndef QE_WINDOW_CLASS
#error "the game's build defines QE_WINDOW_CLASS, the window's class"
#endif
constexpr const char* kClass = QE_WINDOW_CLASS;
constexpr int kWidth = 1024, kHeight = 768;
// Below this the frustum and the overlay stop making sense; a zero height would divide by 0.
constexpr int kMinWidth = 160, kMinHeight = 120;

struct {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool hidden = false;
  int drawW = -1, drawH = -1;  // the client size in pixels, refreshed once per frame
  bool fullscreen = false;
  int savedW = 0, savedH = 0, savedX = 0, savedY = 0;  // the window to return to, in units
  // Frames left to bring the window back to savedX, savedY after fullscreen (see windowReturn);
  // the first refresh, in the same frame as the switch, is skipped.
  int returnTries = 0;
  bool returnSkip = false;
  // Keys taken for fullscreen: their release must not reach the buttons either.
  bool taken[SDL_NUM_SCANCODES] = {};
  int textScale = 1;  // the screen's scale, for the engine's own text
} win;

// Sized for the screen it opens on; 1024x768 where the screen cannot be asked.
void chooseSize(int& w, int& h) {
  w = kWidth;
  h = kHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  qei::windowFirstSize(usable.w, usable.h, w, h);
}

// The scale of the screen the window is on, found once it is open.
int screenScale() {
  float dpi = 0.0f;
  int display = SDL_GetWindowDisplayIndex(win.window);
  if (SDL_GetDisplayDPI(display < 0 ? 0 : display, nullptr, nullptr, &dpi) != 0 || dpi <= 0.0f)
    dpi = qei::platformScreenDpi(win.window);
  double scale = dpi > 0.0f ? dpi / 96.0 : 1.0;
  int unitsW = 0, unitsH = 0, pixW = 0, pixH = 0;
  SDL_GetWindowSize(win.window, &unitsW, &unitsH);
  SDL_GL_GetDrawableSize(win.window, &pixW, &pixH);
  if (unitsH > 0 && pixH > unitsH) scale = std::max(scale, static_cast<double>(pixH) / unitsH);
  return std::max(1, static_cast<int>(std::lround(scale)));
}

// The game's icon, for the task bar and the window switcher: on Windows the program's own (it
// carries the icon at every size the system draws), else the picture compiled in from the
// game's build. A picture that cannot be read costs the icon and nothing else.
void setIcon() {
  if (qei::platformProgramIcon(win.window)) return;
  SDL_RWops* rw = SDL_RWFromConstMem(qei::windowIconPng, static_cast<int>(qei::windowIconPngSize));
  SDL_Surface* icon = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
  if (!icon) return;
  SDL_SetWindowIcon(win.window, icon);
  SDL_FreeSurface(icon);
}

// The drawing room's programs, kept in the user's cache folder between starts (gfx.h); the
// folder is made only when something is kept in it.
constexpr size_t kMaxProgramBytes = 1u << 20;

bool loadProgram(const std::string& name, std::string& bytes) {
  std::string folder = qei::platformCacheFolder(kClass, false);
  qei::FileBytes file;
  if (folder.empty() || !qei::fileRead((folder + name).c_str(), kMaxProgramBytes, file).empty())
    return false;
  bytes.assign(file.data(), file.size());
  return true;
}

// A file that cannot be written costs the next start a compile, and nothing else.
void saveProgram(const std::string& name, const std::string& bytes) {
  std::string folder = qei::platformCacheFolder(kClass, true);
  if (!folder.empty()) qei::fileWriteWhole(folder + name, bytes.data(), bytes.size());
}

}  // namespace

SDL_Window* qei::window() { return win.window; }
const char* qei::windowTitle() { return kTitle; }
const char* qei::windowClass() { return kClass; }

void qeWireSphere(double radius, int slices, int stacks) {
  if (slices < 1 || stacks < 1 || !(radius > 0.0)) return;
  gfx::wireSphere(radius, slices, stacks);
}

int qeGetWindowSize(float* w, float* h) {
  if (qei::seams.windowSizeRead) return qei::seams.windowSizeRead(w, h);
  if (!win.window) return -1;
  qei::Area a = qei::windowArea();
  if (w) *w = static_cast<float>(a.w);
  if (h) *h = static_cast<float>(a.h);
  return 0;
}

// A game that locks its window's shape calls this every frame; when nothing changes it must
// cost nothing and must not raise the window over whatever the user is doing.
int qeWindowSize(int w, int h) {
  if (qei::seams.windowSizeAsked) qei::seams.windowSizeAsked(w, h);
  if (!win.window || w <= 0 || h <= 0) return -1;
  // Fullscreen: the screen decides the size, and the 4:3 area reported is already locked.
  if (win.fullscreen) return 0;
  if (w == win.drawW && h == win.drawH) return 0;
  int winW = 0, winH = 0, x = 0, y = 0;
  SDL_GetWindowSize(win.window, &winW, &winH);
  SDL_GetWindowPosition(win.window, &x, &y);
  qei::pixelsToUnits(w, h, winW, winH, win.drawW, win.drawH, w, h);
  SDL_SetWindowSize(win.window, w, h);
  int nx = 0, ny = 0;
  SDL_GetWindowPosition(win.window, &nx, &ny);
  if (nx != x || ny != y) SDL_SetWindowPosition(win.window, x, y);
  if (!win.hidden) SDL_RaiseWindow(win.window);
  qei::windowRefreshSize();
  return 0;
}

namespace qei {

int windowTextScale() { return win.window ? win.textScale : 1; }

void windowFirstSize(int usableW, int usableH, int& w, int& h) {
  h = usableH * 3 / 4;
  if (h * 4 / 3 > usableW * 9 / 10) h = usableW * 9 / 10 * 3 / 4;
  h = std::max(h, kMinHeight);
  w = h * 4 / 3;
}

// SDL sizes windows in screen units, which differ from pixels on high-density displays.
void pixelsToUnits(int pixW, int pixH, int winW, int winH, int drawW, int drawH, int& outW,
                   int& outH) {
  outW = pixW;
  outH = pixH;
  if (drawW <= 0 || drawH <= 0 || winW <= 0 || winH <= 0) return;
  if (winW == drawW && winH == drawH) return;
  outW = static_cast<int>(std::lround(static_cast<double>(pixW) * winW / drawW));
  outH = static_cast<int>(std::lround(static_cast<double>(pixH) * winH / drawH));
  outW = outW < 1 ? 1 : outW;
  outH = outH < 1 ? 1 : outH;
}

Area letterbox(int drawW, int drawH) {
  if (drawW <= 0 || drawH <= 0) return Area{0, 0, drawW, drawH};
  // The width from the height exactly as a caller's 4:3 lock truncates it, so a caller given
  // this area asks for this area.
  int h = drawH;
  int w = static_cast<int>(h * 4.0 / 3.0);
  if (w > drawW) {
    h = static_cast<int>(drawW * 3.0 / 4.0);
    w = static_cast<int>(h * 4.0 / 3.0);
    while (w > drawW && h > 1) w = static_cast<int>(--h * 4.0 / 3.0);
  }
  if (w < 1 || h < 1) return Area{0, 0, drawW, drawH};
  return Area{(drawW - w) / 2, (drawH - h) / 2, w, h};
}

Area windowArea() {
  if (win.fullscreen) return letterbox(win.drawW, win.drawH);
  return Area{0, 0, win.drawW, win.drawH};
}

bool windowFullscreen() { return win.fullscreen; }

void windowSetFullscreen(bool on) {
  if (!win.window || on == win.fullscreen) return;
  if (on) {
    SDL_GetWindowSize(win.window, &win.savedW, &win.savedH);
    SDL_GetWindowPosition(win.window, &win.savedX, &win.savedY);
    // Fullscreen is the window manager's to grant; without one (a bare X server) the window
    // would keep its size while SDL reports the screen's. Covering the screen first makes the
    // picture right either way.
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(win.window), &screen) == 0) {
      SDL_SetWindowBordered(win.window, SDL_FALSE);
      SDL_SetWindowPosition(win.window, screen.x, screen.y);
      SDL_SetWindowSize(win.window, screen.w, screen.h);
    }
    if (SDL_SetWindowFullscreen(win.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      std::fprintf(stderr, "game: cannot go fullscreen: %s\n", SDL_GetError());
      SDL_SetWindowBordered(win.window, SDL_TRUE);
      SDL_SetWindowSize(win.window, win.savedW, win.savedH);
      SDL_SetWindowPosition(win.window, win.savedX, win.savedY);
      windowRefreshSize();
      return;
    }
    win.fullscreen = true;
  } else {
    SDL_SetWindowFullscreen(win.window, 0);
    win.fullscreen = false;
    SDL_SetWindowBordered(win.window, SDL_TRUE);
    SDL_SetWindowSize(win.window, win.savedW, win.savedH);
    SDL_SetWindowPosition(win.window, win.savedX, win.savedY);
    win.returnTries = 3;
    win.returnSkip = true;
  }
  windowRefreshSize();
}

bool windowKey(const SDL_KeyboardEvent& key) {
  SDL_Scancode sc = key.keysym.scancode;
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return false;
  if (key.type == SDL_KEYUP) {
    bool wasTaken = win.taken[sc];
    win.taken[sc] = false;
    return wasTaken;
  }
  bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
  if (sc != SDL_SCANCODE_F11 && !(enter && (key.keysym.mod & KMOD_ALT))) return false;
  win.taken[sc] = true;
  windowSetFullscreen(!win.fullscreen);
  return true;
}

int windowOpen(const QeOptions& options) {
  int w = options.windowWidth, h = options.windowHeight;
  if (w <= 0 || h <= 0) chooseSize(w, h);
  gfx::contextAttributes();
  // Hidden until it has its class and icon: a desktop takes both as it maps the window.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                 SDL_WINDOW_HIDDEN;
  for (int depth : {24, 16}) {
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
    win.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  flags);
    if (!win.window) break;
    win.context = SDL_GL_CreateContext(win.window);
    if (win.context) break;
    SDL_DestroyWindow(win.window);
    win.window = nullptr;
  }
  if (!win.window || !win.context) {
    std::fprintf(stderr, "game: cannot open an OpenGL window: %s\n", SDL_GetError());
    win.window = nullptr;
    return -1;
  }
  SDL_GL_MakeCurrent(win.window, win.context);
  gfx::programStore({loadProgram, saveProgram});
  if (!gfx::contextStart()) {
    std::fprintf(stderr, "game: cannot draw with %s in this OpenGL context: %s\n",
                 gfx::backendName(), SDL_GetError());
    SDL_GL_DeleteContext(win.context);
    SDL_DestroyWindow(win.window);
    win.context = nullptr;
    win.window = nullptr;
    return -1;
  }
  platformWindowClass(win.window, kClass);
  setIcon();
  if (!options.hidden) SDL_ShowWindow(win.window);
  // A size asked for explicitly (small test windows) may be below the usual floor.
  SDL_SetWindowMinimumSize(win.window, w < kMinWidth ? w : kMinWidth,
                           h < kMinHeight ? h : kMinHeight);
  win.hidden = options.hidden;
  windowRefreshSize();
  win.textScale = screenScale();
  return 0;
}

void windowClose() {
  if (win.context) {
    facesShutdown();     // the meshes' data belong to this context
    gfx::contextEnd();
    SDL_GL_DeleteContext(win.context);
  }
  if (win.window) SDL_DestroyWindow(win.window);
  win.context = nullptr;
  win.window = nullptr;
  win.drawW = win.drawH = -1;
  win.textScale = 1;
  win.fullscreen = false;
  win.returnTries = 0;
  win.returnSkip = false;
  for (bool& t : win.taken) t = false;
}

// Back from fullscreen, a window manager puts its frame back around the window after SDL has
// placed it, so SDL places the window as if it had none and the frame pushes it by its own
// width and title (openbox: 1 px right, 20 px down on every round trip). Once the frame's
// extents have arrived with the next frame's events, SDL counts them: placing it once more then
// puts the window where it was. A few tries at most, for a manager that keeps windows where it
// likes.
static void windowReturn() {
  if (win.returnSkip) {
    win.returnSkip = false;
    return;
  }
  int x = 0, y = 0;
  SDL_GetWindowPosition(win.window, &x, &y);
  if (x == win.savedX && y == win.savedY) {
    win.returnTries = 3;
    return;
  }
  --win.returnTries;
  SDL_SetWindowPosition(win.window, win.savedX, win.savedY);
}

void windowRefreshSize() {
  if (!win.window) return;
  if (win.returnTries > 0 && !win.fullscreen) windowReturn();
  SDL_GL_GetDrawableSize(win.window, &win.drawW, &win.drawH);
}

bool windowHidden() { return win.hidden; }

int windowRefreshRate() {
  if (!win.window) return 0;
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(win.window);
  if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
  return mode.refresh_rate;
}

}  // namespace qei
