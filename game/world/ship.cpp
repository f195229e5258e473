#include "world/ship.h"

const Mesh shipMesh = {0, 0, nullptr, nullptr};

Ship::Ship() {}
int Ship::control() { return 0; }
void Ship::fire() {}
int Ship::draw() { return 0; }
void Ship::destroy() {}
