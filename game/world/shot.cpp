#include "world/shot.h"

Shot::Shot() {}
int Shot::update() { return 0; }
int Shot::draw() { return 0; }
void Shot::destroy() {}
