/*
 * Feeds arbitrary bytes to the engine's image, sound, script, recording and settings readers and
 * checks what must hold whether the input is taken or refused. Each path appends broken promises
 * to a string and returns the reader's verdict, so a refusal alone is no failure. The image and
 * sound paths go through one scratch file and compare descriptor counts before and after; the text
 * paths work in memory. fuzzTargetInput runs one path and aborts if the string is not empty. Paths
 * that need the engine must come after fuzzEngineStart has returned 0.
 */
#include "fuzz_paths.h"

#ifdef QE_GRAPHICS_GL1
#include <GL/gl.h>
#endif
#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "console.h"
#include "files.h"
#include "kit/engine_session.h"
#include "kit/files.h"
#include "qe.h"
#include "replay.h"
#include "settings.h"
#include "sound.h"

namespace {

// One scratch file per process, rewritten for every input.
const std::string& scratchPath() {
  static const std::string path = kit::scratchPath("fuzz_input");
  return path;
}

bool writeScratch(const uint8_t* data, size_t size) { return kit::writeFile(scratchPath(), data, size); }

// Descriptors the process holds: a loader that forgets to close what it opened shows here even
// where the engine's own count of open files cannot see it.
int openDescriptors() {
  // The count includes the entries "." and ".." and the descriptor opendir itself holds, so only
  // the difference between two calls means anything. Without /proc both calls give 0 and the
  // comparison passes.
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) n++;
    closedir(d);
  }
  return n;
}

// What must hold after every input, whatever it was.
void checkAfter(int descriptorsBefore, std::string* broken) {
  if (qei::openFileCount() != 0) *broken += "a file left open; ";
  if (openDescriptors() > descriptorsBefore) *broken += "a file descriptor left open; ";
  if (qei::errorCount() != 0) *broken += "an engine error queued; ";
  // Clearing the queue keeps one input's error from being reported again against the next.
  qei::errorsClear();
}

}  // namespace

int fuzzEngineStart() {
  // The value 1 stands for not yet tried. Any other result is kept, so a failed start is not
  // attempted again for each input.
  static int state = 1;
  if (state != 1) return state;
  kit::EngineWindow window;
  window.height = 48;
  window.program = "game_fuzz";
  state = kit::startEngine(window);
  if (state == 0) std::atexit(qeShutdown);
  return state;
}

void fuzzTargetStart(const char* target) {
  if (fuzzEngineStart() == 0) return;
  std::fprintf(stderr, "%s: the engine did not start (no display?)\n", target);
  std::exit(1);
}

void fuzzTargetInput(const char* target, FuzzPath path, const uint8_t* data, size_t size) {
  std::string broken;
  path(data, size, &broken);
  if (broken.empty()) return;
  std::fprintf(stderr, "%s: %s\n", target, broken.c_str());
  // libFuzzer takes the abort as a crash and keeps the input that caused it; the message has to be
  // printed first.
  std::abort();
}

int fuzzImage(const uint8_t* data, size_t size, std::string* broken) {
  int descriptors = openDescriptors();
  if (!writeScratch(data, size)) {
    *broken += "cannot write the scratch file; ";
    return -1;
  }
  int rc = qeImgNew("fuzz", 0, scratchPath().c_str());
  if (rc < 0) {
    *broken += "the file was not found; ";
    return rc;
  }
  rc = qeTexBind("fuzz");
#ifdef QE_GRAPHICS_GL1
  // Only GL1 can be asked which texture is bound; GLES3's room keeps it to itself.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  if (rc < 0 && bound != 0) *broken += "a texture stays bound after a refusal; ";
  if (rc >= 0 && bound == 0) *broken += "no texture bound after success; ";
#endif
  // A second bind of a refused image must refuse again without reading it anew.
  if (rc < 0 && qeTexBind("fuzz") >= 0) *broken += "a refused image binds the second time; ";
  // Unbinding here lets the next input start with no texture bound; a leftover one would make its
  // refusal look like a texture left behind.
  qeTexBind(nullptr);
  checkAfter(descriptors, broken);
  return rc;
}

int fuzzSound(const uint8_t* data, size_t size, std::string* broken) {
  int descriptors = openDescriptors();
  if (!writeScratch(data, size)) {
    *broken += "cannot write the scratch file; ";
    return -1;
  }
  int rc = qeSndNew("fuzz", 1u << QE_SND_CHANNEL_SHIFT, 0, scratchPath().c_str());
  if (rc >= 0) qeSndPlay("fuzz");  // mixing happens on the audio thread, later
  checkAfter(descriptors, broken);
  return rc;
}

int fuzzSoundWithoutMixer(const uint8_t* data, size_t size, std::string* broken) {
  int descriptors = openDescriptors();
  if (!writeScratch(data, size)) {
    *broken += "cannot write the scratch file; ";
    return -1;
  }
  // An empty reason means the file was accepted, which the return turns into 0.
  std::string why = qei::soundCheckFile(scratchPath().c_str());
  if (why.find('\n') != std::string::npos) *broken += "a reason of two lines; ";
  checkAfter(descriptors, broken);
  return why.empty() ? 0 : -1;
}

