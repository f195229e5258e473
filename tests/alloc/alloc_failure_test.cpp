// Every allocation of a scripted game fails in turn. The script starts a game, splits rocks,
// brings the saucer and its shots, clears the field for a new wave and leaves with '1'. A first
// run counts and classifies the allocations; then, for each one, a fresh run that replays the
// first exactly makes that one call fail and checks the lists and slots after every frame, the
// failure's own path in the frames around it, and that everything is freed at the end.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console.h"
#include "harness.h"
#include "math/random.h"
#include "overlay/hud.h"
#include "random.h"
#include "seams.h"
#include "shell/shell.h"
#include "timing.h"
#include "world/alien.h"
#include "world/cam.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

// What the game asked storage for, told apart by size (checked distinct below). Rocks come
// from three places; the first run tells them apart by where in the frame they fall.
enum class Kind { Cam, Hud, Ship, Alien, Shot, Rock, GameRock, WaveRock, Piece, Other };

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
  if (size == sizeof(Rock)) return Kind::Rock;
  if (size == sizeof(Cam)) return Kind::Cam;
  if (size == sizeof(Hud)) return Kind::Hud;
  if (size == sizeof(Ship)) return Kind::Ship;
  if (size == sizeof(Alien)) return Kind::Alien;
  if (size == sizeof(Shot)) return Kind::Shot;
  return Kind::Other;
}

struct Call {
  Kind kind;
  size_t size;
  int frame;
  bool failed;
};

// Fed by the engine's seams and the wrapped game calls below.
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
} track;

// Every allocation of the engine's, seen from the first one on.
[[maybe_unused]] const bool watching = [] {
  qei::seams.allocated = [](size_t size, void* p) {
    track.calls.push_back({kindOfSize(size), size, track.frame, p == nullptr});
    if (p) track.live[p] = size;
  };
  qei::seams.freeing = [](void* p) {
    if (p && track.live.erase(p) == 0) track.strayDeletes++;
  };
  return true;
}();

}  // namespace

