// The player's own keys, which the game never sees: pause, the controls on screen and the
// sound's level. While the game is paused no frame function runs, the clock and the sound stand
// still, and the last picture is shown again under a notice; a recording notes how long.
#include "pause.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console.h"
#include "controller.h"
#include "gfx/gfx.h"
#include "platform.h"
#include "qe.h"
#include "replay.h"
#include "sound.h"
#include "timing.h"
#include "window.h"

namespace {

constexpr float kHintSeconds = 5.0f;      // the title's line about the controls, from start
constexpr Uint64 kLevelNoticeMs = 1500;   // the sound's level, after each change

const float kWhite[3] = {1.0f, 1.0f, 1.0f};
const float kGreen[3] = {0.6f, 1.0f, 0.6f};
const float kGrey[3] = {0.85f, 0.85f, 0.85f};  // the hint: quieter than a notice

struct {
  bool scripted = false;    // frames counted, not lived: never paused for the window
  bool replaying = false;   // the recording's pauses play, the player's keys pause nothing
  const std::vector<qei::PauseSpan>* spans = nullptr;
  size_t nextSpan = 0;
  long spanLeft = 0;        // frames of the replayed stretch still to show
  bool spanControls = false;
  bool player = false;      // paused by the player
  bool away = false;        // paused for the window
  bool controls = false;    // the controls are shown
  bool holding = false;     // paused: the sound is held and the picture kept
  bool facesDrawn = false;  // this frame drew the world
  bool inPlay = false;      // the last frame that ran drew the world: the game is in play
  bool startTaken = false;  // a controller's Start paused or resumed: its release is ours too
  bool hintOver = false;    // play began, or the hint's time is up
  Uint64 levelShownMs = 0;  // when the sound's level changed; 0: not shown
  bool touch = false;       // a page's touch controls are in use
  int controlsTop = 0;      // rows at the picture's top that the page's own bar covers
} ps;

void hold() {
  Mix_Pause(-1);
  gfx::frameHold();
  ps.holding = true;
}

void release() {
  Mix_Resume(-1);
  qei::timeResume();
  gfx::frameRelease();
  ps.holding = false;
}

// Scale of the notices' letters: a font pixel is at least 2 screen pixels (letters 14 high)
// times the screen's scale, and grows with the picture so that the letters stay about a 32nd
// of its height.
int textScale(int height) { return std::max(2 * qei::windowTextScale(), height / 225); }

// The rows a box of lines at scale s takes (the first at firstScale), centred on its text: the
// text and the box's margin of 6 s above and below it.
int boxRows(size_t lines, int s, int firstScale) {
  return 10 * firstScale + 10 * s * static_cast<int>(lines - 1) + 12 * s;
}

// Lines centred in a dark box in the viewport's rows from top down; the first may be larger.
void drawBox(const std::vector<std::string>& lines, int width, int top, int height, int s,
             int firstScale, bool leftAligned) {
  int lineH = 10 * s, firstH = 10 * firstScale;
  int boxW = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    boxW = std::max(boxW, qei::overlayTextWidth(lines[i], i == 0 ? firstScale : s));
  int boxH = firstH + lineH * static_cast<int>(lines.size() - 1);
  int pad = 2 * s * 3;
  int x = (width - boxW) / 2, y = top + (height - top - boxH) / 2;
  qei::overlayBox(x - pad, y - pad, boxW + 2 * pad, boxH + 2 * pad - 2 * s, 0.75f);
  for (size_t i = 0; i < lines.size(); ++i) {
    int scale = i == 0 ? firstScale : s;
    int w = qei::overlayTextWidth(lines[i], scale);
    int lx = i == 0 || !leftAligned ? (width - w) / 2 : x;
    qei::overlayText(lines[i], lx, y, scale, i == 0 ? kWhite : kGreen);
    y += i == 0 ? firstH : lineH;
  }
}

bool controllerInUse() { return qei::controllersInUse() > 0; }

std::string resumeLine() { return controllerInUse() ? "P or Start: resume" : "P: resume"; }

std::string levelLine() {
  if (qei::soundMuted()) return "Sound off (M: on)";
  return "Sound " + std::to_string(qei::soundLevel() * 100 / qei::kSoundSteps) + "%";
}

// The sound's level for a moment after it changed, along the picture's bottom.
void drawLevel(int width, int height) {
  if (!ps.levelShownMs) return;
  if (SDL_GetTicks64() - ps.levelShownMs > kLevelNoticeMs) {
    ps.levelShownMs = 0;
    return;
  }
  int s = textScale(height);
  std::string line = levelLine();
  int w = qei::overlayTextWidth(line, s);
  int x = (width - w) / 2, y = height - 16 * s;
  qei::overlayBox(x - 2 * s, y - 2 * s, w + 4 * s, 11 * s, 0.75f);
  qei::overlayText(line, x, y, s, kGreen);
}

// The table of the controls at the notices' scale, or smaller where it would not fit the rows
// the page leaves it (a small picture on a dense screen, the page's bar over its top).
void drawControls(int width, int height) {
  std::vector<std::string> lines = qei::pauseControlsText(controllerInUse(), ps.touch);
  int top = std::clamp(ps.controlsTop, 0, height / 2);
  auto fits = [&](int s) {
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, qei::overlayTextWidth(l, s));
    return widest + 12 * s <= width && boxRows(lines.size(), s, s) <= height - top;
  };
  int s = textScale(height);
  while (s > 1 && !fits(s)) --s;
  drawBox(lines, width, top, height, s, s, true);
}

