// The button path (input.cpp): keys, controllers, scripted and replayed buttons all end in it.
#pragma once

namespace qei {

void inputReset();         // every word zero, nothing held (start-up and shutdown)
// A key or controller event from SDL; repeat events are ignored by the caller. A release that
// comes before any frame has read its press is held back (see inputFrameStart).
void inputButtonEvent(int button, bool down);
// Once a frame's events and scripted buttons are in, where a recording closes the frame: a
// release held back for a press that an earlier frame read counts now, and this frame's
// presses count as read. The loop calls it once per frame that runs its frame functions.
void inputFrameStart();
int inputButtonForScancode(int scancode);  // engine button, or -1

}  // namespace qei
