// Debugger presence and the game's "break into the debugger".
#include "debug.h"
#include "platform.h"
#include "qe.h"

// Non-zero until start-up finds a debugger attached, so nothing breaks before it.
int main_nobrk = 1;

namespace qei {

bool debuggerAttached() { return platformDebuggerAttached(); }

}  // namespace qei

// Without a debugger the break would end the process, so it is kept for a debugged one.
void qeDebugBreak() {
  if (qei::debuggerAttached()) qei::platformDebugBreak();
}
