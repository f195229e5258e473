// Game controllers press the same buttons as the keys. Each controller's D-pad and stick are
// sources of their own for the input service, which counts held sources per button: a press on
// a key and a pad counts once, and a hold on both is one hold.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "controller.h"
#include "input.h"
#include "pause.h"
#include "qe.h"

namespace {

// The stick presses a direction beyond this share of full scale and lets go below the lower
// one, so a stick resting near the edge does not chatter.
constexpr int kPressAt = 32767 * 35 / 100;
constexpr int kReleaseAt = 32767 * 25 / 100;

struct PadBinding {
  SDL_GameControllerButton pad;
  int button;
};
constexpr PadBinding kPad[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, QE_BTN_UP},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, QE_BTN_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, QE_BTN_LEFT},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, QE_BTN_RIGHT},
    {SDL_CONTROLLER_BUTTON_A, QE_BTN_SPACE},          {SDL_CONTROLLER_BUTTON_START, QE_BTN_ENTER},
    {SDL_CONTROLLER_BUTTON_BACK, QE_BTN_KEY1},        {SDL_CONTROLLER_BUTTON_Y, QE_BTN_KEY0},
};
constexpr int kBindings = sizeof kPad / sizeof kPad[0];

enum Direction { kUp, kDown, kLeft, kRight, kDirections };
constexpr int kDirectionButton[kDirections] = {QE_BTN_UP, QE_BTN_DOWN, QE_BTN_LEFT,
                                               QE_BTN_RIGHT};

struct Pad {
  SDL_GameController* controller;
  SDL_JoystickID id;
  bool held[kBindings];          // what this pad's buttons press right now
  bool stick[kDirections];       // what its left stick presses right now
};
std::vector<Pad> pads;
bool subsystemUp = false;

Pad* find(SDL_JoystickID id) {
  for (Pad& p : pads) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

void set(bool& state, int button, bool down) {
  if (state == down) return;
  state = down;
  qei::inputButtonEvent(button, down);
}

void open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || find(id)) return;  // plugged in before start-up: its added event comes too
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    std::fprintf(stderr, "game: cannot use a game controller: %s\n", SDL_GetError());
    return;
  }
  Pad p{};
  p.controller = c;
  p.id = id;
  pads.push_back(p);
}

// Whatever it held is let go: an unplugged pad must not leave a caller's button held down.
void close(SDL_JoystickID id) {
  for (size_t i = 0; i < pads.size(); ++i) {
    Pad& p = pads[i];
    if (p.id != id) continue;
    for (int b = 0; b < kBindings; ++b) set(p.held[b], kPad[b].button, false);
    for (int d = 0; d < kDirections; ++d) set(p.stick[d], kDirectionButton[d], false);
    SDL_GameControllerClose(p.controller);
    pads.erase(pads.begin() + static_cast<long>(i));
    return;
  }
}

void axis(Pad& p, int which, int value) {
  int neg = which == SDL_CONTROLLER_AXIS_LEFTX ? kLeft : kUp;
  int pos = which == SDL_CONTROLLER_AXIS_LEFTX ? kRight : kDown;
  for (int d : {neg, pos}) {
    int along = d == neg ? -value : value;
    bool down = p.stick[d] ? along > kReleaseAt : along > kPressAt;
    set(p.stick[d], kDirectionButton[d], down);
  }
}

}  // namespace

namespace qei {

void controllersStartup() {
  // SDL drops pad presses while none of its windows has the keyboard, and a window may never
  // get it (an X server without a window manager). Away from the window the loop is paused
  // anyway.
  SDL_SetHintWithPriority(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1", SDL_HINT_DEFAULT);
  if (!subsystemUp) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      std::fprintf(stderr, "game: no game controllers: %s\n", SDL_GetError());
      return;
    }
    subsystemUp = true;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

void controllersShutdown() {
  while (!pads.empty()) close(pads.back().id);
  if (subsystemUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  subsystemUp = false;
}

int controllersInUse() { return static_cast<int>(pads.size()); }

bool controllerEvent(const SDL_Event& e) {
  if (!subsystemUp) return false;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: close(e.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* p = find(e.cbutton.which);
      if (!p) return true;
      for (int b = 0; b < kBindings; ++b) {
        if (kPad[b].pad != e.cbutton.button) continue;
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        // In play Start pauses and resumes; elsewhere it is the game's.
        if (kPad[b].pad == SDL_CONTROLLER_BUTTON_START && qei::pauseStartButton(down)) continue;
        set(p->held[b], kPad[b].button, down);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* p = find(e.caxis.which);
      if (p && (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)) {
        axis(*p, e.caxis.axis, e.caxis.value);
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace qei
