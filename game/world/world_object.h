// The header shared by listed world objects: the list node first, so a node met while walking
// a list is the object itself, then the time of the last update and the pose.
#pragma once

#include "engine/binding.h"
#include "math/mat12.h"

enum ListType { LIST_HEAD = 0, LIST_ROCK = 2, LIST_SHOT = 3 };

struct ListedObject : qeListBase, qe {
  float stamp;  // qeTimeFrame() at construction, then at each update
  Mat12 pose;   // translation is the position; the 3x3 part the orientation (and scale)
};
