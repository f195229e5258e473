#include "fuzz_paths.h"

#ifdef QE_GRAPHICS_GL1
#include <GL/gl.h>
#endif
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "internal.h"
#include "kit/engine_session.h"
#include "kit/files.h"
#include "qe.h"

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
  qei::errorsClear();
}

}  // namespace

int fuzzEngineStart() {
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
