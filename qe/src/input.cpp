// Buttons: a word per button that grows by 1 at each press and each release, so bit 0 is set
// while it is held and bit 1 flips at each release. Keys are taken by physical position
// (scancode) so that every keyboard layout plays the same.
//
// A frame reads the words once its input is in. A quick tap can come and go between two
// frames; its release is then held back until the next frame's input is in, so some frame
// reads the press as held and none loses it. The word still counts every edge.
#include <SDL.h>

#include "input.h"
#include "qe.h"
#include "replay.h"

namespace {

struct Button {
  uint32_t word;
  int held;          // keys (or scripted presses) holding it down right now
  bool stale;        // held across gpinpInit: reads released until let go
  bool unseen;       // pressed since the last frame took its input
  bool releaseDue;   // let go while unseen: counts once a frame has read the press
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

// A tap held back for a frame is let go already: after the zero it is simply released.
void gpinpInit() {
  for (Button& b : buttons) {
    b.word = 0;
    b.stale = b.held > 0;
    b.unseen = b.releaseDue = false;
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
    if (b.held++ > 0) return;
    // Pressed again before a held-back release counted: both count now, and it reads held.
    b.word += b.releaseDue ? 2 : 1;
    b.releaseDue = false;
    b.unseen = true;
  } else {
    if (b.held == 0) return;  // let go of a key pressed before we could see it
    if (--b.held > 0) return;
    if (b.unseen) {
      b.releaseDue = true;
      return;
    }
    // A stale press was never counted: skip to the next released value, flipping bit 1.
    b.word += b.stale ? 2 : 1;
    b.stale = false;
  }
}

void inputFrameStart() {
  for (Button& b : buttons) {
    // Only a release whose press an earlier frame read; this frame's taps wait for the next.
    if (b.releaseDue && !b.unseen) {
      b.word += 1;
      b.releaseDue = false;
    }
    b.unseen = false;
  }
}

int inputButtonForScancode(int scancode) {
  for (const KeyBinding& k : kKeys) {
    if (k.scancode == scancode) return k.button;
  }
  return -1;
}

void inputReset() {
  for (Button& b : buttons) b = Button{};
}

}  // namespace qei