// The sounds the game plays, and its camera and HUD at work: the linker sends the game's calls
// here (tests/CMakeLists.txt); the names are their C++ symbols.
extern "C" {
int __real__Z9qeSndPlayPKc(const char* name);
int __real__ZN3Cam5applyEv(Cam* cam);
int __real__ZN3Hud4drawEv(Hud* hud);

int __wrap__Z9qeSndPlayPKc(const char* name) {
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

namespace {

// What a frame left behind, as far as the failure paths are concerned.
struct State {
  int gameState = 0;
  bool cam = false, hud = false, ship = false, alien = false;
  int wave = 0, score = 0;
  int rocks[3] = {0, 0, 0};  // by generation
  int playerShots = 0, alienShots = 0;
  uint32_t fireWord = 0;
  size_t live = 0;  // engine blocks live at the end of the frame  // lastFireWord: changes in a frame in which the ship fired
  int rockCount() const { return rocks[0] + rocks[1] + rocks[2]; }
};

bool liveAs(const void* p, size_t size) {
  auto it = track.live.find(const_cast<void*>(p));
  return it != track.live.end() && it->second == size;
}

// Walks one list: every node a live block of the list's kind, linked both ways, back to its
// head. Empty string when sound.
template <class T>
std::string walk(const qeListBase& head, int type, const char* what, int* count) {
  return kit::listFault(head, type, what, count,
                        [](const qeListBase* node) { return liveAs(node, sizeof(T)); });
}

std::string inspect(State* out) {
  State s;
  s.gameState = gameData.gameState;
  const void* slots[] = {gameData.cam, gameData.hud, gameData.ship, gameData.alien};
  const size_t sizes[] = {sizeof(Cam), sizeof(Hud), sizeof(Ship), sizeof(Alien)};
  const char* names[] = {"camera", "HUD", "ship", "saucer"};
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
  std::string err = walk<Rock>(gameData.rockList, LIST_ROCK, "rockList", &n);
  if (!err.empty()) return err;
  for (Rock* rock : listed<Rock>(gameData.rockList)) {
    int g = rock->generation;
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

constexpr int kFrames = 200;     // frames of play after the title frame
constexpr int kFireGap = 12;     // frames between presses of Space
constexpr int kLastFire = 170;
constexpr int kLeave = kFrames - 6;  // '1' pressed here

class AllocFailure : public GameHarness {
 protected:
  // Back to the state of a fresh start: engine clock and generator, the game's generator,
  // input, game state. Each run then replays the one before it exactly, up to its failure.
  void restart() {
    qeMemFailAt(0);
    gameCleanup();
    track.reset();
    qei::errorsClear();
    qei::randomReset();
    qei::timeStart();
    randomSeed = 1;
    gpinpInit();
    loadAssets();
  }

  // Arranges the field by hand so that every kind of allocation comes within a few seconds:
  // one large rock parked just ahead of the ship (the others gone), the saucer due at once,
  // a press of Space every few frames; the new wave's rocks are left where they fall.
  void arrange(int f) {
    if (gameData.gameState != STATE_PLAY || !gameData.ship) return;
    Ship* ship = gameData.ship;
    if (f == 1) {
      bool first = true;
      for (Rock* rock : listed<Rock>(gameData.rockList)) {
        if (!first) rock->dead = true;
        first = false;
      }
      gameData.alienTimer = 4.99f;
    }
    if (gameData.wave == 0) {
      float hx = ship->pose.m.m[0], hz = ship->pose.m.m[2];
      float len = std::sqrt(hx * hx + hz * hz);
      for (Rock* rock : listed<Rock>(gameData.rockList)) {
        rock->pose.t.set(ship->pose.t.x + 2.5f * hx / len, 0, ship->pose.t.z + 2.5f * hz / len);
        rock->velocity.set(0, 0, 0);
      }
    }
    if (f <= kLastFire && f % kFireGap == 2) press(QE_BTN_SPACE);
    if (f % kFireGap == 3) release(QE_BTN_SPACE);
  }

  // The whole script; states[f] is what frame f left (frame 0 is the title frame).
  std::string play(std::vector<State>* states) {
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
      if (!err.empty()) return err + " after frame " + std::to_string(f);
      states->push_back(s);
    }
    release(QE_BTN_SPACE);
    track.frame = kFrames + 1;
    gameCleanup();
    if (gameData.cam || gameData.hud || gameData.ship || gameData.alien)
      return "a slot kept its object after cleanup";
    if (gameData.rockList.next != &gameData.rockList || gameData.shotList.next != &gameData.shotList)
      return "a list kept nodes after cleanup";
    if (qeMemLiveCount() != 0 || !track.live.empty())
      return std::to_string(qeMemLiveCount()) + " blocks leaked";
    if (track.strayDeletes) return "a block freed twice or not ours";
    if (qefnCheckForCleanExit() < 0) return "the clean-exit check failed";
    return "";
  }
};

// Names the rocks of the first run by where they fall: those of the title frame make the first
// wave; in a frame whose wave rose, the first wave + 3 rocks (they come before any shot or
// split of that frame) make the new wave; every other is a split piece.
std::vector<Call> classify(const std::vector<Call>& calls, const std::vector<State>& states) {
  std::vector<Call> out = calls;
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

// The failure of call `call` (the nth of its kind's run in that frame: `nth`, from 1) must take
// its own path; ref is the first run, st the failing one.
std::string checkPath(const Call& call, int nth, const std::vector<State>& ref,
                      const std::vector<State>& st) {
  const int f = call.frame;
  const State& a = st[f];
  const State& r = ref[f];
  std::ostringstream why;
  switch (call.kind) {
    case Kind::Cam:
      if (a.gameState != STATE_PLAY || a.cam || !a.hud || !a.ship) why << "; " << "game not started without camera";
      for (size_t g = f; g < st.size(); g++) {
        if (st[g].cam) why << "; " << "a camera appeared in frame " << g;
        if (track.count(g, "camera")) why << "; " << "a camera applied in frame " << g;
      }
      break;
    case Kind::Hud:
      if (a.gameState != STATE_PLAY || !a.cam || a.hud || !a.ship) why << "; " << "game not started without HUD";
      for (size_t g = f; g < st.size(); g++) {
        if (st[g].hud) why << "; " << "a HUD appeared in frame " << g;
        if (track.count(g, "hud")) why << "; " << "an overlay drawn in frame " << g;
      }
      break;
    case Kind::Ship:
      if (a.gameState != STATE_TITLE) why << "; " << "left the title without a ship";
      if (a.cam || a.hud || a.ship || a.alien || a.rockCount() || a.playerShots || a.alienShots)
        why << "; " << "objects kept from the given-up game";
      if (track.count(f, "tune")) why << "; " << "the tune played";
      if (a.live != 0) why << "; " << a.live << " blocks kept from the given-up game";
      break;
    case Kind::GameRock:
      if (a.gameState != STATE_PLAY || !a.ship) why << "; " << "game not started";
      if (a.rockCount() != nth - 1) why << "; " << a.rockCount() << " rocks made, expected " << nth - 1;
      if (track.count(f, "tune")) why << "; " << "the tune played after a failed rock";
      // No rock at all: the first frame of play finds the field empty and brings a wave.
      if (st[f + 1].wave != (nth == 1 ? 1 : 0)) why << "; " << "wave " << st[f + 1].wave << " next frame";
      break;
    case Kind::WaveRock:
      if (a.wave != r.wave) why << "; " << "wave " << a.wave << ", expected " << r.wave;
      if (a.rockCount() != r.rockCount() - (r.wave + 4 - nth))
        why << "; " << a.rockCount() << " rocks, expected " << r.rockCount() - (r.wave + 4 - nth);
      if (st[f + 1].wave != r.wave + (nth == 1 ? 1 : 0))
        why << "; " << "wave " << st[f + 1].wave << " next frame";
      if (nth == 1 && st[f + 1].rockCount() != r.wave + 4) why << "; " << "the retried wave is short";
      break;
    case Kind::Alien:
      if (a.alien) why << "; " << "a saucer despite the failure";
      if (track.count(f, "ufo")) why << "; " << "the hum without a saucer";
      if (!st[f + 1].alien) why << "; " << "no saucer in the next frame";
      break;
    case Kind::Shot: {
      // Shots are made by the ship's controls and then by the saucer, in that order, and
      // neither hits anything in the frame it is made.
      bool playerMade = nth == 1 && f > 0 && r.fireWord != ref[f - 1].fireWord;
      int pw = a.playerShots, aw = a.alienShots;
      if (playerMade ? (pw != r.playerShots - 1 || aw != r.alienShots)
                     : (aw != r.alienShots - 1 || pw != r.playerShots))
        why << "; " << "shots " << pw << "+" << aw << ", expected one fewer than " << r.playerShots << "+"
            << r.alienShots;
      break;
    }
    case Kind::Piece: {
      if (a.score != r.score) why << "; " << "score " << a.score << ", expected " << r.score;
      int missing = 0, where = -1;
      for (int g = 0; g < 3; g++) {
        int d = r.rocks[g] - a.rocks[g];
        if (d == 1 && g > 0) {
          missing++;
          where = g;
        } else if (d != 0) {
          missing = 99;
        }
      }
      if (missing != 1 || where < 1)
        why << "; " << "rocks by generation " << a.rocks[0] << "/" << a.rocks[1] << "/" << a.rocks[2]
            << ", expected one piece fewer than " << r.rocks[0] << "/" << r.rocks[1] << "/"
            << r.rocks[2];
      break;
    }
    default:
      why << "; " << "an allocation of unknown kind";
  }
  return why.str().empty() ? "" : why.str().substr(2);
}

TEST_F(AllocFailure, EveryAllocationOfAGameFailsInTurnWithoutHarm) {
  std::set<size_t> sizes = {sizeof(Hud), sizeof(Ship), sizeof(Alien), sizeof(Shot), sizeof(Rock)};
  ASSERT_EQ(sizes.size(), 5u) << "two kinds of object share a size; the test cannot tell them apart";

  restart();
  std::vector<State> ref;
  std::string err = play(&ref);
  ASSERT_EQ(err, "") << "the script itself fails";
  std::vector<Call> calls = classify(track.calls, ref);
  std::vector<std::pair<int, std::string>> refEvents = track.events;

  // The script must reach every kind of allocation, including shots of both kinds.
  std::set<Kind> reached;
  for (const Call& c : calls) reached.insert(c.kind);
  for (Kind k : {Kind::Cam, Kind::Hud, Kind::Ship, Kind::Alien, Kind::Shot, Kind::GameRock,
                 Kind::WaveRock, Kind::Piece})
    EXPECT_TRUE(reached.count(k)) << "the script makes no " << kindName(k);
  EXPECT_FALSE(reached.count(Kind::Other)) << "an allocation of unknown size";
  int alienShotsSeen = 0;
  for (const State& s : ref) alienShotsSeen = std::max(alienShotsSeen, s.alienShots);
  EXPECT_GT(alienShotsSeen, 0) << "the saucer never fired";
  ASSERT_FALSE(HasFailure());

  auto fires = [&](const std::vector<std::pair<int, std::string>>& ev, int f) {
    return std::count(ev.begin(), ev.end(), std::make_pair(f, std::string("fire")));
  };

  for (size_t k = 1; k <= calls.size(); k++) {
    const Call& call = calls[k - 1];
    int nth = 1;  // place among the calls of the same kind just before it in its frame
    for (size_t i = k - 1; i > 0 && calls[i - 1].frame == call.frame && calls[i - 1].kind == call.kind; i--)
      nth++;
    SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls.size()) + ": " +
                 kindName(call.kind) + " in frame " + std::to_string(call.frame));
    restart();
    qeMemFailAt(k);
    std::vector<State> st;
    err = play(&st);
    EXPECT_EQ(err, "");
    ASSERT_GE(track.calls.size(), k);
    const Call& seen = track.calls[k - 1];
    ASSERT_TRUE(seen.failed) << "the armed call did not fail";
    ASSERT_EQ(seen.frame, call.frame) << "the run did not replay the first one";
    ASSERT_EQ(seen.size, call.size) << "the run did not replay the first one";
    if (!err.empty() || static_cast<size_t>(call.frame + 1) >= st.size()) continue;
    EXPECT_EQ(checkPath(call, nth, ref, st), "");
    if (call.kind == Kind::Shot) {
      EXPECT_EQ(fires(track.events, call.frame), fires(refEvents, call.frame) - 1)
          << "a shot that was not made still sounded";
    }
  }
  int waveFrame = -1;
  for (const Call& c : calls) {
    if (c.kind == Kind::WaveRock && waveFrame < 0) waveFrame = c.frame;
  }
  std::printf("allocation failure points tried: %zu (new wave in frame %d of %d)\n", calls.size(),
              waveFrame, kFrames);
}

}  // namespace
