// Debugger presence and the game's "break into the debugger".
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "qe.h"

// Non-zero until start-up finds a debugger attached, so nothing breaks before it.
int main_nobrk = 1;

namespace qei {

bool debuggerAttached() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return false;
  char line[256];
  long tracer = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      tracer = std::strtol(line + 10, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return tracer != 0;
}

}  // namespace qei

// Without a debugger SIGTRAP would end the process, so the break is kept for a traced one.
void qeDebugBreak() {
  if (qei::debuggerAttached()) std::raise(SIGTRAP);
}
