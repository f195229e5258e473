// Buttons: a word per button that grows by 1 at each press and each release, so bit 0 is set
// exactly while it is held and bit 1 flips at each release. Keys are taken by physical position
// (scancode) so that every keyboard layout plays the same.
#include <SDL.h>

#include "internal.h"
#include "qe.h"

namespace {

struct Button {
  uint32_t word;
  int held;    // keys (or scripted presses) holding it down right now
  bool stale;  // held across gpinpInit: reads released until let go
};
Button buttons[QE_BTN_COUNT];

struct KeyBinding {
  SDL_Scancode scancode;
  int button;
};
constexpr KeyBinding kKeys[] = {
    {SDL_SCANCODE_UP, QE_BTN_UP},       {SDL_SCANCODE_DOWN, QE_BTN_DOWN},
    {SDL_SCANCODE_LEFT, QE_BTN_LEFT},   {SDL_SCANCODE_RIGHT, QE_BTN_RIGHT},
    {SDL_SCANCODE_1, QE_BTN_KEY1},      {SDL_SCANCODE_KP_1, QE_BTN_KEY1},
    {SDL_SCANCODE_SPACE, QE_BTN_SPACE}, {SDL_SCANCODE_0, QE_BTN_KEY0},
    {SDL_SCANCODE_KP_0, QE_BTN_KEY0},   {SDL_SCANCODE_RETURN, QE_BTN_ENTER},
    {SDL_SCANCODE_KP_ENTER, QE_BTN_ENTER},
};

}  // namespace

uint32_t qeInpButton(int n) {
  if (n < 0 || n >= QE_BTN_COUNT) return 0;
  return buttons[n].word;
}

void gpinpInit() {
  for (Button& b : buttons) {
    b.word = 0;
    b.stale = b.held > 0;
  }
}

void qeInpInject(int button, bool down) { qei::inputButtonEvent(button, down); }

namespace qei {

void inputButtonEvent(int button, bool down) {
  if (button < 0 || button >= QE_BTN_COUNT) return;
  if (!replayButtonEvent(button, down)) return;  // noted by a recording; a replay steers alone
  Button& b = buttons[button];
  if (down) {
    // A second key of the same button (both Enter keys) does not press it again.
    if (b.held++ == 0) b.word += 1;
  } else {
    if (b.held == 0) return;  // let go of a key pressed before we could see it
    if (--b.held > 0) return;
    // A stale press was never counted: skip to the next released value, flipping bit 1.
    b.word += b.stale ? 2 : 1;
    b.stale = false;
  }
}

int inputButtonForScancode(int scancode) {
  for (const KeyBinding& k : kKeys) {
    if (k.scancode == scancode) return k.button;
  }
  return -1;
}

void inputReset() {
  for (Button& b : buttons) b = Button{0, 0, false};
}

}  // namespace qei
