/*
 * Moves and draws the world objects: an update takes its time step once and passes that dt to
 * drift and tumble, which change the pose that drawing later reads.
 */
#include "world/motion.h"

#include "engine/binding.h"
#include "engine/gl.h"
#include "world/field.h"

const Vec3 wrapOffsets[8] = {
    {-kFieldSize, 0.0f, 0.0f},        {kFieldSize, 0.0f, 0.0f},
    {0.0f, 0.0f, -kFieldSize},        {0.0f, 0.0f, kFieldSize},
    {-kFieldSize, 0.0f, -kFieldSize}, {kFieldSize, 0.0f, -kFieldSize},
    {-kFieldSize, 0.0f, kFieldSize},  {kFieldSize, 0.0f, kFieldSize},
};

float takeTimeStep(float* stamp) {
  float t = qeTimeFrame();
  // A second call within the same frame gives 0, as the stamp already holds that time.
  float dt = t - *stamp;
  *stamp = t;
  return dt;
}

void drift(Mat12* pose, const Vec3* velocity, float dt) {
  Vec3 step;
  velocity->scaleInto(&step, dt);
  pose->t.add(&step);
}

void tumble(Mat12* pose, const Vec3* spin, float dt) {
  Vec3 angles;
  spin->scaleInto(&angles, dt);
  Mat9 rvel;
  rvel.setEuler(&angles);
  pose->m.mul(&rvel);
}

void scaleOrientation(Mat12* pose, float s) {
  Vec3 scaleVec(s, s, s);
  Mat9 scaleMat;
  scaleMat.setScale(&scaleVec);
  // Scales compound: a rock at 0.8 split by 0.6 ends at 0.48.
  pose->m.mul(&scaleMat);
}

void drawMeshAt(const Mesh* mesh, const Mat12* pose) {
  glPushMatrix();
  qeGLM12f(pose->data());
  qeDrawFaces(mesh->verts, mesh->faces, mesh->faceCount);
  glPopMatrix();
}

void drawWithCopies(const Mesh* mesh, const Mat12* pose, const Vec3* offsets, int count) {
  drawMeshAt(mesh, pose);
  for (int i = 0; i < count; i++) {
    // Each offset moves a fresh copy, so offsets never add up and the object's pose stays put.
    Mat12 trsMat = *pose;
    trsMat.t.add(&offsets[i]);
    drawMeshAt(mesh, &trsMat);
  }
}
