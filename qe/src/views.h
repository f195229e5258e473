// The default camera (views.cpp) that the loop sets before the frame functions, steered by the
// mouse.
#pragma once

namespace qei {

void viewsDefaultCamera(int width, int height);  // perspective orbit camera around the origin
void viewsMouseDrag(int dx, int dy);             // orbits by a drag of dx, dy pixels
void viewsMouseWheel(int steps);                 // zooms by wheel steps, within limits
void viewsReset();                               // the starting orbit and distance again

}  // namespace qei
