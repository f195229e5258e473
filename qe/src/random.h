// The engine's random sequence (random.cpp): what tests ask beyond qe.h.
#pragma once

namespace qei {

void randomReset();            // back to the start of qeRand01's sequence (tests)

}  // namespace qei
