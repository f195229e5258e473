// The play field: the square from -kFieldHalf to kFieldHalf in x and z at y = 0, wrapping at
// its edges, and its outline.
#pragma once

constexpr float kFieldHalf = 10.0f;
constexpr float kFieldSize = 2.0f * kFieldHalf;  // what a wrap moves a coordinate by

// One quad at y = 0 with the corners (x0, z0), (x0, z1), (x1, z1), (x1, z0), in the current
// colour and polygon mode: seen from above, counter-clockwise, so its front faces the camera.
void drawRectXZ(float x0, float z0, float x1, float z1);
