// The allocation failure test's runs: see alloc_run.h.
#include "alloc_run.h"

#include <algorithm>
#include <cmath>

#include "kit/lists.h"
#include "math/random.h"
#include "overlay/hud.h"
#include "random.h"
#include "seams.h"
#include "shell/shell.h"
#include "timing.h"
#include "console.h"
#include "world/alien.h"
#include "world/cam.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace alloc {

// Plays one scripted game frame by frame and returns the first fault found, while seam hooks and
// wrapped calls fill the shared tracker. restart must come before play, with any failure armed
// between the two. play stamps the frame number, lets arrange steer the field, runs one frame and
// has inspect check slots and lists against the tracked blocks. classify works afterwards on a
// finished run, using its states to name the camera and the rocks.
const char* kindName(Kind k) {
  switch (k) {
    case Kind::Cam: return "camera";
    case Kind::Hud: return "HUD";
    case Kind::Ship: return "ship";
    case Kind::Alien: return "saucer";
    case Kind::Shot: return "shot";
    case Kind::Rock: return "rock";
    case Kind::GameRock: return "rock of the first wave";
    case Kind::WaveRock: return "rock of a new wave";
    case Kind::Piece: return "split piece";
    default: return "other";
  }
}

// The camera and a rock may share a size; the camera is told apart in the first run by its place
// (newGame asks for it just before the HUD).
Kind kindOfSize(size_t size) {
  // Rock is tested first, so a camera of the same size comes back as Rock until classify corrects
  // it.
  if (size == sizeof(Rock)) return Kind::Rock;
  if (size == sizeof(Cam)) return Kind::Cam;
  if (size == sizeof(Hud)) return Kind::Hud;
  if (size == sizeof(Ship)) return Kind::Ship;
  if (size == sizeof(Alien)) return Kind::Alien;
  if (size == sizeof(Shot)) return Kind::Shot;
  return Kind::Other;
}

// Defined ahead of the hooks below: objects in one source file are constructed in order, so the
// tracker exists before a hook can write to it.
Tracker track;

namespace {

// Every allocation of the engine's, seen from the first one on.
[[maybe_unused]] const bool watching = [] {
  qei::seams.allocated = [](size_t size, void* p) {
    // A failed request is recorded too, so a call's place in the list stays its number in the run;
    // it adds no live block.
    track.calls.push_back({kindOfSize(size), size, track.frame, p == nullptr});
    if (p) track.live[p] = size;
  };
  qei::seams.freeing = [](void* p) {
    // A pointer that was not live is just counted here; play reports it at the end.
    if (p && track.live.erase(p) == 0) track.strayDeletes++;
  };
  return true;
}();

}  // namespace

}  // namespace alloc

using alloc::track;

// The sounds the game plays, and its camera and HUD at work: the linker sends the game's calls
// here (tests/CMakeLists.txt); the names are their C++ symbols.
extern "C" {
// The linker's wrap option sends calls of a symbol to its __wrap_ name, and __real_ reaches the
// original. The member functions take their object as a plain first argument.
int __real__Z9qeSndPlayPKc(const char* name);
int __real__ZN3Cam5applyEv(Cam* cam);
int __real__ZN3Hud4drawEv(Hud* hud);

int __wrap__Z9qeSndPlayPKc(const char* name) {
  // Noted before the real call, so a sound counts whatever that call returns.
  track.events.emplace_back(track.frame, name ? name : "");
  return __real__Z9qeSndPlayPKc(name);
}
int __wrap__ZN3Cam5applyEv(Cam* cam) {
  track.events.emplace_back(track.frame, "camera");
  return __real__ZN3Cam5applyEv(cam);
}
int __wrap__ZN3Hud4drawEv(Hud* hud) {
  track.events.emplace_back(track.frame, "hud");
  return __real__ZN3Hud4drawEv(hud);
}
}

