/*
 * Calls qeDebugBreak only while main_nobrk is zero; otherwise it just returns.
 */
#include "engine/binding.h"

void breakIntoDebugger() {
  if (main_nobrk == 0) qeDebugBreak();
}
