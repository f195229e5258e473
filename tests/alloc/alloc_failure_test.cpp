// Every allocation of a scripted game fails in turn. The script starts a game, splits rocks,
// brings the saucer and its shots, clears the field for a new wave and leaves with '1'. A first
// run counts and classifies the allocations; then, for each one, a fresh run that replays the
// first exactly makes that one call fail and checks the lists and slots after every frame, the
// failure's own path in the frames around it, and that everything is freed at the end. One row
// for each kind of allocation, with the path its failure must take.
#include <algorithm>
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_run.h"
#include "overlay/hud.h"
#include "world/alien.h"
#include "world/rock.h"
#include "world/ship.h"
#include "world/shot.h"

namespace {

using alloc::Call;
using alloc::Events;
using alloc::Kind;
using alloc::State;
using alloc::track;

// One allocation made to fail, and the two runs to tell its path by.
struct Failure {
  const Call& call;
  int nth;                        // its place among the calls of its kind just before it in its frame, from 1
  const std::vector<State>& ref;  // the first run, frame by frame
  const std::vector<State>& st;   // the run in which it failed
  const Events& refEvents;        // what the first run did in each frame
  const State& at() const { return st[call.frame]; }
  const State& was() const { return ref[call.frame]; }
};

// The reasons gathered, one after another; empty when there are none.
std::string reasons(const std::ostringstream& why) {
  return why.str().empty() ? "" : why.str().substr(2);
}

std::string cameraPath(const Failure& f) {
  std::ostringstream why;
  const State& a = f.at();
  if (a.gameState != STATE_PLAY || a.cam || !a.hud || !a.ship) why << "; game not started without camera";
  for (size_t g = f.call.frame; g < f.st.size(); g++) {
    if (f.st[g].cam) why << "; a camera appeared in frame " << g;
    if (track.count(g, "camera")) why << "; a camera applied in frame " << g;
  }
  return reasons(why);
}

std::string hudPath(const Failure& f) {
  std::ostringstream why;
  const State& a = f.at();
  if (a.gameState != STATE_PLAY || !a.cam || a.hud || !a.ship) why << "; game not started without HUD";
  for (size_t g = f.call.frame; g < f.st.size(); g++) {
    if (f.st[g].hud) why << "; a HUD appeared in frame " << g;
    if (track.count(g, "hud")) why << "; an overlay drawn in frame " << g;
  }
  return reasons(why);
}

std::string shipPath(const Failure& f) {
  std::ostringstream why;
  const State& a = f.at();
  if (a.gameState != STATE_TITLE) why << "; left the title without a ship";
  if (a.cam || a.hud || a.ship || a.alien || a.rockCount() || a.playerShots || a.alienShots)
    why << "; objects kept from the given-up game";
  if (track.count(f.call.frame, "tune")) why << "; the tune played";
  if (a.live != 0) why << "; " << a.live << " blocks kept from the given-up game";
  return reasons(why);
}

std::string firstWaveRockPath(const Failure& f) {
  std::ostringstream why;
  const State& a = f.at();
  if (a.gameState != STATE_PLAY || !a.ship) why << "; game not started";
  if (a.rockCount() != f.nth - 1) why << "; " << a.rockCount() << " rocks made, expected " << f.nth - 1;
  if (track.count(f.call.frame, "tune")) why << "; the tune played after a failed rock";
  // No rock at all: the first frame of play finds the field empty and brings a wave.
  int next = f.st[f.call.frame + 1].wave;
  if (next != (f.nth == 1 ? 1 : 0)) why << "; wave " << next << " next frame";
  return reasons(why);
}

std::string newWaveRockPath(const Failure& f) {
  std::ostringstream why;
  const State& a = f.at();
  const State& r = f.was();
  const State& next = f.st[f.call.frame + 1];
  if (a.wave != r.wave) why << "; wave " << a.wave << ", expected " << r.wave;
  int expected = r.rockCount() - (r.wave + 4 - f.nth);
  if (a.rockCount() != expected) why << "; " << a.rockCount() << " rocks, expected " << expected;
  if (next.wave != r.wave + (f.nth == 1 ? 1 : 0)) why << "; wave " << next.wave << " next frame";
  if (f.nth == 1 && next.rockCount() != r.wave + 4) why << "; the retried wave is short";
  return reasons(why);
}

std::string saucerPath(const Failure& f) {
  std::ostringstream why;
  if (f.at().alien) why << "; a saucer despite the failure";
  if (track.count(f.call.frame, "ufo")) why << "; the hum without a saucer";
  if (!f.st[f.call.frame + 1].alien) why << "; no saucer in the next frame";
  return reasons(why);
}

std::string shotPath(const Failure& f) {
  std::ostringstream why;
  const State& a = f.at();
  const State& r = f.was();
  // Shots are made by the ship's controls and then by the saucer, in that order, and neither
  // hits anything in the frame it is made.
  int frame = f.call.frame;
  bool playerMade = f.nth == 1 && frame > 0 && r.fireWord != f.ref[frame - 1].fireWord;
  int pw = a.playerShots, aw = a.alienShots;
  if (playerMade ? (pw != r.playerShots - 1 || aw != r.alienShots)
                 : (aw != r.alienShots - 1 || pw != r.playerShots))
    why << "; shots " << pw << "+" << aw << ", expected one fewer than " << r.playerShots << "+"
        << r.alienShots;
  auto fires = [frame](const Events& ev) {
    return std::count(ev.begin(), ev.end(), std::make_pair(frame, std::string("fire")));
  };
  if (fires(track.events) != fires(f.refEvents) - 1)
    why << "; a shot that was not made still sounded";
  return reasons(why);
}

std::string piecePath(const Failure& f) {
  std::ostringstream why;
  const State& a = f.at();
  const State& r = f.was();
  if (a.score != r.score) why << "; score " << a.score << ", expected " << r.score;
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
    why << "; rocks by generation " << a.rocks[0] << "/" << a.rocks[1] << "/" << a.rocks[2]
        << ", expected one piece fewer than " << r.rocks[0] << "/" << r.rocks[1] << "/" << r.rocks[2];
  return reasons(why);
}

// Each kind of allocation and the path its failure must take.
struct Row {
  const char* name;
  Kind kind;
  std::string (*path)(const Failure&);
};
const Row rows[] = {
    {"Camera", Kind::Cam, cameraPath},
    {"Hud", Kind::Hud, hudPath},
    {"Ship", Kind::Ship, shipPath},
    {"RockOfTheFirstWave", Kind::GameRock, firstWaveRockPath},
    {"RockOfANewWave", Kind::WaveRock, newWaveRockPath},
    {"Saucer", Kind::Alien, saucerPath},
    {"Shot", Kind::Shot, shotPath},
    {"SplitPiece", Kind::Piece, piecePath},
};

class AllocFailure : public alloc::AllocRun {
 protected:
  // The first run, whole: what it left frame by frame, its allocations classified, and what it
  // did in each frame.
  struct Reference {
    std::vector<State> states;
    std::vector<Call> calls;
    Events events;
  };
  Reference reference() {
    restart();
    Reference r;
    std::string err = play(&r.states);
    EXPECT_EQ(err, "") << "the script itself fails";
    r.calls = alloc::classify(track.calls, r.states);
    r.events = track.events;
    return r;
  }
};

TEST_F(AllocFailure, TheScriptMakesEveryKindOfAllocation) {
  std::set<size_t> sizes = {sizeof(Hud), sizeof(Ship), sizeof(Alien), sizeof(Shot), sizeof(Rock)};
  ASSERT_EQ(sizes.size(), 5u) << "two kinds of object share a size; the test cannot tell them apart";
  Reference ref = reference();
  std::set<Kind> reached;
  for (const Call& c : ref.calls) reached.insert(c.kind);
  for (const Row& row : rows) EXPECT_TRUE(reached.count(row.kind)) << "the script makes no " << row.name;
  EXPECT_FALSE(reached.count(Kind::Other)) << "an allocation of unknown size";
  int alienShotsSeen = 0;
  for (const State& s : ref.states) alienShotsSeen = std::max(alienShotsSeen, s.alienShots);
  EXPECT_GT(alienShotsSeen, 0) << "the saucer never fired";
}

class EachAllocation : public AllocFailure, public ::testing::WithParamInterface<Row> {};

TEST_P(EachAllocation, FailsInTurnWithoutHarm) {
  const Row& row = GetParam();
  Reference ref = reference();
  ASSERT_FALSE(HasFailure());
  int tried = 0;
  for (size_t k = 1; k <= ref.calls.size(); k++) {
    const Call& call = ref.calls[k - 1];
    if (call.kind != row.kind) continue;
    ++tried;
    int nth = 1;
    for (size_t i = k - 1; i > 0 && ref.calls[i - 1].frame == call.frame && ref.calls[i - 1].kind == call.kind; i--)
      nth++;
    SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(ref.calls.size()) + ": " +
                 alloc::kindName(call.kind) + " in frame " + std::to_string(call.frame));
    restart();
    qeMemFailAt(k);
    std::vector<State> st;
    std::string err = play(&st);
    EXPECT_EQ(err, "");
    ASSERT_GE(track.calls.size(), k);
    const Call& seen = track.calls[k - 1];
    ASSERT_TRUE(seen.failed) << "the armed call did not fail";
    ASSERT_EQ(seen.frame, call.frame) << "the run did not replay the first one";
    ASSERT_EQ(seen.size, call.size) << "the run did not replay the first one";
    if (!err.empty() || static_cast<size_t>(call.frame + 1) >= st.size()) continue;
    EXPECT_EQ(row.path(Failure{call, nth, ref.states, st, ref.events}), "");
  }
  EXPECT_GT(tried, 0) << "the script makes no " << row.name;
  std::printf("%s: %d allocation failure points tried\n", row.name, tried);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachAllocation, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
