// A session written down as it is played (QE_RECORD) and played back exactly (QE_REPLAY):
// every frame's time step and every button event, in a text file of one event per line.
//
//   game-record 1
//   1 step 0
//   2 down 21
//   2 step 0.016712345678901234
//
// A frame's buttons come before its step; steps are written with enough digits to read back
// the very same double, so a replay computes the same frames bit for bit.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "internal.h"
#include "qe.h"

namespace {

constexpr const char* kHeader = "game-record 1";

struct Pending {
  int button;
  bool down;
};

struct {
  FILE* file = nullptr;
  long frame = 0;                // frames written so far
  std::vector<Pending> pending;  // button events of the frame not yet closed
  bool replaying = false;
  bool feeding = false;          // the replay itself is handing a button over
} rec;

bool parseStep(const std::string& text, double& out) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])))) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(out) && out >= 0.0 && out <= 3600.0;
}

int fail(std::string& error, const std::string& message) {
  error = message;
  return -1;
}

}  // namespace

namespace qei {

int replayRead(const char* path, Settings& out, std::string& error) {
  std::ifstream file(std::filesystem::u8path(path));  // UTF-8 on every system
  if (!file) return fail(error, std::string("QE_REPLAY: cannot read '") + path + "'");
  out.replay = true;
  out.replaySteps.clear();
  out.replayInput.clear();
  std::string line;
  if (!std::getline(file, line) || (line != kHeader && line != std::string(kHeader) + "\r")) {
    return fail(error, std::string("QE_REPLAY: ") + path + " is not a recording (first line '" +
                           kHeader + "')");
  }
  for (int lineNo = 2; std::getline(file, line); ++lineNo) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string frame, what, value, extra;
    words >> frame >> what >> value >> extra;
    long f = 0;
    long expected = static_cast<long>(out.replaySteps.size()) + 1;  // the frame still open
    bool ok = parseCount(frame, f) && f == expected && !value.empty() && extra.empty();
    if (ok && what == "step") {
      double s = 0.0;
      ok = parseStep(value, s);
      if (ok) out.replaySteps.push_back(s);
    } else if (ok && (what == "down" || what == "up")) {
      long b = 0;
      ok = parseCount(value, b) && b < QE_BTN_COUNT;
      if (ok) out.replayInput.push_back({f, static_cast<int>(b), what == "down"});
    } else {
      ok = false;
    }
    if (!ok) {
      return fail(error, std::string("QE_REPLAY: ") + path + " line " + std::to_string(lineNo) +
                             ": expected 'FRAME step SECONDS' or 'FRAME down|up BUTTON'" +
                             " for frame " + std::to_string(expected));
    }
  }
  if (file.bad()) return fail(error, std::string("QE_REPLAY: cannot read '") + path + "'");
  if (out.replaySteps.empty()) {
    return fail(error, std::string("QE_REPLAY: ") + path + " holds no frame");
  }
  // A frame's buttons with no step after them were never played.
  if (!out.replayInput.empty() &&
      out.replayInput.back().frame > static_cast<long>(out.replaySteps.size())) {
    return fail(error, std::string("QE_REPLAY: ") + path + " ends inside a frame (no step)");
  }
  return 0;
}

int recordOpen(const std::string& path, std::string& error) {
  recordClose();
  rec.file = platformFileOpen(path.c_str(), "w");
  if (!rec.file || std::fprintf(rec.file, "%s\n", kHeader) < 0 || std::fflush(rec.file) != 0) {
    recordClose();
    return fail(error, "QE_RECORD: cannot write '" + path + "'");
  }
  return 0;
}

int recordStep(double seconds) {
  if (!rec.file) return 0;
  ++rec.frame;
  bool ok = true;
  for (const Pending& p : rec.pending) {
    ok = ok && std::fprintf(rec.file, "%ld %s %d\n", rec.frame, p.down ? "down" : "up",
                            p.button) > 0;
  }
  rec.pending.clear();
  ok = ok && std::fprintf(rec.file, "%ld step %.17g\n", rec.frame, seconds) > 0;
  // Flushed every frame: the recording of a session that crashes is the one most wanted.
  ok = ok && std::fflush(rec.file) == 0;
  return ok ? 0 : -1;
}

void recordClose() {
  if (rec.file) std::fclose(rec.file);
  rec.file = nullptr;
  rec.frame = 0;
  rec.pending.clear();
}

void replayBegin(bool on) {
  rec.replaying = on;
  rec.feeding = false;
}

void replayFeed(int button, bool down) {
  rec.feeding = true;
  inputButtonEvent(button, down);
  rec.feeding = false;
}

bool replayButtonEvent(int button, bool down) {
  if (rec.replaying && !rec.feeding) return false;  // the player's keys do not steer a replay
  if (rec.file) rec.pending.push_back({button, down});
  return true;
}

}  // namespace qei
