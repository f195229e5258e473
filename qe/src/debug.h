// Debugger presence (debug.cpp), for start-up and the game's breaks.
#pragma once

namespace qei {

bool debuggerAttached();       // a tracer is attached to this process right now

}  // namespace qei
