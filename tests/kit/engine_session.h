// Starting the engine in-process, as the tests, the soak, the fuzzers and the benchmarks drive
// it: a window of a chosen size, hidden unless asked, and no QE_* setting of the developer's
// shell leaking in unless asked.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qe.h"

namespace kit {

struct EngineWindow {
  int width = 64, height = 64;
  bool hidden = true;
  bool readSettings = false;
  const char* program = nullptr;  // argv[0] as the engine sees it; none when null
};

// qeStartup's result: 0 when the engine runs.
inline int startEngine(const EngineWindow& window = {}) {
  QeOptions options;
  options.windowWidth = window.width;
  options.windowHeight = window.height;
  options.hidden = window.hidden;
  options.readSettings = window.readSettings;
  // The engine may keep argv for as long as it runs.
  static std::string name;
  static char* argv[2] = {nullptr, nullptr};
  if (!window.program) return qeStartup(options, 0, nullptr);
  name = window.program;
  argv[0] = &name[0];
  return qeStartup(options, 1, argv);
}

// QE_* settings for an engine started with readSettings, taken away again at the end of the
// scope (start the engine inside it).
class Environment {
 public:
  void set(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
    names_.push_back(name);
  }
  ~Environment() {
    for (const char* n : names_) unsetenv(n);
  }

 private:
  std::vector<const char*> names_;
};

// Whether the engine has its window, whoever started it.
inline bool engineRunning() { return qeGetWindowSize(nullptr, nullptr) >= 0; }

// The game finds its assets at "../assets/": run from a folder one level under the tree that
// holds them, as the program does from build/. Nothing changes for an empty tree.
inline bool runBesideAssets(const std::string& tree, const char* folder) {
  if (tree.empty()) return true;
  std::string path = tree + "/" + folder;
  if (chdir(path.c_str()) == 0) return true;
  std::perror(path.c_str());
  return false;
}

}  // namespace kit