namespace {

// A refusal is one line that names its setting.
void checkRefusal(int rc, const std::string& error, const char* setting, std::string* broken) {
  if (rc >= 0) return;
  // With a start position of 0, rfind matches only at the beginning, so the setting's name must
  // open the message.
  if (error.rfind(setting, 0) != 0) *broken += "a refusal that does not name " + std::string(setting) + "; ";
  if (error.find('\n') != std::string::npos) *broken += "a refusal of two lines; ";
}

// Frames count from 1 to lastFrame and may repeat but not go back: 1, 3, 3 passes, 3, 1 fails. An
// empty list is in order.
bool inFrameOrder(const std::vector<qei::ScriptedButton>& buttons, long lastFrame) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    const qei::ScriptedButton& b = buttons[i];
    if (b.frame < 1 || b.frame > lastFrame || b.button < 0 || b.button >= QE_BTN_COUNT) return false;
    if (i > 0 && buttons[i - 1].frame > b.frame) return false;
  }
  return true;
}

}  // namespace

int fuzzInputScript(const uint8_t* data, size_t size, std::string* broken) {
  std::vector<qei::ScriptedButton> out;
  std::string error;
  int rc = qei::inputParse("fuzz.txt", reinterpret_cast<const char*>(data), size, out, error);
  checkRefusal(rc, error, "QE_INPUT: fuzz.txt", broken);
  if (rc >= 0 && !inFrameOrder(out, 999999999)) *broken += "buttons out of range or order; ";
  return rc;
}

int fuzzRecording(const uint8_t* data, size_t size, std::string* broken) {
  qei::Settings s;
  std::string error;
  int rc = qei::replayParse("fuzz.txt", reinterpret_cast<const char*>(data), size, s, error);
  checkRefusal(rc, error, "QE_REPLAY: fuzz.txt", broken);
  if (rc < 0) return rc;
  // No frame at all only when closed at once: a closing line that counts no frame, however
  // its words are spaced ("end  0", "end\t00").
  auto closedAtOnce = [&] {
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line, word;
    long frames = -1;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      if (words >> word >> frames && word == "end" && frames == 0) return true;
    }
    return false;
  };
  if (s.replaySteps.empty() && !closedAtOnce()) *broken += "a replay of no frame; ";
  for (double step : s.replaySteps)
    if (!std::isfinite(step) || step < 0.0 || step > 0.1000001) *broken += "a step out of range; ";
  // The number of steps is the last frame allowed: three steps admit buttons on frames 1 to 3, and
  // a recording without steps admits none.
  if (!inFrameOrder(s.replayInput, static_cast<long>(s.replaySteps.size())))
    *broken += "buttons out of range, order or the recording's frames; ";
  return rc;
}

namespace {
std::map<std::string, std::string> fuzzEnv;
// The returned pointer belongs to the map entry and lasts until fuzzSettings clears the map for
// its next input.
const char* readFuzzEnv(const char* name) {
  auto it = fuzzEnv.find(name);
  return it == fuzzEnv.end() ? nullptr : it->second.c_str();
}
}  // namespace

int fuzzSettings(const uint8_t* data, size_t size, std::string* broken) {
  fuzzEnv.clear();
  if (size == 0) return 0;
  const char* names[] = {"QE_FIXED_STEP", "QE_EXIT_AFTER", "QE_SNAPSHOT"};
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (!(data[0] & (1u << i))) continue;
    size_t end = rest.find('\0', at);
    fuzzEnv[names[i]] = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // A setting whose bit is clear uses up no piece. First byte 5 followed by "0.1", a zero byte
    // and "a.bmp" sets QE_FIXED_STEP to "0.1" and QE_SNAPSHOT to "a.bmp". When pieces run out, at
    // stays at the end and further settings are present but empty.
    at = end == std::string::npos ? rest.size() : end + 1;
  }
  qei::Settings s;
  std::string error;
  int rc = qei::settingsRead(readFuzzEnv, s, error);
  if (rc < 0) {
    bool named = false;
    for (const char* n : names) named = named || error.rfind(n, 0) == 0;
    if (!named) *broken += "a refusal that names no setting; ";
    if (error.find('\n') != std::string::npos) *broken += "a refusal of two lines; ";
    return rc;
  }
  // Written as a negated range so that NaN, which fails every comparison, is reported too.
  if (!(s.fixedStep >= 0.0f && s.fixedStep <= 0.1f)) *broken += "a step out of range; ";
  if (s.exitAfter < -1) *broken += "a negative frame count; ";
  for (const qei::Snapshot& snap : s.snapshots) {
    // The upper bound applies only when exitAfter is not negative; at -1 a snapshot may ask for
    // any frame from 1 on.
    if (snap.frame < 1 || (s.exitAfter >= 0 && snap.frame > s.exitAfter))
      *broken += "a snapshot frame out of range; ";
    if (snap.path.size() < 5) *broken += "a snapshot without a file name; ";
  }
  return rc;
}