namespace alloc {

namespace {

bool liveAs(const void* p, size_t size) {
  auto it = track.live.find(const_cast<void*>(p));
  return it != track.live.end() && it->second == size;
}

// Walks one list: every node a live block of the list's kind, linked both ways, back to its
// head. Empty string when sound.
template <class T>
std::string walk(const qeListBase& head, int type, const char* what, int* count) {
  // A node's address is looked up as its block's address, so the list links must lie at the very
  // start of T.
  return kit::listFault(head, type, what, count,
                        [](const qeListBase* node) { return liveAs(node, sizeof(T)); });
}

std::string inspect(State* out) {
  State s;
  s.gameState = gameData.gameState;
  const void* slots[] = {gameData.cam, gameData.hud, gameData.ship, gameData.alien};
  const size_t sizes[] = {sizeof(Cam), sizeof(Hud), sizeof(Ship), sizeof(Alien)};
  const char* names[] = {"camera", "HUD", "ship", "saucer"};
  // An empty slot is fine. Slots are compared by address and size, without reading the object, so
  // a dangling one is reported rather than followed.
  for (int i = 0; i < 4; i++) {
    if (slots[i] && !liveAs(slots[i], sizes[i])) return std::string("dangling ") + names[i];
  }
  s.cam = gameData.cam;
  s.hud = gameData.hud;
  s.ship = gameData.ship;
  s.alien = gameData.alien;
  s.wave = gameData.wave;
  s.score = gameData.score;
  s.fireWord = gameData.lastFireWord;
  s.live = qeMemLiveCount();
  int n = 0;
  // The walk must pass before the loop below reads the rocks, since a broken link or freed node
  // would be followed there.
  std::string err = walk<Rock>(gameData.rockList, LIST_ROCK, "rockList", &n);
  if (!err.empty()) return err;
  for (Rock* rock : listed<Rock>(gameData.rockList)) {
    int g = rock->generation;
    // The generation indexes an array of three.
    if (g < 0 || g > 2) return "rock of generation " + std::to_string(g);
    s.rocks[g]++;
  }
  err = walk<Shot>(gameData.shotList, LIST_SHOT, "shotList", &n);
  if (!err.empty()) return err;
  for (Shot* shot : listed<Shot>(gameData.shotList)) (shot->byPlayer ? s.playerShots : s.alienShots)++;
  // Our view of the live blocks must agree with the engine's count.
  if (track.live.size() != qeMemLiveCount()) return "engine and test disagree on live blocks";
  *out = s;
  return "";
}

}  // namespace

void AllocRun::restart() {
  qeMemFailAt(0);
  // Cleanup comes before the tracker's reset: afterwards, freeing the previous run's blocks would
  // count as stray deletes.
  gameCleanup();
  track.reset();
  qei::errorsClear();
  qei::randomReset();
  qei::timeStart();
  randomSeed = 1;
  gpinpInit();
  loadAssets();
}

void AllocRun::arrange(int f) {
  if (gameData.gameState != STATE_PLAY || !gameData.ship) return;
  Ship* ship = gameData.ship;
  if (f == 1) {
    bool first = true;
    for (Rock* rock : listed<Rock>(gameData.rockList)) {
      // Marked dead rather than deleted, so the list stays intact while it is being walked.
      if (!first) rock->dead = true;
      first = false;
    }
    gameData.alienTimer = 4.99f;
  }
  if (gameData.wave == 0) {
    float hx = ship->pose.m.m[0], hz = ship->pose.m.m[2];
    // Scales the ground part of the heading to length 1: with hx 0.3 and hz 0.4, len is 0.5 and
    // the rock lands 1.5 and 2.0 from the ship. The heading must not be vertical. Repeated each
    // frame of wave 0, so split pieces are put back in the line of fire too.
    float len = std::sqrt(hx * hx + hz * hz);
    for (Rock* rock : listed<Rock>(gameData.rockList)) {
      rock->pose.t.set(ship->pose.t.x + 2.5f * hx / len, 0, ship->pose.t.z + 2.5f * hz / len);
      rock->velocity.set(0, 0, 0);
    }
  }
  // Presses fall in frames 2, 14, 26 and so on to 170. The release has no such limit, so the last
  // press still ends in frame 171.
  if (f <= kLastFire && f % kFireGap == 2) press(QE_BTN_SPACE);
  if (f % kFireGap == 3) release(QE_BTN_SPACE);
}

std::string AllocRun::play(std::vector<State>* states) {
  states->clear();
  for (int f = 0; f <= kFrames; f++) {
    track.frame = f;
    if (f == 0) press(QE_BTN_SPACE);
    if (f == 1) release(QE_BTN_SPACE);
    arrange(f);
    if (f == kLeave) press(QE_BTN_KEY1);
    if (f == kLeave + 1) release(QE_BTN_KEY1);
    runFrames(1);
    State s;
    std::string err = inspect(&s);
    // Returns without storing this frame, so states ends at the last sound one; the caller must
    // check its length. The next restart does the cleanup skipped here.
    if (!err.empty()) return err + " after frame " + std::to_string(f);
    states->push_back(s);
  }
  // arrange does nothing once play has ended or the ship is gone, so Space could still be held
  // here.
  release(QE_BTN_SPACE);
  track.frame = kFrames + 1;
  gameCleanup();
  if (gameData.cam || gameData.hud || gameData.ship || gameData.alien)
    return "a slot kept its object after cleanup";
  // An empty list is a ring whose head points to itself.
  if (gameData.rockList.next != &gameData.rockList || gameData.shotList.next != &gameData.shotList)
    return "a list kept nodes after cleanup";
  if (qeMemLiveCount() != 0 || !track.live.empty())
    return std::to_string(qeMemLiveCount()) + " blocks leaked";
  if (track.strayDeletes) return "a block freed twice or not ours";
  if (qefnCheckForCleanExit() < 0) return "the clean-exit check failed";
  return "";
}

std::vector<Call> classify(const std::vector<Call>& calls, const std::vector<State>& states) {
  std::vector<Call> out = calls;
  // Goes by size, as the kind may still say Rock, and must run before the rocks are counted.
  // Writing i + 1 keeps an empty list from wrapping below zero.
  for (size_t i = 0; i + 1 < out.size(); i++) {
    if (out[i + 1].kind == Kind::Hud && out[i].size == sizeof(Cam)) out[i].kind = Kind::Cam;
  }
  int frame = -2, rocksInFrame = 0;
  for (Call& c : out) {
    if (c.frame != frame) {
      frame = c.frame;
      rocksInFrame = 0;
    }
    if (c.kind != Kind::Rock) continue;
    rocksInFrame++;
    // Needs a state for each frame in which a rock was made, so pass a run that finished. Example:
    // when the wave rises from 0 to 1, the frame's first 4 rocks are the new wave and a fifth is a
    // split piece.
    bool waveRose = frame > 0 && states[frame].wave > states[frame - 1].wave;
    if (frame == 0)
      c.kind = Kind::GameRock;
    else if (waveRose && rocksInFrame <= states[frame].wave + 3)
      c.kind = Kind::WaveRock;
    else
      c.kind = Kind::Piece;
  }
  return out;
}

}  // namespace alloc
