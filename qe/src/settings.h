// The QE_* settings (settings.cpp), read once at start-up; the loop acts on them frame by frame.
// Also the text helpers the settings and the replay file share.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files.h"

namespace qei {

struct ScriptedButton {
  long frame;   // the frame at whose start it applies (1 = first frame)
  int button;   // engine button number, 0..63
  bool down;
};
// A stretch of frames shown paused after a frame of the session: the game still, its last
// picture under the pause notice, or under the controls.
struct PauseSpan {
  long after;     // the frame it follows (0: before the first)
  bool controls;  // the controls were shown, not the pause notice
  long frames;    // how many frames it lasted, at least 1
};
struct Snapshot {
  long frame;        // the frame whose picture is written
  std::string path;  // the PNG file it goes to
};
struct Settings {
  float fixedStep = 0.0f;             // seconds per frame; 0: real time
  std::vector<ScriptedButton> input;  // in frame order, file order within a frame
  std::vector<Snapshot> snapshots;
  long exitAfter = -1;                // frames to run; negative: until closed
  std::string recordPath;             // QE_RECORD: where the session is written; empty: none
  bool replay = false;                // QE_REPLAY was given: steps and buttons come from it
  std::vector<double> replaySteps;    // seconds of frame 1, 2, ...
  std::vector<ScriptedButton> replayInput;  // in frame order, file order within a frame
  std::vector<PauseSpan> replayPauses;      // in frame order, file order after a frame
  FileIdentity replayFile;            // the file QE_REPLAY read, which a recording must spare
  FileIdentity inputFile;             // the file QE_INPUT read, which a recording must spare too
};
// Reads the QE_* settings through env (getenv in the program). 0 on success; negative with a
// one-line message in error when a setting is malformed.
using EnvFn = const char* (*)(const char* name);
int settingsRead(EnvFn env, Settings& out, std::string& error);
// Whole non-negative decimal integers only: "12" but not "", "+1", " 1", "1x" or overflow.
// The settings and the replay file share it.
bool parseCount(const std::string& text, long& out);
// A message as one line: control characters (a newline in a setting's value or a file's
// name) shown as \xNN. Every refusal of a setting goes through it.
std::string oneLine(const std::string& message);
// A file's text line by line, without the line ends; the settings and the replay file share it.
class TextLines {
 public:
  TextLines(const char* text, size_t size) : at_(text), end_(text + size) {}
  bool next(std::string& line);  // false after the last line
  bool lastCut() const { return cut_; }  // the last line had no line end

 private:
  const char* at_;
  const char* end_;
  bool cut_ = false;
};
// QE_INPUT's file as text (the fuzzers' way in); name is the file's, for the message.
int inputParse(const std::string& name, const char* text, size_t size,
               std::vector<ScriptedButton>& out, std::string& error);

}  // namespace qei