void drawPaused(bool controls) {
  int width = 0, height = 0;
  qei::overlayBegin(width, height);
  int s = textScale(height);
  if (controls)
    drawControls(width, height);
  else
    drawBox({"PAUSED", resumeLine()}, width, 0, height, s, 2 * s, false);
  drawLevel(width, height);
  qei::overlayEnd();
}

void togglePlayer() {
  if (ps.replaying || ps.controls) return;
  if (ps.player)
    ps.player = false;
  else if (ps.inPlay)
    ps.player = true;
}

void setLevel(bool muted, int level) {
  qei::soundSetMix(muted, level);
  ps.levelShownMs = std::max<Uint64>(1, SDL_GetTicks64());
  qei::platformSoundChanged(qei::soundMuted(), qei::soundLevel());
}

void toggleControls() {
  if (!ps.replaying) ps.controls = !ps.controls;
}

}  // namespace

namespace qei {

void pauseStart(const Settings& settings, bool scripted) {
  // A run that ended paused: its mixer is gone, the next one starts unpaused.
  if (ps.holding) gfx::frameRelease();
  // The page says these once, and they hold for the page's life.
  bool touch = ps.touch;
  int controlsTop = ps.controlsTop;
  ps = {};
  ps.touch = touch;
  ps.controlsTop = controlsTop;
  ps.scripted = scripted;
  ps.replaying = settings.replay;
  ps.spans = settings.replay ? &settings.replayPauses : nullptr;
}

bool pauseKey(int scancode, bool down) {
  switch (scancode) {
    case SDL_SCANCODE_P:
    case SDL_SCANCODE_PAUSE:
      if (down) togglePlayer();
      return true;
    case SDL_SCANCODE_F1:
      if (down) toggleControls();
      return true;
    case SDL_SCANCODE_M:
      if (down) setLevel(!soundMuted(), soundLevel());
      return true;
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS:
      if (down) setLevel(false, soundLevel() - 1);
      return true;
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_KP_PLUS:
      if (down) setLevel(false, soundLevel() + 1);
      return true;
    default: return false;
  }
}

bool pauseStartButton(bool down) {
  if (!down) {
    bool taken = ps.startTaken;
    ps.startTaken = false;
    return taken;
  }
  if (ps.replaying || ps.controls || !(ps.player || ps.inPlay)) return false;
  togglePlayer();
  ps.startTaken = true;
  return true;
}

void pauseAway(bool away) { ps.away = away && !ps.scripted; }

bool pauseWaits() { return ps.away; }

bool pauseFrame(long frame) {
  if (ps.spanLeft == 0 && ps.spans && ps.nextSpan < ps.spans->size() &&
      (*ps.spans)[ps.nextSpan].after == frame) {
    const PauseSpan& span = (*ps.spans)[ps.nextSpan++];
    ps.spanLeft = span.frames;
    ps.spanControls = span.controls;
  }
  bool replayed = ps.spanLeft > 0;
  if (!replayed && !ps.player && !ps.away && !ps.controls) {
    if (ps.holding) release();
    return false;
  }
  if (!ps.holding) hold();
  bool controls = replayed ? ps.spanControls : ps.controls;
  if (replayed) --ps.spanLeft;
  recordPaused(controls);
  if (!gfx::frameRepeat()) {
    // Nothing to show again (no frame yet): the notice over black.
    Area a = windowArea();
    gfx::beginFrame(a.x, a.y, a.w, a.h);
  }
  drawPaused(controls);
  return true;
}

bool pauseReplayPending(long frame) {
  return ps.spanLeft > 0 ||
         (ps.spans && ps.nextSpan < ps.spans->size() && (*ps.spans)[ps.nextSpan].after == frame);
}

void pauseFacesDrawn() { ps.facesDrawn = true; }

void pauseFrameRan() {
  ps.inPlay = ps.facesDrawn;
  ps.facesDrawn = false;
  if (ps.inPlay || qeTimeFrame() >= kHintSeconds) ps.hintOver = true;
}

void pauseNotices() {
  bool hint = !ps.hintOver;
  if (!hint && !ps.levelShownMs) return;
  int width = 0, height = 0;
  overlayBegin(width, height);
  if (hint) {
    // A touch player has no F1: the page's "?" shows the same table. On touch the hint sits
    // right under the title's prompt, where the page's controls never are (they take the
    // picture's lower corners and its foot on small screens), a little smaller than the
    // prompt's letters: phones are dense, and the notices' scale would make it the largest
    // line on the screen.
    int s = ps.touch ? std::max(qei::windowTextScale(), height / 320) : textScale(height);
    int y = ps.touch ? height * 14 / 25 : height * 9 / 10 - 4 * s;
    const std::string line = ps.touch ? "?: controls" : "F1: controls";
    qei::overlayText(line, (width - overlayTextWidth(line, s)) / 2, y, s, kGrey);
  }
  drawLevel(width, height);
  overlayEnd();
}

void pauseTouch(bool on) { ps.touch = on; }

void pauseControlsTop(int rows) { ps.controlsTop = rows; }

void pauseSetMuted(bool muted) {
  if (muted != soundMuted()) setLevel(muted, soundLevel());
}

void pauseToggleControls() { toggleControls(); }

bool pauseControlsShown() { return ps.controls; }

// A table: what each control does, then its key, and its controller button and touch control
// where those are in use. The page's touch pad shows arrows, a dot, "title" and "cam".
std::vector<std::string> pauseControlsText(bool controller, bool touch) {
  struct Row {
    const char *does, *key, *pad, *finger;
  };
  static const Row rows[] = {
      {"", "key", "controller", "touch"},
      {"turn", "Left Right", "D-pad,stick", "< >"},
      {"thrust", "Up", "up", "^"},
      {"reverse", "Down", "down", "v"},
      {"fire/start", "Space", "A", "dot"},
      {"pause", "P", "Start", ""},
      {"new game", "Enter", "Start", ""},
      {"to title", "1", "Back", "title"},
      {"camera", "0", "Y", "cam"},
      {"sound", "M - =", "", ""},
      {"fullscreen", "F11", "", ""},
      {"quit", "Escape", "", ""},
  };
  auto cell = [](const char* text, size_t width) {
    std::string c = text;
    c.resize(width, ' ');
    return c;
  };
  std::vector<std::string> lines = {"CONTROLS"};
  for (const Row& r : rows) {
    std::string line = cell(r.does, 11) + cell(r.key, 11);
    if (controller) line += cell(r.pad, 12);
    if (touch) line += cell(r.finger, 6);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  lines.push_back(touch ? "?: close" : "F1: close");
  return lines;
}

}  // namespace qei
