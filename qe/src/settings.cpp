// The QE_* settings that tests and automation use to run the program exactly and repeatably.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <algorithm>
#include <new>
#include <utility>

#include "files.h"
#include "qe.h"
#include "replay.h"
#include "settings.h"
#include "timing.h"

namespace {

using qei::parseCount;

// Takes the whole text as one number or refuses it. strtod would skip leading blanks by itself,
// hence the isspace test first, and *end must be the final NUL, so "0.01s" is refused.
bool parseSeconds(const char* text, float& out) {
  if (!*text || std::isspace(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // refuse a good number.
  errno = 0;
  double v = std::strtod(text, &end);
  // At most the longest step any frame takes (the refusal says 0.1).
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0.0 || v > qei::kMaxStep)
    return false;
  out = static_cast<float>(v);
  // Tested again after narrowing: 1e-60 is above 0 as a double but becomes 0 as a float, and a
  // fixedStep of 0 means real time.
  return out > 0.0f;
}

// Returns -1 so that a caller can set the message and leave in one statement.
int fail(std::string& error, const std::string& message) {
  error = qei::oneLine(message);
  return -1;
}

int readInput(const char* path, qei::Settings& settings, std::string& error) {
  std::vector<qei::ScriptedButton>& out = settings.input;
  qei::FileBytes file(qei::FileBytes::Engine);
  // inputFile is filled here so that readAll can later refuse a recording aimed at this same file.
  std::string why = qei::fileRead(path, qei::kSettingFileCap, file, &settings.inputFile);
  if (!why.empty()) return fail(error, std::string("QE_INPUT: cannot read '") + path + "': " + why);
  return qei::inputParse(path, file.data(), file.size(), out, error);
}

// Case does not matter: "A.PNG" passes, since only a copy of the last four characters is lowered.
bool endsWithPng(const std::string& path) {
  if (path.size() < 5) return false;  // a name before the extension
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return std::tolower(c); });
  return ext == ".png";
}

int readSnapshots(const char* text, std::vector<qei::Snapshot>& out, std::string& error) {
  std::string all(text);
  size_t start = 0;
  // The body runs at least once, so an empty setting is refused as an empty item instead of
  // passing as no snapshots.
  do {
    size_t comma = all.find(',', start);
    std::string item = all.substr(start, comma == std::string::npos ? std::string::npos
                                                                    : comma - start);
    // One past the size marks the end. For "1:a.png,2:b.png" (15 characters) start goes 0, 8, 16
    // and the loop stops; after a trailing comma start equals the size, so one more, empty item is
    // read and refused.
    start = comma == std::string::npos ? all.size() + 1 : comma + 1;
    size_t colon = item.find(':');
    long frame = 0;
    // The first colon splits the item, so a file name may hold further colons, but no comma.
    if (colon == std::string::npos || !parseCount(item.substr(0, colon), frame) || frame < 1 ||
        !endsWithPng(item.substr(colon + 1))) {
      return fail(error, "QE_SNAPSHOT: '" + item + "' is not FRAME:FILE.png (frame from 1)");
    }
    out.push_back({frame, item.substr(colon + 1)});
  } while (start <= all.size());
  return 0;
}

}  // namespace

namespace qei {

std::string oneLine(const std::string& message) {
  std::string out;
  out.reserve(message.size());
  for (char c : message) {
    // Unsigned, as a plain char may be negative: bytes from 0x80 up, such as those of UTF-8 text,
    // then pass the test below unchanged, while a newline becomes \x0a.
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      out += c;
    } else {
      const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

// "a\nb" gives "a", then "b" with cut_ set; "a\n" gives only "a", with no empty line after it. A
// '\r' before the line end stays in the line for the caller to deal with.
bool TextLines::next(std::string& line) {
  if (at_ >= end_) return false;
  const char* stop = static_cast<const char*>(std::memchr(at_, '\n', end_ - at_));
  cut_ = !stop;
  if (!stop) stop = end_;
  line.assign(at_, stop);
  // A cut line leaves at_ on end_ itself; stepping over a line end that is not there would pass
  // the end of the text.
  at_ = stop + (cut_ ? 0 : 1);
  return true;
}

int inputParse(const std::string& name, const char* text, size_t size,
               std::vector<ScriptedButton>& out, std::string& error) {
  TextLines lines(text, size);
  std::string line;
  for (int lineNo = 1; lines.next(line); ++lineNo) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string frame, action, button, extra;
    // Words the line lacks stay empty, so a short line fails the checks below; a fourth word lands
    // in extra and is refused too.
    words >> frame >> action >> button >> extra;
    if (frame.empty()) continue;  // blank or comment only
    long f = 0, b = 0;
    if (!parseCount(frame, f) || f < 1 || (action != "down" && action != "up") ||
        !parseCount(button, b) || b >= QE_BTN_COUNT || !extra.empty()) {
      return fail(error, "QE_INPUT: " + name + " line " + std::to_string(lineNo) +
                             ": expected 'FRAME down|up BUTTON' (frame from 1, button 0..63)");
    }
    out.push_back({f, static_cast<int>(b), action == "down"});
  }
  // The file may list frames in any order. The sort must be stable: a "down" and an "up" of one
  // button in the same frame keep the order they were written in.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptedButton& a, const ScriptedButton& b) {
                     return a.frame < b.frame;
                   });
  return 0;
}

