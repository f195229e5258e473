// The player's own keys (pause.cpp), which the game never sees: pause, the controls on screen
// and the sound's level. The game stands still while the player pauses it (P, Pause, a
// controller's Start in play), while the window is away (no keyboard focus, or minimised) and
// while the controls are shown (F1): no frame function runs, the clock and the sound stop, and
// the last picture is shown again under a notice. A recording notes each paused stretch and its
// replay shows it again.
#pragma once

#include <string>
#include <vector>

#include "settings.h"

namespace qei {

// Start-up: nothing paused, the hint of the controls due. A replay's stretches come from
// settings; scripted runs never pause for the window.
void pauseStart(const Settings& settings, bool scripted);
// A key the engine keeps for the player (pause, the controls, the sound's level): true when it
// was taken, so that it reaches no button.
bool pauseKey(int scancode, bool down);
// A controller's Start: true when it pauses or resumes (its release too), pressing nothing.
// Anywhere but in play it is the game's.
bool pauseStartButton(bool down);
void pauseAway(bool away);   // the window lost the keyboard or was minimised (false: back)
bool pauseWaits();           // paused for the window: the loop may wait for events
// After the frame's events: true when the frame is a paused one, its picture drawn (the last
// frame's under the notice) and nothing run. frame: the frames run so far.
bool pauseFrame(long frame);
bool pauseReplayPending(long frame);  // a replay's stretch after that frame is still to come
void pauseFacesDrawn();      // a frame function drew faces: the game is in play
void pauseFrameRan();        // the frame functions are over
void pauseNotices();         // over a frame that ran: a short notice, the hint of the controls
void pauseTouch(bool on);    // a page's touch controls are in use (the page says so)
// The rows at the picture's top under the page's own bar while the table of the controls
// shows (the page says so): the table keeps below them.
void pauseControlsTop(int rows);
// The page's own controls for the same state as the keys: its sound button and its "?".
void pauseSetMuted(bool muted);
void pauseToggleControls();
bool pauseControlsShown();   // the player's table of the controls is up (F1 or the page's "?")
// What the engine shows as its controls, line by line, for the devices in use.
std::vector<std::string> pauseControlsText(bool controller, bool touch);

}  // namespace qei
