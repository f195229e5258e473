// The collision pass: keeps the field closed, finds contacts by testing segments against meshes,
// and turns them into split rocks, lost ships, ended saucers and points.
#include "world/collisions.h"

#include "engine/binding.h"
#include "world/alien.h"
#include "world/field.h"
#include "world/game_data.h"
#include "world/reach.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

constexpr int kUfoChannel = 5;  // "ufo" is the only sound on it

struct Edge {
  int from, to;
};

// The ship is tested by the edges of its wedge, between the corners of its mesh.
const Edge shipEdges[9] = {
    {0, 1}, {1, 2}, {2, 0},  // bottom triangle
    {3, 4}, {4, 5}, {5, 3},  // top triangle
    {1, 4}, {2, 5}, {0, 3},  // uprights
};

// The saucer is tested by the edges of its cube, between the corners of its mesh.
const Edge alienEdges[12] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0},  // bottom square
    {4, 5}, {5, 6}, {6, 7}, {7, 4},  // top square
    {0, 4}, {1, 5}, {2, 6}, {3, 7},  // uprights
};

// World-space working copies of the corners.
Vec3 shipVec[6];
Vec3 alienVec[8];

// Both comparisons strict, and at most one move per call: a coordinate far outside comes
// back over several frames.
bool wrap(float& c) {
  if (c < -kFieldHalf) {
    c += kFieldSize;
    return true;
  }
  if (c > kFieldHalf) {
    c -= kFieldSize;
    return true;
  }
  return false;
}

template <size_t N>
void cornersToWorld(const Mesh& mesh, const Mat12& pose, Vec3 (&out)[N]) {
  for (size_t i = 0; i < N && i < static_cast<size_t>(mesh.vertexCount); ++i) {
    const float* v = mesh.verts + 3 * i;
    const Vec3 corner(v[0], v[1], v[2]);
    pose.m.transformInto(&out[i], &corner);
    out[i].add(&pose.t);
  }
}

// Only a segment that enters a face from its front counts, so direction matters.
bool segmentHits(const Vec3& start, const Vec3& end, const Mat12& pose, const Mesh& mesh) {
  return qeColSegPoly(gameData.hitPoint.data(), gameData.hitNormal.data(), nullptr, start.data(),
                      end.data(), pose.data(), mesh.verts, mesh.faces, mesh.faceCount) >= 0;
}

// Every edge is tested and every hit acts: the caller's handler copes with repeats.
template <size_t N, size_t E>
void edgesAgainst(const Vec3 (&world)[N], const Edge (&edges)[E], const Mat12& pose,
                  const Mesh& mesh, void (*onHit)()) {
  for (const Edge& edge : edges) {
    if (segmentHits(world[edge.from], world[edge.to], pose, mesh)) onHit();
  }
}

void shipThenAlien() {
  shipLost();
  alienDestroyed();
}

Rock* asRock(qeListBase* node) { return static_cast<Rock*>(node); }

// Every rock shares one constant mesh.
float rockExtent() {
  static const float extent = meshExtent(rockMesh);
  return extent;
}
Shot* asShot(qeListBase* node) { return static_cast<Shot*>(node); }

}  // namespace

int checkCollisions() {
  Ship* ship = gameData.ship;
  if (!ship) return 0;  // play never runs without a ship; nothing to test against

  // Taken before the ship's own wrap below, so an edge-crossing ship meets rocks where it was.
  cornersToWorld(*ship->mesh, ship->pose, shipVec);

  const Box shipBox = boxAround(shipVec, 6);
  Box alienBox = {};
  if (Alien* alien = gameData.alien) {
    cornersToWorld(*alien->mesh, alien->pose, alienVec);
    alienBox = boxAround(alienVec, 8);
  }

  qeListBase* rocks = &gameData.rockList;
  for (qeListBase* n = rocks->next; n->type != LIST_HEAD; n = n->next) {
    Rock* rock = asRock(n);
    wrap(rock->pose.t.x);
    wrap(rock->pose.t.z);
    if (!outOfReach(shipBox, rock->pose, rockExtent()))
      edgesAgainst(shipVec, shipEdges, rock->pose, rockMesh, shipLost);
    if (gameData.alien && !outOfReach(alienBox, rock->pose, rockExtent()))
      edgesAgainst(alienVec, alienEdges, rock->pose, rockMesh, alienDestroyed);
  }

  wrap(ship->pose.t.x);
  wrap(ship->pose.t.z);

  if (Alien* alien = gameData.alien) {
    // Crossing an x edge ends the saucer quietly; a new one sits exactly on the edge and stays.
    if (alien->pose.t.x < -kFieldHalf || alien->pose.t.x > kFieldHalf) {
      qeSndChStop(kUfoChannel);
      alien->done = true;
    }
    wrap(alien->pose.t.z);
    edgesAgainst(shipVec, shipEdges, alien->pose, *alien->mesh, shipThenAlien);
  }

  qeListBase* shots = &gameData.shotList;
  for (qeListBase* n = shots->next; n->type != LIST_HEAD; n = n->next) {
    Shot* shot = asShot(n);
    Vec3& pos = shot->pose.t;
    // A wrapped shot gets a zero-length step, so it cannot hit across the whole field.
    if (wrap(pos.x)) shot->prevPos = pos;
    if (wrap(pos.z)) shot->prevPos = pos;

    // Pieces split off earlier in this pass sit at the end of the list and are tested too.
    const Vec3 step[2] = {shot->prevPos, pos};
    const Box stepBox = boxAround(step, 2);
    for (qeListBase* r = rocks->next; r->type != LIST_HEAD; r = r->next) {
      Rock* rock = asRock(r);
      if (outOfReach(stepBox, rock->pose, rockExtent())) continue;
      if (segmentHits(shot->prevPos, pos, rock->pose, rockMesh)) {
        rock->split(shot->byPlayer);
        shot->dead = true;
        break;
      }
    }

    if (shot->byPlayer) {
      Alien* alien = gameData.alien;
      if (alien && segmentHits(shot->prevPos, pos, alien->pose, *alien->mesh)) {
        shot->dead = true;
        alienDestroyed();
        gameData.score += 5;
      }
    } else if (segmentHits(shot->prevPos, pos, ship->pose, *ship->mesh)) {
      // A shielded ship still uses the shot up.
      shot->dead = true;
      shipLost();
    }
  }
  return 0;
}

void shipLost() {
  Ship* ship = gameData.ship;
  if (ship->invulnerable) return;

  qeSndPlay("boom");
  gameData.lives -= 1;

  // Back at the centre as built, at rest.
  ship->resetPose();
  ship->velocity.set(0.0f, 0.0f, 0.0f);

  ship->invulnerable = true;
  ship->invulnerableTime = 2.0f;

  if (gameData.lives < 0) {
    qeSndChStop(kUfoChannel);
    qeSndPlay("lose");  // shares the music's channel, so the tune stops too
    gameData.gameState = STATE_GAME_OVER;
  }
}

// Does not look at done first: each hitting edge or shot plays "boom" again.
void alienDestroyed() {
  qeSndPlay("boom");
  qeSndChStop(kUfoChannel);
  gameData.alien->done = true;
}
