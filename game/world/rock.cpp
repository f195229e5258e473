#include "world/rock.h"

const Mesh rockMesh = {0, 0, nullptr, nullptr};

Rock::Rock() {}
void Rock::init() {}
void Rock::update() {}
void Rock::draw() {}
void Rock::destroy() {}
void Rock::split(bool) {}