bool parseCount(const std::string& text, long& out) {
  // Nine digits reach at most 999999999, which fits even a 32-bit long, so strtol below cannot
  // overflow. Leading zeros count towards the nine. On refusal out is left as it was.
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  out = std::strtol(text.c_str(), nullptr, 10);
  return true;
}

namespace {

int readAll(EnvFn env, Settings& out, std::string& error, std::string& reading);

}  // namespace

// A file as large as the cap may still make more entries than memory holds: that is a
// setting that cannot be honoured, said in one line like the others.
int settingsRead(EnvFn env, Settings& out, std::string& error) {
  // Declared outside the try so that the handler can still name what was being read when memory
  // ran out; readAll updates it as it goes.
  std::string reading = "the settings";
  try {
    return readAll(env, out, error, reading);
  } catch (const std::bad_alloc&) {
    out = Settings();  // what was read goes, and with it the memory
    return fail(error, reading + ": out of memory");
  }
}

namespace {

// Stops at the first setting refused, leaving out partly filled. The order matters: the input and
// replay files are read before the recording path is compared with them, and before snapshots are
// checked against the replay's length.
int readAll(EnvFn env, Settings& out, std::string& error, std::string& reading) {
  out = Settings();
  if (const char* v = env("QE_FIXED_STEP")) {
    if (!parseSeconds(v, out.fixedStep)) {
      return fail(error, std::string("QE_FIXED_STEP: '") + v +
                             "' is not a number of seconds above 0 and at most 0.1");
    }
  }
  if (const char* v = env("QE_EXIT_AFTER")) {
    // 0 is accepted and differs from the default of -1, which sets no limit.
    if (!parseCount(v, out.exitAfter)) {
      return fail(error, std::string("QE_EXIT_AFTER: '") + v + "' is not a number of frames");
    }
  }
  if (const char* v = env("QE_INPUT")) {
    reading = std::string("QE_INPUT: reading '") + v + "'";
    if (readInput(v, out, error) < 0) return -1;
  }
  if (const char* v = env("QE_RECORD")) {
    // An empty recordPath means no recording, so an empty value would otherwise be ignored without
    // a word.
    if (!*v) return fail(error, "QE_RECORD: no file named");
    out.recordPath = v;
  }
  if (const char* v = env("QE_REPLAY")) {
    reading = std::string("QE_REPLAY: reading '") + v + "'";
    if (replayRead(v, out, error) < 0) return -1;
  }
  // Through any path or link: recording over a file the run reads would destroy it.
  if (!out.recordPath.empty()) {
    FileIdentity target = qei::fileIdentity(out.recordPath.c_str());
    const std::pair<const char*, const FileIdentity*> read[] = {{"QE_INPUT", &out.inputFile},
                                                                 {"QE_REPLAY", &out.replayFile}};
    for (const auto& [name, id] : read) {
      const char* v = env(name);
      // Only a setting that was given is compared; the identity of the other is still its default.
      if (v && target == *id) {
        return fail(error, "QE_RECORD: '" + out.recordPath + "' is the file " + name +
                               " reads (" + v + "); a recording would destroy it");
      }
    }
  }
  // The files are done with: running out of memory from here on must not be blamed on the last one
  // read.
  reading = "the settings";
  if (const char* v = env("QE_SNAPSHOT")) {
    if (readSnapshots(v, out.snapshots, error) < 0) return -1;
    long replayFrames = static_cast<long>(out.replaySteps.size());
    for (const Snapshot& s : out.snapshots) {
      // A picture that can never be taken would make the run look successful without it.
      if (out.exitAfter >= 0 && s.frame > out.exitAfter) {
        // The last frame itself is allowed: with QE_EXIT_AFTER=10, frame 10 passes and 11 is
        // refused.
        return fail(error, "QE_SNAPSHOT: frame " + std::to_string(s.frame) +
                               " comes after QE_EXIT_AFTER=" + std::to_string(out.exitAfter));
      }
      // Checked as well as the exit limit, so the shorter of the two decides. A replay of no
      // frames refuses every snapshot.
      if (out.replay && s.frame > replayFrames) {
        return fail(error, "QE_SNAPSHOT: frame " + std::to_string(s.frame) +
                               " comes after the replay's last frame " +
                               std::to_string(replayFrames));
      }
    }
  }
  return 0;
}

}  // namespace
}  // namespace qei
