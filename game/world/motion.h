// What the moving world objects share: the time step from their stamp, drift and tumble, the
// uniform scale of their orientation, and drawing a mesh at a pose with wrap-around copies.
#pragma once

#include "math/mat12.h"
#include "world/mesh.h"

// The eight offsets one field width away, so an object at an edge shows on the opposite one too.
extern const Vec3 wrapOffsets[8];

float takeTimeStep(float* stamp);  // seconds since *stamp, which becomes this frame's time
void drift(Mat12* pose, const Vec3* velocity, float dt);  // position += velocity * dt
// Turns by spin * dt as Euler angles, multiplied on the right: about the object's own axes,
// leaving its scale alone.
void tumble(Mat12* pose, const Vec3* spin, float dt);
void scaleOrientation(Mat12* pose, float s);  // orientation = orientation * s

void drawMeshAt(const Mesh* mesh, const Mat12* pose);
// The mesh at the pose, then once more at the pose moved by each offset.
void drawWithCopies(const Mesh* mesh, const Mat12* pose, const Vec3* offsets, int count);
