// The collision pass.
#include "world/collisions.h"

int checkCollisions() { return 0; }
void shipLost() {}
void alienDestroyed() {}
