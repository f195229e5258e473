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
#include <string>
#include <vector>

#include "files.h"
#include "input.h"
#include "qe.h"
#include "replay.h"
#include "settings.h"
#include "timing.h"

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
  size_t bytes = 0;              // bytes written so far
  size_t cap = 0;                // the most it may hold: what a replay reads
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
  // The whole word: a NUL inside it ends the C string, not the word.
  // At most the longest step, as a fixed step's float holds it (0.1 as a float is a little more).
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out) && out >= 0.0 &&
         out <= static_cast<double>(static_cast<float>(qei::kMaxStep));
}

// A line's words, split at blanks; at most most of them, and whether there were more.
size_t splitWords(const std::string& line, std::string* words, size_t most, bool& more) {
  const char* blanks = " \t\v\f";
  size_t n = 0, at = line.find_first_not_of(blanks);
  for (; at != std::string::npos && n < most; at = line.find_first_not_of(blanks, at)) {
    size_t end = line.find_first_of(blanks, at);
    words[n++].assign(line, at, end == std::string::npos ? std::string::npos : end - at);
    at = end;
  }
  more = at != std::string::npos;
  return n;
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
    // Blank (blanks only, too) and comment lines are skipped, after the closing line as well.
    bool more = false;
    std::string words[3];
    size_t count = splitWords(line, words, 3, more);
    if (count == 0 || words[0][0] == '#') continue;
    const std::string& frame = words[0];
    const std::string& what = count > 1 ? words[1] : std::string();
    const std::string& value = count > 2 ? words[2] : std::string();
    long f = 0;
    long expected = static_cast<long>(out.replaySteps.size()) + 1;  // the frame still open
    bool ok = !closed;
    if (ok && !first && frame == "end") {
      ok = parseCount(what, f) && f == expected - 1 && count == 2 && !more;
      closed = ok;
    } else if (ok && !first && (what == "pause" || what == "controls")) {
      long n = 0;
      ok = parseCount(frame, f) && f == expected - 1 && parseCount(value, n) && n > 0 && !more;
      if (ok) out.replayPauses.push_back({f, what == "controls", n});
    } else {
      ok = ok && parseCount(frame, f) && f == expected && !value.empty() && !more;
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
  // A session closed before its first frame (a run ended at once) is whole: it replays as
  // no frames.
  if (out.replaySteps.empty() && !closed)
    return fail(error, "QE_REPLAY: " + name + " holds no frame");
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
  std::string why = fileRead(path, kRecordingCap, file, &out.replayFile);
  if (!why.empty()) return fail(error, std::string("QE_REPLAY: cannot read '") + path + "': " + why);
  return replayParse(path, file.data(), file.size(), out, error);
}

int recordOpen(const std::string& path, std::string& error, const FileIdentity* keep,
               size_t cap) {
  recordClose();
  std::string why;
  rec.file = fileOpenToWrite(path, keep, why, "game-record ");
  rec.path = path;
  rec.cap = cap;
  rec.bytes = std::strlen(kHeader) + 1;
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
  int written = std::fprintf(rec.file, "%ld %s %ld\n", rec.frame,
                             rec.pausedControls ? "controls" : "pause", n);
  if (written > 0) rec.bytes += static_cast<size_t>(written);
  return written > 0;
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
  bool ok = writePaused();  // the previous frame's, in its own line
  long frame = rec.frame + 1;
  std::string lines;
  char line[64];
  for (const Pending& p : rec.pending) {
    std::snprintf(line, sizeof line, "%ld %s %d\n", frame, p.down ? "down" : "up", p.button);
    lines += line;
  }
  rec.pending.clear();
  std::snprintf(line, sizeof line, "%ld step %.17g\n", frame, seconds);
  lines += line;
  // Past what a replay reads the session goes on unrecorded, and the recording is closed
  // where it still replays whole.
  // Room is kept for the paused stretches that may follow the last frame (a line each).
  std::string closing = "end " + std::to_string(frame) + "\n";
  size_t pauses = std::min<size_t>(4096, rec.cap / 8);
  if (rec.bytes + lines.size() + closing.size() + pauses > rec.cap) {
    std::string path = rec.path;
    long kept = rec.frame;
    if (recordClose(&error) < 0) return -1;
    std::string cap = rec.cap % (1u << 20) ? std::to_string(rec.cap) + " bytes"
                                           : std::to_string(rec.cap >> 20) + " MB";
    error = oneLine("QE_RECORD: '" + path + "' has reached " + cap +
                    ", the most a replay reads: it holds frames 1 to " +
                    std::to_string(kept) + ", and the rest of the session is not recorded");
    return -1;
  }
  rec.frame = frame;
  ok = std::fwrite(lines.data(), 1, lines.size(), rec.file) == lines.size() && ok;
  rec.bytes += lines.size();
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
