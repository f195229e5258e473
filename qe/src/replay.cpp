// A session written down as it is played (QE_RECORD) and played back exactly (QE_REPLAY):
// every frame's time step and every button event, in a text file of one event per line.
//
//   game-record 2
//   1 step 0
//   2 down 21
//   2 step 0.016712345678901234
//   2 pause 90
//   end 2
//
// A frame's buttons come before its step; a stretch of frames shown paused after a frame
// ("pause", or "controls" while the controls were shown) follows that frame's step; steps are written with enough digits to read back
// the very same double, so a replay computes the same frames bit for bit. The closing line,
// written when the session ends, tells a whole recording from one cut short (a full disk, a
// crash); recordings of the first form, which had none, still replay.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "input.h"
#include "qe.h"
#include "replay.h"
#include "settings.h"

namespace {

constexpr const char* kHeader = "game-record 2";
constexpr const char* kHeaderFirst = "game-record 1";  // no closing line

struct Pending {
  int button;
  bool down;
};

struct {
  FILE* file = nullptr;
  std::string path;
  long frame = 0;                // frames written so far
  std::vector<Pending> pending;  // button events of the frame not yet closed
  long pausedFrames = 0;         // of the paused stretch after the last frame, not yet written
  bool pausedControls = false;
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
  error = qei::oneLine(message);
  return -1;
}

}  // namespace

namespace qei {

int replayParse(const std::string& name, const char* text, size_t size, Settings& out,
                std::string& error) {
  out.replay = true;
  out.replaySteps.clear();
  out.replayInput.clear();
  out.replayPauses.clear();
  TextLines lines(text, size);
  std::string line;
  bool first = false;
  if (lines.next(line) && !line.empty() && line.back() == '\r') line.pop_back();
  if (line == kHeaderFirst) {
    first = true;
  } else if (line != kHeader) {
    return fail(error, "QE_REPLAY: " + name + " is not a recording (first line '" + kHeader +
                           "')");
  }
  bool closed = false;
  for (int lineNo = 2; lines.next(line); ++lineNo) {
    // A last line without its line end was being written when the file stopped growing.
    if (lines.lastCut() && !line.empty()) {
      return fail(error, "QE_REPLAY: " + name + " line " + std::to_string(lineNo) +
                             " is cut short (no line end): the recording is incomplete");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string frame, what, value, extra;
    words >> frame >> what >> value >> extra;
    long f = 0;
    long expected = static_cast<long>(out.replaySteps.size()) + 1;  // the frame still open
    bool ok = !closed;
    if (ok && !first && frame == "end") {
      ok = parseCount(what, f) && f == expected - 1 && value.empty();
      closed = ok;
    } else if (ok && !first && (what == "pause" || what == "controls")) {
      long n = 0;
      ok = parseCount(frame, f) && f == expected - 1 && parseCount(value, n) && n > 0 &&
           extra.empty();
      if (ok) out.replayPauses.push_back({f, what == "controls", n});
    } else {
      ok = ok && parseCount(frame, f) && f == expected && !value.empty() && extra.empty();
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
    }
    if (!ok) {
      return fail(error, "QE_REPLAY: " + name + " line " + std::to_string(lineNo) +
                             (closed ? ": nothing may follow the closing line 'end'"
                                     : ": expected 'FRAME step SECONDS' or 'FRAME down|up "
                                       "BUTTON' for frame " + std::to_string(expected) +
                                           (first ? "" : ", 'FRAME pause|controls FRAMES' or 'end " +
                                                             std::to_string(expected - 1) + "' for frame " + std::to_string(expected - 1))));
    }
  }
  if (out.replaySteps.empty()) return fail(error, "QE_REPLAY: " + name + " holds no frame");
  // A frame's buttons with no step after them were never played.
  if (!out.replayInput.empty() &&
      out.replayInput.back().frame > static_cast<long>(out.replaySteps.size())) {
    return fail(error, "QE_REPLAY: " + name + " ends inside a frame (no step)");
  }
  if (!first && !closed) {
    return fail(error, "QE_REPLAY: " + name + " has no closing line 'end FRAMES': the session " +
                           "was cut short after frame " + std::to_string(out.replaySteps.size()) +
                           " (add 'end " + std::to_string(out.replaySteps.size()) +
                           "' to replay that much)");
  }
  return 0;
}

int replayRead(const char* path, Settings& out, std::string& error) {
  FileBytes file(FileBytes::Engine);
  std::string why = fileRead(path, kSettingFileCap, file, &out.replayFile);
  if (!why.empty()) return fail(error, std::string("QE_REPLAY: cannot read '") + path + "': " + why);
  return replayParse(path, file.data(), file.size(), out, error);
}

int recordOpen(const std::string& path, std::string& error, const FileIdentity* keep) {
  recordClose();
  std::string why;
  rec.file = fileOpenToWrite(path, keep, why, "game-record ");
  rec.path = path;
  if (rec.file && (std::fprintf(rec.file, "%s\n", kHeader) < 0 || std::fflush(rec.file) != 0))
    why = std::strerror(errno);
  if (!why.empty()) {
    if (rec.file) std::fclose(rec.file);
    rec.file = nullptr;
    return fail(error, "QE_RECORD: cannot write '" + path + "': " + why);
  }
  return 0;
}

namespace {

// The paused stretch after the last frame, once it is over.
bool writePaused() {
  if (rec.pausedFrames == 0) return true;
  long n = rec.pausedFrames;
  rec.pausedFrames = 0;
  return std::fprintf(rec.file, "%ld %s %ld\n", rec.frame, rec.pausedControls ? "controls" : "pause",
                      n) > 0;
}

std::string cannotWrite() {
  return oneLine("QE_RECORD: cannot write '" + rec.path + "': " +
                 (errno ? std::strerror(errno) : "short write"));
}

// The file goes at once, its closing line unwritten: a replay then says it was cut short.
int recordFailed(std::string& error) {
  error = cannotWrite();
  std::fclose(rec.file);
  rec.file = nullptr;
  rec.pending.clear();
  rec.pausedFrames = 0;
  return -1;
}

}  // namespace

void recordPaused(bool controls) {
  if (!rec.file) return;
  if (rec.pausedFrames > 0 && controls != rec.pausedControls) writePaused();
  rec.pausedControls = controls;
  ++rec.pausedFrames;
}

int recordStep(double seconds, std::string& error) {
  if (!rec.file) return 0;
  errno = 0;
  bool ok = writePaused();
  ++rec.frame;
  for (const Pending& p : rec.pending) {
    ok = ok && std::fprintf(rec.file, "%ld %s %d\n", rec.frame, p.down ? "down" : "up",
                            p.button) > 0;
  }
  rec.pending.clear();
  ok = ok && std::fprintf(rec.file, "%ld step %.17g\n", rec.frame, seconds) > 0;
  // Flushed every frame: the recording of a session that crashes is the one most wanted.
  ok = ok && std::fflush(rec.file) == 0;
  return ok ? 0 : recordFailed(error);
}

int recordClose(std::string* error) {
  int rc = 0;
  if (rec.file) {
    errno = 0;
    bool ok = writePaused();
    ok = ok && std::fprintf(rec.file, "end %ld\n", rec.frame) > 0;
    ok = std::fflush(rec.file) == 0 && ok;
    ok = std::fclose(rec.file) == 0 && ok;
    if (!ok) {
      rc = -1;
      if (error) *error = cannotWrite();
    }
  }
  rec.file = nullptr;
  rec.frame = 0;
  rec.pending.clear();
  rec.pausedFrames = 0;
  return rc;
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
