#include "world/alien.h"

const Mesh alienMesh = {0, 0, nullptr, nullptr};

int randomSign() { return 1; }
Alien::Alien() {}
void Alien::update() {}
void Alien::fire() {}
void Alien::draw() {}
void Alien::destroy() {}
