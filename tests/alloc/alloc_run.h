// The runs of the allocation failure test: the script of a game, a tracker of every allocation
// the engine hands out (through its seams) and of what the game does in each frame (its sounds,
// camera and HUD, through wrapped calls), and what each frame left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "harness.h"

namespace alloc {

// What the game asked storage for, told apart by size (checked distinct by the test). Rocks
// come from three places; the first run tells them apart by where in the frame they fall.
enum class Kind { Cam, Hud, Ship, Alien, Shot, Rock, GameRock, WaveRock, Piece, Other };
const char* kindName(Kind k);

struct Call {
  Kind kind;
  size_t size;
  int frame;
  bool failed;
};

// Fed by the engine's seams and the wrapped game calls (alloc_run.cpp).
struct Tracker {
  int frame = -1;
  std::vector<Call> calls;
  std::unordered_map<void*, size_t> live;  // blocks handed out and not yet freed, with sizes
  int strayDeletes = 0;
  std::vector<std::pair<int, std::string>> events;  // sounds played, camera applies, HUD draws

  void reset() {
    frame = -1;
    calls.clear();
    live.clear();
    strayDeletes = 0;
    events.clear();
  }
  int count(int f, const std::string& what) const {
    return static_cast<int>(std::count(events.begin(), events.end(), std::make_pair(f, what)));
  }
};
extern Tracker track;

using Events = std::vector<std::pair<int, std::string>>;

// What a frame left behind, as far as the failure paths are concerned.
struct State {
  int gameState = 0;
  bool cam = false, hud = false, ship = false, alien = false;
  int wave = 0, score = 0;
  int rocks[3] = {0, 0, 0};  // by generation
  int playerShots = 0, alienShots = 0;
  uint32_t fireWord = 0;  // lastFireWord: changes in a frame in which the ship fired
  size_t live = 0;        // engine blocks live at the end of the frame
  int rockCount() const { return rocks[0] + rocks[1] + rocks[2]; }
};


constexpr int kFrames = 200;     // frames of play after the title frame
constexpr int kFireGap = 12;     // frames between presses of Space
constexpr int kLastFire = 170;
constexpr int kLeave = kFrames - 6;  // '1' pressed here

// One run of the script, from a fresh start.
class AllocRun : public GameHarness {
 protected:
  // Back to the state of a fresh start: engine clock and generator, the game's generator,
  // input, game state. Each run then replays the one before it exactly, up to its failure.
  void restart();
  // Arranges the field by hand so that every kind of allocation comes within a few seconds:
  // one large rock parked just ahead of the ship (the others gone), the saucer due at once,
  // a press of Space every few frames; the new wave's rocks are left where they fall.
  void arrange(int f);
  // The whole script; states[f] is what frame f left (frame 0 is the title frame). Empty when
  // every frame left sound lists and slots and the end freed everything, else what went wrong.
  std::string play(std::vector<State>* states);
};

// Names the rocks of the first run by where they fall: those of the title frame make the first
// wave; in a frame whose wave rose, the first wave + 3 rocks (they come before any shot or
// split of that frame) make the new wave; every other is a split piece.
std::vector<Call> classify(const std::vector<Call>& calls, const std::vector<State>& states);

}  // namespace alloc
