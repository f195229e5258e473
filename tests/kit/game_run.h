// Running the real program (build/game, or a copy or an installed one): start it with a
// chosen environment and working folder, collect its output and status, script its keys and
// its snapshots.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/files.h"

extern char** environ;

namespace kit {

inline std::string gameBinary() { return binaryDir() + "/game"; }

// How to start the program. Inherited QE_* settings are dropped; env adds or, with an empty
// value, removes variables.
struct Launch {
  std::string binary = gameBinary();
  std::string workDir;  // empty: the test's own
  std::map<std::string, std::string> env;
  int timeoutSeconds = 120;
  std::string launcher;  // a program that runs the binary (its first argument); empty: none
  std::vector<std::string> args;  // the program's command line after its name
};

// The scripted-run settings: exact steps, a fixed number of frames, silent sound.
inline Launch scripted(int frames) {
  Launch l;
  l.env = {{"QE_FIXED_STEP", "0.0166667"},
           {"QE_EXIT_AFTER", std::to_string(frames)},
           {"SDL_AUDIODRIVER", "dummy"}};
  return l;
}

struct Result {
  int status = -1;        // exit status; -1 when killed or ended by a signal
  bool timedOut = false;
  std::string out, err;   // standard output and error
};

// A running program; waits for it (or kills it) when dropped.
class Game {
 public:
  explicit Game(const Launch& launch) : launch_(launch) {
    folder_ = scratchDir("run");
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      std::string name = v.substr(0, v.find('='));
      if (!launch.env.count(name) && name.rfind("QE_", 0) != 0) vars.push_back(v);
    }
    for (const auto& [name, value] : launch.env)
      if (!value.empty()) vars.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(&v[0]);
    envp.push_back(nullptr);
    std::string outPath = folder_ + "/stdout", errPath = folder_ + "/stderr";
    std::string bin = launch.binary;
    std::string launcher = launch.launcher;
    std::vector<char*> argv;
    if (!launcher.empty()) argv.push_back(&launcher[0]);
    argv.push_back(&bin[0]);
    std::vector<std::string> args = launch.args;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Spawned rather than forked: the child costs the same however large this process is.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.workDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A group of its own, so a launcher's child goes with it when killed.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawn(&pid_, argv[0], &actions, &attr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  ~Game() { wait(); }

  pid_t pid() const { return pid_; }
  bool running() {
    if (done_ || pid_ <= 0) return false;
    int ws = 0;
    if (waitpid(pid_, &ws, WNOHANG) == pid_) finish(ws);
    return !done_;
  }

  const Result& wait() {
    if (done_ || pid_ <= 0) return result_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(launch_.timeoutSeconds);
    while (running()) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(-pid_, SIGKILL);
        int ws = 0;
        waitpid(pid_, &ws, 0);
        result_.timedOut = true;
        finish(ws);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return result_;
  }

  // Standard output so far.
  std::string outSoFar() const { return readFile(folder_ + "/stdout"); }

 private:
  void finish(int ws) {
    done_ = true;
    result_.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    result_.out = readFile(folder_ + "/stdout");
    result_.err = readFile(folder_ + "/stderr");
    std::remove((folder_ + "/stdout").c_str());
    std::remove((folder_ + "/stderr").c_str());
    rmdir(folder_.c_str());
  }

  Launch launch_;
  std::string folder_;
  pid_t pid_ = -1;
  bool done_ = false;
  Result result_;
};

// A run to its end. In a sanitizer build it goes through the same launcher as the test
// programs themselves, which runs it once more only when the leak checker itself failed.
inline Result run(Launch launch) {
  if (const char* l = std::getenv("GAME_TEST_LAUNCHER")) launch.launcher = l;
  Game g(launch);
  Result r = g.wait();
  // What a run said counts from the launcher's note on, when it ran the program again.
  const std::string note =
      "== the leak checker itself failed at exit; running the program once more\n";
  for (std::string* text : {&r.out, &r.err}) {
    size_t at = text->rfind(note);
    if (at != std::string::npos) text->erase(0, at + note.size());
  }
  return r;
}

// Everything of note a run says: its status, the end of its error output.
inline std::string describe(const Result& r) {
  std::string tail = r.err.size() > 4000 ? r.err.substr(r.err.size() - 4000) : r.err;
  return "status " + std::to_string(r.status) + (r.timedOut ? " (timed out)" : "") +
         "\nstdout:\n" + (r.out.size() > 2000 ? r.out.substr(0, 2000) : r.out) +
         "\nstderr:\n" + tail;
}

// A run that ended (Escape, a closed window) while snapshots it asked for were still to come:
// status 2, and the line that names them.
inline bool endedBeforeItsSnapshots(const Result& r) {
  return r.status == 2 && r.err.find("QE_SNAPSHOT: not taken: ") != std::string::npos;
}

// Polls until the test holds or the game ends; false on timeout.
template <class Test>
bool waitFor(Game& game, Test test, double seconds = 30) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    if (test()) return true;
    if (!game.running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A scripted key file (QE_INPUT): "FRAME down|up BUTTON" per line, buttons as QE_BTN_*.
struct Keys {
  std::string text;
  Keys& tap(int frame, int button, int holdFrames = 2) {
    return down(frame, button).up(frame + holdFrames, button);
  }
  Keys& down(int frame, int button) {
    text += std::to_string(frame) + " down " + std::to_string(button) + "\n";
    return *this;
  }
  Keys& up(int frame, int button) {
    text += std::to_string(frame) + " up " + std::to_string(button) + "\n";
    return *this;
  }
};

// The QE_SNAPSHOT setting for the given frames, each written where path says.
inline std::string snapshotList(const std::vector<int>& frames,
                                const std::function<std::string(int)>& path) {
  std::string list;
  for (int f : frames) list += (list.empty() ? "" : ",") + std::to_string(f) + ":" + path(f);
  return list;
}

// Snapshots every few frames as a test's clock: what the snapshot of a frame shows, the game
// drew after the file of the one before it appeared.
struct SnapshotClock {
  std::string dir;
  int first, every, last;

  std::string path(int frame) const { return dir + "/" + std::to_string(frame) + ".png"; }
  std::vector<int> frames() const {
    std::vector<int> out;
    for (int f = first; f <= last; f += every) out.push_back(f);
    return out;
  }
  std::string setting() const {
    return snapshotList(frames(), [this](int f) { return path(f); });
  }
  // The latest frame whose snapshot is written; first - every before any.
  int latest() const {
    int f = first - every;
    while (f + every <= last && exists(path(f + every))) f += every;
    return f;
  }
};

// Processor time a process has used, in clock ticks; -1 when it cannot be read.
inline long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

}  // namespace kit
